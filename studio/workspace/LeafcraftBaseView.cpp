/*
 * Provides the base of the workspace views: a form view with a banner band across its top, an
 * optional menu that replaces the frame's workspace menu while the view exists, and helpers for
 * commands, context menus and list items. The widget's top contents margin reserves the band, and
 * an event filter draws it and catches right clicks in it. Both read the band height, which is
 * zero when the Show Banners setting is off. The menu is loaded at construction and installed in
 * the frame at the first initial update, and the previous menu id is put back on destroy.
 */
#include "studio/workspace/LeafcraftBaseView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdint>

#include "platform/ui/FrameWnd.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/WinApp.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/workspace/AppProfile.h"
#include "studio/workspace/LeafcraftApp.h"
#include "studio/workspace/MainFrame.h"
#include "studio/workspace/StudioBitmaps.h"

namespace {
constexpr UINT IDR_CONTEXT_MENUS = 120;
constexpr int kBannerImageMenu = 2;

// Null when the main window is not a CMainFrame.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
}  // namespace

// The banner band above a workspace form: the view's widget keeps its top margin free,
// and this filter paints the band there and offers the banner menu on a right click.
class BannerBand : public QObject {
public:
    explicit BannerBand(CLeafcraftBaseView* view) : m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets are handled; events of anything else pass through.
        if (!widget) return false;
        // Read on every event, so a changed setting shows at the next paint even before the
        // margins are recalculated.
        int band = m_view->GetBannerBandHeight();
        if (event->type() == QEvent::Paint) {
            QPainter painter(widget);
            // The whole widget is filled white first, because CreateViewWidget turns automatic
            // background filling off.
            painter.fillRect(widget->rect(), Qt::white);
            if (band > 0) {
                QRect area(0, 0, widget->width(), band);
                painter.fillRect(area, widget->palette().color(QPalette::Button));
                const QPixmap& banner = m_view->GetBanner();
                // Unscaled, left-aligned, centred vertically in the band; a band wider
                // than the picture (a maximised window) goes on in its last column, so the
                // banner reaches the window's right edge.
                if (!banner.isNull()) {
                    painter.setClipRect(area);
                    // Example: a 40-pixel band and a 32-pixel picture give top 4. A picture taller
                    // than the band gets a negative top and is clipped to the band.
                    const int top = (band - banner.height()) / 2;
                    painter.drawPixmap(0, top, banner);
                    // The picture's last column (x = width - 1) is stretched across the rest: for
                    // a 600-pixel banner in an 800-pixel widget, column 599 fills x 600 to 799.
                    if (widget->width() > banner.width())
                        painter.drawPixmap(QRect(banner.width(), top, widget->width() - banner.width(), banner.height()),
                                           banner, QRect(banner.width() - 1, 0, 1, banner.height()));
                }
            }
            // Returning true stops the event here, so the widget's own paint handling does not
            // run.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && band > 0) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a right-button release inside the band opens the banner menu; all other clicks
            // reach the widget.
            if (mouse->button() == Qt::RightButton && mouse->position().y() < band) {
                m_view->OnBannerContextMenu(mouse->globalPosition().toPoint());
                return true;
            }
        }
        return false;
    }

private:
    CLeafcraftBaseView* m_view;
};

CLeafcraftBaseView::CLeafcraftBaseView(UINT formId, UINT bannerId, UINT menuId)
    : CFormView(formId), m_formId(formId), m_bannerId(bannerId), m_menuId(menuId) {
    // Each view loads its own copy of the menu, with the workspace items already expanded, when it
    // is constructed.
    if (menuId)
        if (CLeafcraftApp* app = CLeafcraftApp::Get()) m_ownMenu = app->LoadWorkspaceMenu(menuId);
}

CLeafcraftBaseView::~CLeafcraftBaseView() {
    // The filter is detached here because m_band, a member, is destroyed only after this body.
    if (QWidget* widget = GetWidget()) widget->removeEventFilter(m_band.get());
}

QWidget* CLeafcraftBaseView::CreateViewWidget(QWidget* parent) {
    // A zero form id makes a plain view widget instead of a form.
    QWidget* widget = m_formId ? CFormView::CreateViewWidget(parent) : CView::CreateViewWidget(parent);
    if (!widget) return nullptr;
    widget->setAutoFillBackground(false);
    m_band = std::make_unique<BannerBand>(this);
    widget->installEventFilter(m_band.get());
    // The top margin keeps the form's controls below the band.
    widget->setContentsMargins(0, GetBannerBandHeight(), 0, 0);
    return widget;
}

BOOL CLeafcraftBaseView::ValidateWorkspace(BOOL) { return FALSE; }

void CLeafcraftBaseView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // m_ownMenu is moved into the frame, so the swap happens only once even if initial update
    // repeats. The frame's previous menu id is saved for OnDestroy.
    if (m_ownMenu && !m_menuSwapped) {
        if (CMainFrame* frame = MainFrame()) {
            m_previousMenuId = frame->GetWorkspaceMenuId();
            frame->InstallMenu(std::move(m_ownMenu), m_menuId);
            m_menuSwapped = true;
        }
    }
    LoadBanner();
    RecalcBannerBand();
}

void CLeafcraftBaseView::OnDestroy() {
    if (m_menuSwapped) {
        // Puts back the menu id that was current before this view's menu was installed.
        if (CMainFrame* frame = MainFrame()) frame->SetWorkspaceMenu(m_previousMenuId);
        m_menuSwapped = false;
    }
    CFormView::OnDestroy();
}

LRESULT CLeafcraftBaseView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The banner is reloaded on a system colour change, before the base handling runs.
    if (message == WM_SYSCOLORCHANGE) LoadBanner();
    return CFormView::WindowProc(message, wParam, lParam);
}

void CLeafcraftBaseView::LoadBanner() {
    // A zero banner id gives an empty pixmap, and the band is then painted as a plain fill.
    m_banner = m_bannerId ? leaf::app::LoadStudioBitmap(m_bannerId) : QPixmap();
    if (QWidget* widget = GetWidget()) widget->update();
}

BOOL CLeafcraftBaseView::BannersShown() { return leaf::GetAppProfileInt("Settings", "Show Banners", 1) != 0; }

int CLeafcraftBaseView::GetBannerBandHeight() const { return BannersShown() ? kBannerBandHeight : 0; }

// Call this after the Show Banners setting changes, so that the margin matches what the filter
// paints.
void CLeafcraftBaseView::RecalcBannerBand() {
    if (QWidget* widget = GetWidget()) {
        widget->setContentsMargins(0, GetBannerBandHeight(), 0, 0);
        widget->update();
    }
}

void CLeafcraftBaseView::ShowControl(UINT id, BOOL show) {
    if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

CString CLeafcraftBaseView::ExpandLineBreaks(const CString& text) {
    CString expanded(text);
    expanded.Replace("\\n", "\r\n");
    return expanded;
}

void CLeafcraftBaseView::OnBannerContextMenu(const QPoint& screenPoint) {
    CLeafcraftApp* app = CLeafcraftApp::Get();
    if (!app) return;
    std::unique_ptr<CMenu> menu = app->LoadWorkspaceMenu(IDR_CONTEXT_MENUS);
    // The context-menu resource is loaded through LoadWorkspaceMenu, and its third popup (index 2)
    // is the banner menu; its commands go to the main window.
    CMenu* popup = menu ? menu->GetSubMenu(kBannerImageMenu) : nullptr;
    if (!popup) return;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x(), screenPoint.y(), AfxGetMainWnd());
}

CLeafcraftDoc* CLeafcraftBaseView::FindLeafcraftDoc() {
    // The view's own document is preferred; otherwise the frame's active document is used, or null
    // when there is none.
    if (auto* document = dynamic_cast<CLeafcraftDoc*>(GetDocument())) return document;
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CLeafcraftDoc*>(frame->GetActiveDocument()) : nullptr;
}

void CLeafcraftBaseView::SendCommand(UINT id) {
    CWnd* main = AfxGetMainWnd();
    // Commands are routed through the main window. The view runs them itself only when there is no
    // main window or it is the main window.
    if (main && main != this) main->SendMessage(WM_COMMAND, id, 0);
    else ExecuteCommand(id);
}

void CLeafcraftBaseView::TrackContextMenu(CMenu* popup, const QPoint& screenPoint) {
    if (!popup) return;
    CWnd* owner = AfxGetMainWnd();
    // Without a main window, the view itself receives the menu's commands.
    if (!owner) owner = this;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x(), screenPoint.y(), owner);
}

POINT CLeafcraftBaseView::ContextMenuPoint(LPARAM lParam) {
    auto bits = static_cast<std::uintptr_t>(lParam);
    // Each half is read as a signed 16-bit value, so positions left of or above the primary screen
    // stay negative: a low word of 0xFFF6 gives x = -10.
    return POINT{static_cast<short>(LOWORD(bits)), static_cast<short>(HIWORD(bits))};
}

QPoint CLeafcraftBaseView::ListItemCentre(CListCtrl* list, int item) {
    QAbstractItemView* view = list ? list->View() : nullptr;
    if (!view) return QPoint();
    // The centre of the item's first column in screen coordinates, or an empty point when the list
    // has no view.
    return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(item, 0)).center());
}

int CLeafcraftBaseView::ListItemAt(CListCtrl* list, const QPoint& screenPoint) {
    QAbstractItemView* view = list ? list->View() : nullptr;
    if (!view) return -1;
    QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(screenPoint));
    // Returns -1 when no row lies under the point or the list has no view.
    return index.isValid() ? index.row() : -1;
}
