/*
 * Keeps a tree of tours (top-level items) and their sites (child items) in step with the
 * document's tour list: a tour item's sibling index is its position in m_tours, and a site item's
 * sibling index is its position in that tour's m_sites. Create or SubclassDlgItem must run first,
 * because they install the drag-drop helper that every drag method uses. m_pDocument must be set
 * before InsertItem with update or DeleteItem can change records. A drag runs from OnBeginDrag
 * through OnMouseMove and the scroll timer to a button-up that copies or moves items; keys, double
 * clicks and menus send commands to the main window.
 */
#include "studio/workspace/TourTreeCtrl.h"

#include <QChildEvent>
#include <QCursor>
#include <QLineEdit>
#include <QTreeWidget>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "studio/project/LeafcraftDoc.h"

using leaf::ui::TreeDragDrop;

namespace {

// Keeps label edits of the tree within the longest label.
class LabelLengthLimit : public QObject {
public:
    // The in-place label editor appears as a child of the viewport, so its polish event is where
    // its length is capped; returning false lets every event reach the viewport as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
                editor->setMaxLength(kMaxLabelLength);
        return false;
    }
};

// GetKeyState sets the high bit, making the result negative, while the key is down.
bool IsDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

}  // namespace

CTourTreeCtrl::CTourTreeCtrl() {
    MapCommand(ID_TREE_DRAGCOPY, &CTourTreeCtrl::OnDragCopy);
    MapCommand(ID_TREE_DRAGMOVE, &CTourTreeCtrl::OnDragMove);
    MapCommand(ID_TREE_DRAGCANCEL, [] {});
}

CTourTreeCtrl::~CTourTreeCtrl() {
    m_pDragImage.reset();
    m_dragDrop.reset();
}

BOOL CTourTreeCtrl::Create(CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    leaf::ui::ResourceNode node;
    node.kind = "tree";
    node.id = static_cast<int>(id);
    node.hasId = true;
    node.flags = {"editlabels", "haslines"};
    QWidget* tree = CTreeCtrl::CreateFromTemplate(node);
    tree->setParent(parent->GetWidget());
    leaf::ui::SetControlId(tree, static_cast<int>(id));
    AttachCreated(tree);
    InstallDragDrop();
    return TRUE;
}

BOOL CTourTreeCtrl::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent) || !Tree()) return FALSE;
    InstallDragDrop();
    return TRUE;
}

// Both creation paths end here, and every drag method uses m_dragDrop, so this has to run before
// any drag starts.
void CTourTreeCtrl::InstallDragDrop() {
    m_dragDrop = std::make_unique<TreeDragDrop>(*this);
    m_labelLimit = std::make_unique<LabelLengthLimit>();
    Tree()->viewport()->installEventFilter(m_labelLimit.get());
}

void CTourTreeCtrl::SetCursors(const QCursor& move, const QCursor& noDrop, const QCursor& copy) {
    m_moveCursor = move;
    m_noDropCursor = noDrop;
    m_copyCursor = copy;
}

QCursor CTourTreeCtrl::CurrentCursor() const { return Tree() ? Tree()->viewport()->cursor() : QCursor(); }

// ---- Items and records ----

int CTourTreeCtrl::GetSiblingIndex(HTREEITEM item) const {
    // Counts the siblings before the item: the third child gives 2, the index of its record in
    // m_tours or in the tour's m_sites.
    int index = 0;
    for (HTREEITEM before = GetPrevSiblingItem(item); before; before = GetPrevSiblingItem(before)) ++index;
    return index;
}

namespace {

// True when the item is the ancestor itself or lies anywhere below it; a null item gives false.
bool IsWithin(const CTreeCtrl& tree, HTREEITEM item, HTREEITEM ancestor) {
    for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
        if (at == ancestor) return true;
    return false;
}

}  // namespace

HTREEITEM CTourTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after,
                                    BOOL update) {
    // Without a document, an insert that should update the records adds nothing and returns null.
    if (update && !m_pDocument) return nullptr;
    HTREEITEM item = CTreeCtrl::InsertItem(text, image, selectedImage, parent, after);
    if (!item || !update) return item;
    // The record index comes from where the tree placed the item, clamped to the vector size:
    // appending under a tour with three sites gives index 3, so the record goes at the end.
    size_t index = static_cast<size_t>(GetSiblingIndex(item));
    CString itemText(text ? text : "");
    if (parent && parent != TVI_ROOT) {
        // When the document has no tour at the parent's index, only the tree item is added.
        if (CLCTour* tour = m_pDocument->GetTour(GetSiblingIndex(parent))) {
            index = std::min(index, tour->m_sites.size());
            tour->m_sites.insert(tour->m_sites.begin() + static_cast<std::ptrdiff_t>(index),
                                 std::make_unique<CLCTourSite>(CString(), itemText));
        }
    } else {
        auto& tours = m_pDocument->m_tours;
        index = std::min(index, tours.size());
        tours.insert(tours.begin() + static_cast<std::ptrdiff_t>(index), std::make_unique<CLCTour>(itemText, CString()));
    }
    m_pDocument->SetModifiedFlag();
    return item;
}

BOOL CTourTreeCtrl::DeleteItem(HTREEITEM item) {
    if (!m_pDocument || !item) return FALSE;
    // Positions are read before the item goes, since they cannot be asked for afterwards.
    size_t index = static_cast<size_t>(GetSiblingIndex(item));
    HTREEITEM parent = GetParentItem(item);
    int tourIndex = parent ? GetSiblingIndex(parent) : -1;
    // Nothing of the drag may point at an item that goes.
    if (m_dragDrop && IsWithin(*this, m_dragDrop->GetDropHilightItem(), item)) m_dragDrop->SelectDropTarget(nullptr);
    if (IsWithin(*this, m_hitemDrag, item)) m_hitemDrag = nullptr;
    if (IsWithin(*this, m_hitemDrop, item)) m_hitemDrop = nullptr;
    if (!CTreeCtrl::DeleteItem(item)) return FALSE;
    // A site's record is erased only when its index is in range; a tour's record goes from m_tours
    // together with its sites.
    if (parent) {
        CLCTour* tour = m_pDocument->GetTour(tourIndex);
        if (tour && index < tour->m_sites.size())
            tour->m_sites.erase(tour->m_sites.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        auto& tours = m_pDocument->m_tours;
        if (index < tours.size()) tours.erase(tours.begin() + static_cast<std::ptrdiff_t>(index));
    }
    m_pDocument->SetModifiedFlag();
    return TRUE;
}

namespace {

// The site record of a site item, or null.
CLCTourSite* SiteOf(const CTourTreeCtrl& tree, CLeafcraftDoc* document, HTREEITEM item) {
    HTREEITEM parent = item ? tree.GetParentItem(item) : nullptr;
    if (!document || !parent) return nullptr;
    CLCTour* tour = document->GetTour(tree.GetSiblingIndex(parent));
    return tour ? tour->GetSite(tree.GetSiblingIndex(item)) : nullptr;
}

}  // namespace

void CTourTreeCtrl::CopySite(HTREEITEM item, HTREEITEM copy) {
    // A copied site keeps its name and its link, whichever of them its item shows.
    CLCTourSite* from = SiteOf(*this, m_pDocument, item);
    CLCTourSite* to = SiteOf(*this, m_pDocument, copy);
    if (from && to) {
        to->m_strTitle = from->m_strTitle;
        to->m_strHref = from->m_strHref;
    }
}

// Inserting with update gives the copy its own record. Both site fields and the subtree below are
// then copied, the expanded state is kept and the copy is selected. A failed insert changes
// nothing.
void CTourTreeCtrl::CopyItem(HTREEITEM newParent, HTREEITEM item, HTREEITEM after) {
    int image = 0;
    int selectedImage = 0;
    GetItemImage(item, image, selectedImage);
    HTREEITEM copy = InsertItem(GetItemText(item).GetString(), image, selectedImage, newParent, after, TRUE);
    if (!copy) return;
    // The new record holds only the item text, so both site fields are copied over afterwards.
    CopySite(item, copy);
    CopyChildren(copy, item);
    if (IsExpanded(item)) Expand(copy, TVE_EXPAND);
    SelectItem(copy);
}

void CTourTreeCtrl::CopyChildren(HTREEITEM newParent, HTREEITEM item) {
    // Children are gathered first, so the walk covers only those present at the start; the first
    // failed insert ends it.
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) children.push_back(child);
    for (HTREEITEM child : children) {
        int image = 0;
        int selectedImage = 0;
        GetItemImage(child, image, selectedImage);
        HTREEITEM copy = InsertItem(GetItemText(child).GetString(), image, selectedImage, newParent, TVI_LAST, TRUE);
        if (!copy) return;
        CopySite(child, copy);
        CopyChildren(copy, child);
    }
}

// The original's sibling index is read again at deletion, so it still matches after the copy went
// in.
void CTourTreeCtrl::MoveItem(HTREEITEM newParent, HTREEITEM item, HTREEITEM after) {
    CopyItem(newParent, item, after);
    DeleteItem(item);
}

// ---- Dragging ----

HTREEITEM CTourTreeCtrl::ResolveDropTarget(HTREEITEM item) const {
    // Turns the item under the pointer into the tour that would take the drop, or null; the
    // dragged item, its own tour and anything below it are refused. A dragged tour goes to the
    // site's tour when over a site, or to the other tour when over one. A dragged site goes to the
    // tour under it, or to the tour of a site from another tour, and is refused over a sibling
    // site. For a site of tour A, a site of tour B gives B.
    HTREEITEM dragged = m_hitemDrag;
    if (!item || !dragged) return nullptr;
    HTREEITEM draggedParent = GetParentItem(dragged);
    if (item == dragged || item == draggedParent || IsWithin(*this, item, dragged)) return nullptr;
    HTREEITEM itemParent = GetParentItem(item);
    bool itemIsSite = itemParent != nullptr;
    bool draggedIsSite = draggedParent != nullptr;
    if (itemIsSite && !draggedIsSite) return itemParent;
    if (itemParent == draggedParent) return draggedIsSite ? nullptr : item;
    if (!itemIsSite && draggedIsSite) return item;
    if (itemIsSite && draggedIsSite) return itemParent;
    return nullptr;
}

HTREEITEM CTourTreeCtrl::UpdateDropTarget(POINT point) {
    // The raw hit stays in m_hitemDrop, so timer, key and drop handlers resolve it again; the drag
    // image is hidden around the highlight change.
    m_hitemDrop = m_dragDrop->HitTest(point);
    HTREEITEM target = ResolveDropTarget(m_hitemDrop);
    if (target != m_dragDrop->GetDropHilightItem()) {
        if (m_pDragImage) m_pDragImage->DragShowNolock(FALSE);
        m_dragDrop->SelectDropTarget(target);
        if (m_pDragImage) m_pDragImage->DragShowNolock(TRUE);
    }
    return target;
}

BOOL CTourTreeCtrl::EndDrag() {
    // FALSE tells OnLButtonUp there is nothing to drop; m_hitemDrag and m_hitemDrop stay set for
    // the drop that follows.
    if (!m_bDragging) return FALSE;
    KillTimer(kDragScrollTimer);
    if (m_pDragImage) {
        m_pDragImage->DragLeave();
        m_pDragImage->EndDrag();
    }
    m_dragDrop->ReleaseCapture();
    m_bDragging = FALSE;
    m_dragDrop->SelectDropTarget(nullptr);
    m_pDragImage.reset();
    if (QTreeWidget* tree = Tree()) tree->viewport()->unsetCursor();
    return TRUE;
}

void CTourTreeCtrl::SetDragCursor(const QCursor& cursor) {
    if (QTreeWidget* tree = Tree()) tree->viewport()->setCursor(cursor);
}

LRESULT CTourTreeCtrl::OnBeginDrag(NMTREEVIEW* info) {
    m_hitemDrag = nullptr;
    m_hitemDrop = nullptr;
    HTREEITEM item = info->itemNew.hItem;
    SetFocus();
    SelectItem(item);
    m_pDragImage = m_dragDrop->CreateDragImage(item);
    // Without a drag image no drag begins, and m_hitemDrag stays null, so nothing can be dropped.
    if (!m_pDragImage) return 0;
    RECT text;
    m_dragDrop->GetItemRect(item, &text, TRUE);
    // The hotspot is the press point relative to the item's text: a press at (40,25) on text
    // starting at (30,20) gives (10,5).
    m_pDragImage->BeginDrag(POINT{info->ptDrag.x - text.left, info->ptDrag.y - text.top});
    m_dragDrop->SetCapture();
    m_pDragImage->DragEnter(Tree()->viewport(), info->ptDrag);
    m_hitemDrag = item;
    m_bDragging = TRUE;
    return 0;
}

BOOL CTourTreeCtrl::OnMouseMove(WPARAM flags, POINT point) {
    if (!m_bDragging) return FALSE;
    m_lastMessagePoint = point;
    // Every move stops the timer and restarts it with m_nScrollDelay only near an edge or over a
    // collapsed item with children, so it fires only once the pointer stays still that long.
    KillTimer(kDragScrollTimer);
    if (m_pDragImage) m_pDragImage->DragMove(point);
    HTREEITEM target = UpdateDropTarget(point);
    if (!target) SetDragCursor(m_noDropCursor);
    else SetDragCursor((flags & leaf::ui::MK_CONTROL) ? m_copyCursor : m_moveCursor);
    int height = m_dragDrop->ClientHeight();
    // With a height of 200 and a margin of 10, the top zone is y 0 to 9 and the bottom zone y 190
    // to 200.
    bool nearTop = point.y >= 0 && point.y < m_nScrollMargin;
    bool nearBottom = point.y >= height - m_nScrollMargin && point.y <= height;
    bool collapsedTarget = target && ItemHasChildren(target) && !IsExpanded(target);
    if (nearTop || nearBottom || collapsedTarget) SetTimer(kDragScrollTimer, m_nScrollDelay);
    return TRUE;
}

void CTourTreeCtrl::OnTimer(UINT_PTR id) {
    if (id != kDragScrollTimer || !m_bDragging) {
        CTreeCtrl::OnTimer(id);
        return;
    }
    // After the first tick, the timer repeats at m_nScrollInterval.
    SetTimer(kDragScrollTimer, m_nScrollInterval);
    POINT point = m_lastMessagePoint;
    HTREEITEM firstBefore = m_dragDrop->GetFirstVisibleItem();
    int height = m_dragDrop->ClientHeight();
    bool nearTop = point.y >= 0 && point.y < m_nScrollMargin;
    bool nearBottom = point.y >= height - m_nScrollMargin && point.y <= height;
    if (nearTop || nearBottom) {
        if (m_pDragImage) m_pDragImage->DragShowNolock(FALSE);
        m_dragDrop->ScrollLine(nearTop);
        if (m_pDragImage) m_pDragImage->DragShowNolock(TRUE);
    }
    // When the scroll moved the view, the target is resolved again for the same point; when
    // nothing moved, the timer stops until the next mouse move.
    if (m_dragDrop->GetFirstVisibleItem() != firstBefore) UpdateDropTarget(point);
    else KillTimer(kDragScrollTimer);
    HTREEITEM under = m_dragDrop->HitTest(point);
    // A collapsed item under the pointer is opened only while a site is dragged, and opening it
    // stops the timer.
    if (under && ItemHasChildren(under) && !IsExpanded(under) && m_hitemDrag && GetParentItem(m_hitemDrag)) {
        Expand(under, TVE_EXPAND);
        KillTimer(kDragScrollTimer);
    }
}

void CTourTreeCtrl::DropOnTarget(bool copy) {
    HTREEITEM target = ResolveDropTarget(m_hitemDrop);
    HTREEITEM dragged = m_hitemDrag;
    if (!target || !dragged) return;
    // A site moves or is copied, with its subtree, to the end of the target tour. A dragged tour
    // is merged instead: its sites are copied to the target, and on a move the dragged tour and
    // its records are removed.
    if (GetParentItem(dragged)) {
        if (copy) CopyItem(target, dragged, TVI_LAST);
        else MoveItem(target, dragged, TVI_LAST);
    } else {
        CopyChildren(target, dragged);
        SelectItem(target);
        if (!copy) DeleteItem(dragged);
    }
    Expand(target, TVE_EXPAND);
}

void CTourTreeCtrl::OnLButtonUp(WPARAM flags, POINT) {
    if (!EndDrag()) return;
    // Ctrl held at release picks a copy, otherwise a move.
    DropOnTarget((flags & leaf::ui::MK_CONTROL) != 0);
}

void CTourTreeCtrl::OnRButtonUp(WPARAM flags, POINT point) {
    if (!m_bDragging) return;
    EndDrag();
    // The drag has ended, but the drag and drop items stay set for OnDragCopy or OnDragMove;
    // without a valid target no menu appears.
    if (ResolveDropTarget(m_hitemDrop)) {
        CMenu menu;
        CMenu* popup = menu.LoadMenu(IDR_CONTEXT_MENUS) ? menu.GetSubMenu(kTreeRightDragMenu) : nullptr;
        if (popup) {
            // The command chosen comes back to the tree (OnDragCopy, OnDragMove). The
            // default item is what a left-button drop would do now.
            popup->SetDefaultItem((flags & leaf::ui::MK_CONTROL) ? ID_TREE_DRAGCOPY : ID_TREE_DRAGMOVE);
            QPoint screen = Tree()->viewport()->mapToGlobal(QPoint(point.x, point.y));
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x(), screen.y(), this);
        }
    }
    m_dragDrop->SelectDropTarget(nullptr);
}

void CTourTreeCtrl::OnDragCopy() { DropOnTarget(true); }
void CTourTreeCtrl::OnDragMove() { DropOnTarget(false); }

void CTourTreeCtrl::OnCtrlKeyDown(WORD key, LPARAM flags) {
    // Auto-repeated key-downs are ignored, and the cursor changes only while over a valid target.
    if (!m_bDragging || key != VK_CONTROL || (flags & leaf::ui::kKeyRepeatBit)) return;
    if (ResolveDropTarget(m_hitemDrop)) SetDragCursor(m_copyCursor);
}

void CTourTreeCtrl::OnCtrlKeyUp(WORD key) {
    if (!m_bDragging || key != VK_CONTROL) return;
    if (ResolveDropTarget(m_hitemDrop)) SetDragCursor(m_moveCursor);
}

void CTourTreeCtrl::OnKillFocus() { EndDrag(); }

LRESULT CTourTreeCtrl::OnRClick() {
    // A right click during a drag cancels it without a drop; otherwise the cursor's screen
    // position, each coordinate cut to 16 bits, goes into a context-menu message.
    if (m_bDragging) {
        EndDrag();
        return 1;
    }
    QPoint cursor = QCursor::pos();
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                MAKELPARAM(static_cast<unsigned>(static_cast<WORD>(cursor.x())), static_cast<unsigned>(static_cast<WORD>(cursor.y()))));
    return 1;
}

// ---- Menus, keys, double clicks ----

void CTourTreeCtrl::SendToMainWindow(UINT command) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CTourTreeCtrl::OnContextMenu(POINT screenPoint) {
    if (m_bDragging || !Tree()) return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT_MENUS)) return;
    QWidget* viewport = Tree()->viewport();
    HTREEITEM item = nullptr;
    QPoint at;
    // (-1,-1) is the Windows sign of a menu asked for from the keyboard.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        // From the keyboard: the selected item, else the middle of the tree.
        item = GetSelectedItem();
        RECT rect;
        // The comma runs EnsureVisible before GetItemRect, so an item scrolled out of view still
        // gets a rectangle.
        if (item && (EnsureVisible(item), m_dragDrop->GetItemRect(item, &rect, TRUE)))
            at = viewport->mapToGlobal(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        else
            at = Tree()->mapToGlobal(Tree()->rect().center());
    } else {
        at = QPoint(screenPoint.x, screenPoint.y);
        QPoint client = viewport->mapFromGlobal(at);
        item = m_dragDrop->HitTest(POINT{client.x(), client.y()});
    }
    int position = kTreeWindowMenu;
    if (item) {
        // The hit item is selected, so the chosen command, which goes to the main window as owner,
        // acts on it.
        position = GetParentItem(item) ? kSiteItemMenu : kTourItemMenu;
        SelectItem(item);
    }
    CMenu* popup = menu.GetSubMenu(position);
    CWnd* owner = AfxGetMainWnd();
    if (popup && owner) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), owner);
}

LRESULT CTourTreeCtrl::OnKeyDown(NMTVKEYDOWN* key) {
    bool ctrl = IsDown(VK_CONTROL);
    bool shift = IsDown(VK_SHIFT);
    bool alt = IsDown(VK_MENU);
    HTREEITEM selected = GetSelectedItem();
    UINT command = 0;
    // Ctrl+Up and Ctrl+Down send the move commands. Ctrl+Insert adds a tour even with nothing
    // selected, while plain Insert adds a site only with a selection. Plain Delete removes a site
    // or a tour, depending on the selected item's level.
    switch (key->wVKey) {
        case VK_UP:
            if (ctrl && !shift && !alt) command = ID_TOUR_MOVEUP;
            break;
        case VK_DOWN:
            if (ctrl && !shift && !alt) command = ID_TOUR_MOVEDOWN;
            break;
        case VK_INSERT:
            if (ctrl) command = ID_TOUR_ADD;
            else if (selected) command = ID_SITE_ADD;
            break;
        case VK_DELETE:
            if (!ctrl && !shift && !alt && selected) command = GetParentItem(selected) ? ID_SITE_REMOVE : ID_TOUR_REMOVE;
            break;
        default:
            break;
    }
    if (!command) return 0;
    SendToMainWindow(command);
    return 1;
}

LRESULT CTourTreeCtrl::OnDblClk() {
    HTREEITEM selected = GetSelectedItem();
    // Only a selected site sends the browse command; otherwise 0 leaves the click to the tree.
    if (!selected || !GetParentItem(selected)) return 0;
    SendToMainWindow(ID_SITE_BROWSE);
    return 1;
}

LRESULT CTourTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case leaf::ui::WM_REFLECT_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // Left and right drags start the same way; the releasing button decides between a drop
            // and the popup.
            if (header->code == leaf::ui::TVN_BEGINDRAG || header->code == leaf::ui::TVN_BEGINRDRAG) {
                OnBeginDrag(reinterpret_cast<NMTREEVIEW*>(lParam));
                return 1;
            }
            if (header->code == NM_RCLICK) return OnRClick();
            if (header->code == TVN_KEYDOWN) return OnKeyDown(reinterpret_cast<NMTVKEYDOWN*>(lParam));
            if (header->code == NM_DBLCLK) return OnDblClk();
            if (header->code == NM_KILLFOCUS) OnKillFocus();
            return 0;
        }
        case leaf::ui::WM_MOUSEMOVE:
            if (OnMouseMove(wParam, leaf::ui::PointFromLParam(lParam))) return 0;
            break;
        case leaf::ui::WM_LBUTTONUP:
            // The tree sees the release first, then the drag ends and the drop is done.
            CTreeCtrl::WindowProc(message, wParam, lParam);
            OnLButtonUp(wParam, leaf::ui::PointFromLParam(lParam));
            return 0;
        case leaf::ui::WM_RBUTTONUP:
            CTreeCtrl::WindowProc(message, wParam, lParam);
            OnRButtonUp(wParam, leaf::ui::PointFromLParam(lParam));
            return 0;
        case WM_KEYDOWN:
            OnCtrlKeyDown(static_cast<WORD>(wParam), lParam);
            break;
        case leaf::ui::WM_KEYUP:
            OnCtrlKeyUp(static_cast<WORD>(wParam));
            break;
        case WM_CONTEXTMENU:
            OnContextMenu(leaf::ui::PointFromLParam(lParam));
            return 0;
        default:
            break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}
