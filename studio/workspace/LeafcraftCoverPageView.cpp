/*
 * Lists one row per guide type from the application lists, showing the file the current document
 * assigns to it, and lets the user browse for a file, switch to the type's default or clear it.
 * Rows are inserted in m_guideTypes order, so GetSelectedType can use a row number as an index
 * into that vector. Every change goes through SetSelectedItem, which writes the document's
 * cover-page item, marks the document modified and refills the list. The refill then refreshes the
 * description and button states through UpdateSelection.
 */
#include "studio/workspace/LeafcraftCoverPageView.h"

#include "platform/ui/ListCtrl.h"
#include "platform/ui/PeopleService.h"
#include "platform/ui/Resources.h"
#include "studio/project/ApplicationLists.h"
#include "studio/project/GuideTypeDefinition.h"
#include "studio/project/LeafcraftDoc.h"

IMPLEMENT_DYNCREATE(CLeafcraftCoverPageView, CLeafcraftBaseView)

namespace {
constexpr UINT kBanner = 333;
constexpr UINT kMenu = 113;
constexpr const char* kDynamicFilter = "<dynamic>";
constexpr UINT kAllFilesFilter = 581;
}  // namespace

CLeafcraftCoverPageView::CLeafcraftCoverPageView() : CLeafcraftBaseView(IDD, kBanner, kMenu) {
    MapCommand(IDC_GUIDE_BROWSE, &CLeafcraftCoverPageView::OnBrowse);
    MapCommand(IDC_GUIDE_DEFAULT, &CLeafcraftCoverPageView::OnUseDefault);
    MapCommand(IDC_GUIDE_NONE, &CLeafcraftCoverPageView::OnNone);
    MapNotify(IDC_GUIDE_LIST, LVN_ITEMCHANGED, [this](NMHDR*, LRESULT*) { UpdateSelection(); });
    MapNotify(IDC_GUIDE_LIST, NM_DBLCLK, [this](NMHDR*, LRESULT* result) {
        if (result) *result = 0;
        // With nothing selected a double-click does nothing; otherwise it acts as the Browse
        // button.
        if (GetSelectedType()) OnBrowse();
    });
}

BOOL CLeafcraftCoverPageView::ValidateWorkspace(BOOL) { return TRUE; }

void CLeafcraftCoverPageView::OnInitialUpdate() {
    CLeafcraftBaseView::OnInitialUpdate();
    FillGuideList();
}

void CLeafcraftCoverPageView::FillGuideList() {
    auto* list = GetDlgItemAs<CListCtrl>(static_cast<int>(IDC_GUIDE_LIST));
    if (!list) return;
    // Read before DeleteAllItems clears the selection, so the selection can be restored
    // afterwards.
    int selected = GetSelectedRow();
    list->DeleteAllItems();
    // Columns are created only on the first fill; refills keep them.
    if (list->GetColumnCount() == 0) {
        list->InsertColumn(0, "Guide link", LVCFMT_LEFT, 200);
        list->InsertColumn(1, "File", LVCFMT_LEFT, 360);
        m_columnFitter.Fit(list);
    }
    CLeafcraftDoc* document = FindLeafcraftDoc();
    int row = 0;
    for (const auto& type : leaf::GetApplicationLists().m_guideTypes) {
        list->InsertItem(row, type->m_strTitle.c_str());
        CString file = "(none)";
        // Looks up with FALSE, unlike SetSelectedItem's TRUE. A user path is shown as stored.
        // Default mode shows (default) only when the type has a default. Anything else, including
        // default mode on a type without one, stays (none).
        if (CLCCoverPage* item = document ? document->GetGuideItem(type->m_strType, FALSE) : nullptr) {
            if (item->m_nMode == CLCCoverPage::modeUser) file = item->m_strPath;
            else if (item->m_nMode == CLCCoverPage::modeDefault && type->m_bHasDefault) file = "(default)";
        } else if (type->m_bHasDefault) {
            // With no stored item, a type that has a default is shown as using it.
            file = "(default)";
        }
        list->SetItemText(row, 1, file.c_str());
        ++row;
    }
    // Restored only if the old row still exists: row 4 with three types leaves nothing selected.
    if (selected >= 0 && selected < row)
        list->SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateSelection();
}

int CLeafcraftCoverPageView::GetSelectedRow() const {
    auto* list = GetDlgItemAs<CListCtrl>(static_cast<int>(IDC_GUIDE_LIST));
    return list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

const CGuideTypeDefinition* CLeafcraftCoverPageView::GetSelectedType() const {
    int row = GetSelectedRow();
    const auto& types = leaf::GetApplicationLists().m_guideTypes;
    // No selection (-1) or a row past the type list gives nullptr, which disables all three
    // buttons.
    if (row < 0 || row >= static_cast<int>(types.size())) return nullptr;
    return types[static_cast<size_t>(row)].get();
}

void CLeafcraftCoverPageView::UpdateSelection() {
    const CGuideTypeDefinition* type = GetSelectedType();
    BOOL haveDocument = FindLeafcraftDoc() != nullptr;
    if (CWnd* description = GetDlgItem(static_cast<int>(IDC_GUIDE_DESCRIPTION)))
        description->SetWindowText(type ? ExpandLineBreaks(type->m_strDescription).c_str() : "");
    if (CWnd* browse = GetDlgItem(static_cast<int>(IDC_GUIDE_BROWSE))) browse->EnableWindow(type && haveDocument);
    if (CWnd* useDefault = GetDlgItem(static_cast<int>(IDC_GUIDE_DEFAULT)))
        useDefault->EnableWindow(type && haveDocument && type->m_bHasDefault);
    if (CWnd* none = GetDlgItem(static_cast<int>(IDC_GUIDE_NONE))) none->EnableWindow(type && haveDocument);
}

void CLeafcraftCoverPageView::SetSelectedItem(LONG mode, const CString& path) {
    const CGuideTypeDefinition* type = GetSelectedType();
    CLeafcraftDoc* document = FindLeafcraftDoc();
    if (!type || !document) return;
    // A null item leaves everything unchanged.
    CLCCoverPage* item = document->GetGuideItem(type->m_strType, TRUE);
    if (!item) return;
    // Re-choosing the current setting neither marks the document modified nor refills the list.
    if (item->m_nMode == mode && item->m_strPath == path) return;
    item->m_nMode = mode;
    item->m_strPath = path;
    document->SetModifiedFlag();
    FillGuideList();
}

void CLeafcraftCoverPageView::OnBrowse() {
    const CGuideTypeDefinition* type = GetSelectedType();
    CLeafcraftDoc* document = FindLeafcraftDoc();
    if (!type || !document) return;
    leaf::ui::FileDialogRequest request;
    request.title = type->m_strTitle.str();
    // Types whose files are chosen among the sources offer every file.
    bool dynamic = type->m_strFilter.IsEmpty() || type->m_strFilter == kDynamicFilter;
    // An empty filter or the dynamic marker loads the all-files filter string.
    request.filter = dynamic ? leaf::ui::LoadResString(kAllFilesFilter).str() : type->m_strFilter.str();
    request.initialFolder = document->m_strSourceFolder.str();
    // Only a user-chosen path is offered as the starting name.
    if (CLCCoverPage* item = document->GetGuideItem(type->m_strType, FALSE))
        if (item->m_nMode == CLCCoverPage::modeUser) request.initialName = item->m_strPath.str();
    std::vector<std::string> chosen = leaf::ui::People().ChooseFiles(GetWidget(), request);
    // An empty result or an empty first name returns without changes; only the first chosen file
    // is kept.
    if (chosen.empty() || chosen.front().empty()) return;
    SetSelectedItem(CLCCoverPage::modeUser, CString(chosen.front()));
}

void CLeafcraftCoverPageView::OnUseDefault() {
    const CGuideTypeDefinition* type = GetSelectedType();
    // Repeats the check UpdateSelection uses to enable the button, so a type without a default is
    // never put in default mode.
    if (!type || !type->m_bHasDefault) return;
    SetSelectedItem(CLCCoverPage::modeDefault, CString());
}

// Once stored, none mode shows (none) even for a type that has a default.
void CLeafcraftCoverPageView::OnNone() { SetSelectedItem(CLCCoverPage::modeNone, CString()); }
