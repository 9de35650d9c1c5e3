#include "studio/project/BuildDonePage.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <unistd.h>

#include "platform/ui/PeopleService.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/shell/PathCompaction.h"
#include "studio/project/BuildOutputPage.h"
#include "studio/project/BuildResultPages.h"
#include "studio/project/BuildWizardSheet.h"
#include "studio/project/DetailsReport.h"
#include "studio/project/PathHelpers.h"

namespace {

constexpr int kEBookPathText = 1070;
constexpr int kDeviceNote = 1096;
constexpr int kOpenInReader = 1083;
constexpr const char* kSettings = "Settings";
constexpr const char* kAutorunReader = "Autorun Reader";

UINT ProfileInt(const char* entry, int fallback) {
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileInt(kSettings, entry, fallback) : static_cast<UINT>(fallback);
}

// Shows the built e-book in the reading program that the output page found (the box
// that asks for it is offered only when there is one). The desktop itself knows no
// program for the ".lit" name an e-book carries; the reading program opens it whatever
// its name. A start that fails is not reported: the e-book is built and stays where it is.
void OpenInReader(const CString& reader, const CString& eBook) {
    if (!reader.IsEmpty())
        leaf::ui::People().StartProcess(reader.str(), {eBook.str()});
}

// Keeps a path label's text to its width: the whole path where it fits, else with the
// folders in the middle elided (the file name stays); the whole path is its tool tip.
// A long path would otherwise be cut off at the label's edge, file name and all.
class PathFitter final : public QObject {
public:
    PathFitter(QLabel* label, const CString& path) : QObject(label), m_label(label), m_path(path) {
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->installEventFilter(this);
    }

    void SetPath(const CString& path) {
        m_path = path;
        m_label->setToolTip(QString::fromStdString(path.str()));
        Fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            Fit();
        return false;
    }

private:
    void Fit() {
        const int width = m_label->contentsRect().width();
        const CString shown = leaf::ui::CompactPath(m_path.c_str(), m_label->fontMetrics(), width);
        m_label->setText(QString::fromStdString(shown.str()));
    }

    QLabel* m_label;
    CString m_path;
};

void ShowPath(CWnd& page, int id, const CString& path) {
    CWnd* control = page.GetDlgItem(id);
    auto* label = control ? qobject_cast<QLabel*>(control->GetWidget()) : nullptr;
    if (label == nullptr) {
        page.SetDlgItemText(id, path.c_str());
        return;
    }
    constexpr const char* kFitterName = "leafPathFitter";
    auto* fitter = static_cast<PathFitter*>(label->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly));
    if (fitter == nullptr) {
        fitter = new PathFitter(label, path);  // owned by the label
        fitter->setObjectName(kFitterName);
    }
    fitter->SetPath(path);
}

}  // namespace

CBuildDonePage::CBuildDonePage() : CBuildWizardPage(244) {
    MapControl(leaf::buildpages::kDetailsButton, BN_CLICKED, [this] { leaf::buildpages::WriteReport(*this); });
}

BOOL CBuildDonePage::OnInitDialog() {
    CBuildWizardPage::OnInitDialog();
    CBuildWizardSheet* sheet = GetBuildSheet();
    const bool haveReader = sheet && !sheet->GetOutputPage().GetReaderPath().IsEmpty();
    CheckDlgButton(kOpenInReader, haveReader && ProfileInt(kAutorunReader, 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(kOpenInReader, haveReader);
    leaf::buildpages::InitMessages(*this);
    return TRUE;
}

BOOL CBuildDonePage::OnSetActive() {
    CBuildWizardSheet* sheet = GetBuildSheet();
    if (!sheet)
        return CBuildWizardPage::OnSetActive();
    const CString path = sheet->GetEBookPath();
    ShowPath(*this, kEBookPathText, path);
    // A reading position file of an earlier e-book of that name no longer fits this one.
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    if (dot > slash) {
        const CString positions = path.Left(dot) + ".ebo";
        if (FileExists(positions.c_str()))
            ::unlink(positions.c_str());
    }
    ShowItem(kDeviceNote, sheet->GetOutputPage().IsBuildToDevice());
    leaf::buildpages::ShowMessages(*this);
    sheet->SetWizardButtons(PSWIZB_FINISH);
    if (QPushButton* cancel = sheet->Button(PSBTN_CANCEL))
        cancel->setEnabled(false);
    return CBuildWizardPage::OnSetActive();
}

BOOL CBuildDonePage::OnKillActive() {
    leaf::buildpages::LeavePage(*this);
    return CBuildWizardPage::OnKillActive();
}

LRESULT CBuildDonePage::OnWizardBack() {
    return leaf::buildpages::BackTarget(*this);
}

BOOL CBuildDonePage::OnWizardFinish() {
    const bool open = IsDlgButtonChecked(kOpenInReader) == BST_CHECKED;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSettings, kAutorunReader, open ? 1 : 0);
    if (open)
        if (CBuildWizardSheet* sheet = GetBuildSheet())
            OpenInReader(sheet->GetOutputPage().GetReaderPath(), sheet->GetEBookPath());
    return TRUE;
}
