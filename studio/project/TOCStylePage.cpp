/*
 * Runs the wizard page where the user picks a table-of-contents style and sees it rendered as a
 * sample in an embedded web preview. Selecting, creating or editing a style refreshes the edit
 * button and the preview. A preview is written once per style name into the temp folder and kept
 * in m_previews until the page is left or destroyed, or that style is edited; then its file is
 * removed. Each completed navigation gets the reader's default table-of-contents stylesheet before
 * the page is finished. Next stores the chosen name and path for later pages and in the profile,
 * and Back picks the earlier page by import flags.
 */
#include "studio/project/TOCStylePage.h"

#include <unistd.h>

#include <cstdio>

#include "platform/base/Environment.h"
#include "platform/base/Path.h"
#include "platform/base/PrivateFiles.h"
#include "platform/com/DispatchDriver.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PeopleService.h"
#include "platform/ui/WaitCursor.h"
#include "studio/project/TOCGenerator.h"
#include "studio/project/TOCStyle.h"
#include "studio/project/TOCStyleDlg.h"
#include "studio/project/TOCWizard.h"
#include "studio/project/TOCWriter.h"
#include "studio/workspace/HtmlDocument.h"
#include "studio/workspace/WebPreview.h"

namespace {

constexpr UINT IDS_NO_STYLE = 924;
constexpr UINT IDD_TOC_IMPORT = 251;
constexpr UINT IDD_TOC_LEVELS = 252;
constexpr UINT IDD_TOC_BOOKMARKS = 253;
constexpr long DISPID_BEFORENAVIGATE2 = 250;
constexpr long DISPID_NAVIGATECOMPLETE2 = 252;

}  // namespace

// The combo's selection change and the two buttons go to the handlers below. The preview's
// navigation events are routed through this page so that OnNavigateComplete2 can add the reader
// stylesheet.
CTOCStylePage::CTOCStylePage() : CTOCWizardPage(254), m_preview(std::make_unique<CWebPreview>()) {
    MapControl(IDC_STYLE, CBN_SELCHANGE, [this] { OnSelectStyle(); });
    MapControl(IDC_NEW, BN_CLICKED, [this] { OnNewStyle(); });
    MapControl(IDC_EDIT, BN_CLICKED, [this] { OnEditStyle(); });
    MapEvent(IDC_PREVIEW, DISPID_BEFORENAVIGATE2, [this](DISPPARAMS* params) { return OnBeforeNavigate2(params); });
    MapEvent(IDC_PREVIEW, DISPID_NAVIGATECOMPLETE2, [this](DISPPARAMS* params) { return OnNavigateComplete2(params); });
}

// DeletePreviews is also called from OnKillActive and OnDestroy; calling it again is harmless
// because the map is empty by then.
CTOCStylePage::~CTOCStylePage() { DeletePreviews(); }

BOOL CTOCStylePage::OnInitDialog() {
    CTOCWizardPage::OnInitDialog();
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_STYLE)) {
        combo->ResetContent();
        for (const CString& name : leaf::toc::ListStyleNames()) combo->AddString(name.c_str());
        const CString stored = leaf::toc::ProfileString("Selected Style", "");
        // The style stored by OnWizardNext is reselected if it is still listed; otherwise the
        // first entry is used. With an empty list the selection stays at -1, so SelectedName gives
        // an empty name.
        int index = stored.IsEmpty() ? -1 : combo->FindStringExact(-1, stored.c_str());
        if (index < 0 && combo->GetCount() > 0) index = 0;
        combo->SetCurSel(index);
    }
    // The preview must exist before UpdatePreview runs, since that method returns early when the
    // preview is not enabled.
    m_preview->Create(this, IDC_PREVIEW);
    UpdateEditButton();
    UpdatePreview();
    return TRUE;
}

BOOL CTOCStylePage::OnSetActive() {
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CTOCWizardPage::OnSetActive();
}

BOOL CTOCStylePage::OnKillActive() {
    // Previews are dropped each time the page is left, so returning to it rebuilds them from the
    // current style files.
    DeletePreviews();
    return CTOCWizardPage::OnKillActive();
}

void CTOCStylePage::OnDestroy() {
    DeletePreviews();
    CTOCWizardPage::OnDestroy();
}

CString CTOCStylePage::SelectedName() const {
    CString name;
    // An empty name stands for no selection. Callers use it to skip the preview, disable editing
    // and block Next.
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_STYLE); combo && combo->GetCurSel() >= 0) {
        combo->GetLBText(combo->GetCurSel(), name);
    }
    return name;
}

void CTOCStylePage::UpdateEditButton() {
    const CString name = SelectedName();
    // Built-in styles can't be edited, so the button is enabled only for a selected style that is
    // not built in. OnEditStyle repeats this check.
    if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(!name.IsEmpty() && !leaf::toc::IsBuiltInStyle(name));
}

CString CTOCStylePage::GetPreviewFile(const CString& name) const {
    const auto found = m_previews.find(name);
    return found == m_previews.end() ? CString() : found->second;
}

BOOL CTOCStylePage::WritePreview(const CString& stylePath, const CString& previewPath) {
    CTOCWriter writer(stylePath.c_str());
    if (!writer.Open(previewPath.c_str())) return FALSE;
    // Two level-1 titles, each followed by headings at levels 2 to 7, give fourteen entries.
    // Together they cover every level digit, 1 to 7, that the writer reads from a style.
    for (int title = 1; title <= 2; ++title) {
        CString text;
        text.Format("Sample title %d", title);
        writer.AddEntry(1, text.c_str());
        for (int heading = 1; heading <= 6; ++heading) {
            text.Format("Sample heading %d", heading);
            writer.AddEntry(heading + 1, text.c_str());
        }
    }
    return writer.Close();
}

void CTOCStylePage::UpdatePreview() {
    const CString name = SelectedName();
    if (name.IsEmpty() || !m_preview->IsEnabled()) return;
    CWaitCursor wait;
    CString file = GetPreviewFile(name);
    // Only a cache miss writes a file. For example, style "Blue" goes to "$Blue.htm" in the temp
    // folder and is reused on later selections.
    if (file.IsEmpty()) {
        file = CString(leaf::path::Join(leaf::GetTempFolder(), "$" + name.str() + ".htm"));
        // The preview's name is fixed: it is written only when nothing is there or it is
        // an earlier preview of the user's own, never through a link.
        const int own = leaf::OpenOwnFileToRewrite(file.str());
        // If the file can't be claimed, nothing is cached and the preview isn't changed, so the
        // next selection tries again.
        if (own < 0) return;
        ::close(own);
        // A failed write leaves no partial file and no map entry, so the next selection writes it
        // afresh.
        if (!WritePreview(leaf::toc::GetStylePath(name), file)) {
            std::remove(file.c_str());
            return;
        }
        m_previews[name] = file;
    }
    m_preview->Show(file.c_str(), FALSE, TRUE);
}

void CTOCStylePage::DeletePreviews() {
    // Each cached file is removed and the map is emptied, so a later UpdatePreview writes new
    // files.
    for (const auto& [name, file] : m_previews) std::remove(file.c_str());
    m_previews.clear();
}

BOOL CTOCStylePage::OnBeforeNavigate2(DISPPARAMS* params) { return m_preview->OnBeforeNavigate2(params); }

BOOL CTOCStylePage::OnNavigateComplete2(DISPPARAMS*) {
    // The reader's default look for tables of contents goes under the style's own rules.
    try {
        CHtmlDocument document(m_preview->Browser().GetDocument());
        if (document) {
            leaf::ComPtr<IDispatch> sheet;
            // Attach takes over the reference that CreateStyleSheet returns, so it is released
            // when sheet goes out of scope.
            sheet.Attach(document.CreateStyleSheet(CWebPreview::ResourceAddress("ReaderDefault-TOC.css").c_str(), 0));
        }
    } catch (const leaf::DispatchError&) {
        // The preview shows the style's rules alone.
    }
    // FinishPage runs whether or not the stylesheet was added.
    m_preview->FinishPage(FALSE);
    return TRUE;
}

void CTOCStylePage::OnSelectStyle() {
    UpdateEditButton();
    UpdatePreview();
}

void CTOCStylePage::OnNewStyle() {
    CTOCStyleDlg editor(nullptr, this);
    if (editor.DoModal() != IDOK) return;
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_STYLE)) {
        int index = combo->FindStringExact(-1, editor.GetStyleName().c_str());
        // A name that is already listed is selected rather than added twice; otherwise AddString
        // returns the new item's index.
        if (index < 0) index = combo->AddString(editor.GetStyleName().c_str());
        combo->SetCurSel(index);
    }
    // The new style is then handled like a user selection, refreshing the button and the preview.
    OnSelectStyle();
}

void CTOCStylePage::OnEditStyle() {
    const CString name = SelectedName();
    if (name.IsEmpty() || leaf::toc::IsBuiltInStyle(name)) return;
    CTOCStyleDlg editor(name.c_str(), this);
    if (editor.DoModal() != IDOK) return;
    // The edited style's cached preview is removed so that UpdatePreview writes it again from the
    // changed style file.
    if (auto cached = m_previews.find(name); cached != m_previews.end()) {
        std::remove(cached->second.c_str());
        m_previews.erase(cached);
    }
    UpdatePreview();
}

LRESULT CTOCStylePage::OnWizardNext() {
    const CString name = SelectedName();
    if (name.IsEmpty()) {
        AfxMessageBox(IDS_NO_STYLE, MB_OK | MB_ICONEXCLAMATION);
        // Returning -1 keeps the wizard on this page until a style is chosen.
        return -1;
    }
    m_styleName = name;
    m_stylePath = leaf::toc::GetStylePath(name);
    // OnInitDialog reads this entry back to reselect the style next time.
    leaf::toc::WriteProfileString("Selected Style", name.c_str());
    return 0;
}

LRESULT CTOCStylePage::OnWizardBack() {
    CTOCWizard* wizard = GetWizard();
    const DWORD flags = wizard ? wizard->GetImportFlags() : 0;
    // Bookmarks take precedence over headings. With neither flag set, or with no wizard, Back goes
    // to the import page.
    if (flags & TOC_IMPORT_BOOKMARKS) return IDD_TOC_BOOKMARKS;
    if (flags & TOC_IMPORT_HEADINGS) return IDD_TOC_LEVELS;
    return IDD_TOC_IMPORT;
}
