/*
 * Fills the about box with the program's version, taken from its own file details, and a list of
 * installed components showing description, version and date. Component files are located through
 * the registry in this order: the build control, each registered filter sorted by name, the
 * compiler beside the build control, and the reader. Files with no details, or with neither a
 * description nor a version, get no row.
 */
#include "studio/workspace/AboutDlg.h"

#include <QCoreApplication>

#include "common/FileDetails.h"
#include "common/StringSort.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WaitCursor.h"
#include "studio/project/PathHelpers.h"
#include "studio/project/ReaderFolders.h"
#include "studio/workspace/DialogCaption.h"

namespace {

constexpr const char* kBuildControlProgId = "Leafcraft.SDK";
constexpr const char* kCompilerModule = "LITGen.so";
constexpr DWORD kFullRowSelect = 0x20;

}  // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

std::vector<CString> CAboutDlg::GetComponentPaths() {
    // The build control, then the registered filters by ProgID.
    std::vector<CString> progIds;
    leaf::RegistryKey filters =
        leaf::RegistryKey::Open(HKEY_LOCAL_MACHINE, leaf::ui::LoadResString(IDS_FILTERS_KEY).str());
    if (filters.IsOpen())
        for (const std::string& name : filters.SubKeyNames())
            if (CString(name).CompareNoCase(kBuildControlProgId) != 0)
                progIds.emplace_back(name);
    SortStringArray(progIds, TRUE);
    // The build control is skipped during the scan and put first afterwards. It therefore appears
    // once, and paths.front() below is always its path.
    progIds.insert(progIds.begin(), CString(kBuildControlProgId));

    std::vector<CString> paths;
    for (const CString& progId : progIds)
        paths.push_back(GetInprocServerPath(progId));
    // The e-book compiler lives beside the build control.
    const CString& control = paths.front();
    // For a control at "/a/b/control.so", the compiler is looked up as "/a/b/" plus
    // kCompilerModule. A path without '/' adds no compiler entry.
    int separator = control.ReverseFind('/');
    if (separator >= 0)
        paths.push_back(control.Left(separator + 1) + kCompilerModule);
    paths.push_back(GetReaderPath());
    return paths;
}

BOOL CAboutDlg::OnInitDialog() {
    CWaitCursor wait;
    CDialog::OnInitDialog();
    leaf::app::ApplyTemplateCaption(this, IDD);
    ApplyAppTitle(GetDlgItem(IDC_TITLE));

    // The program's own version, when its file has one.
    CString description, version, date;
    CString program(QCoreApplication::applicationFilePath().toStdString());
    if (!program.IsEmpty() && GetFileDetails(program, description, version, date) && !version.IsEmpty())
        SetDlgItemText(IDC_VERSION, version.c_str());

    auto* list = GetDlgItemAs<CListCtrl>(IDC_COMPONENTS);
    if (list != nullptr) {
        list->SetExtendedStyle(list->GetExtendedStyle() | kFullRowSelect);
        CString headings = leaf::ui::LoadResString(IDS_COMPONENT_COLUMNS);
        int column = 0;
        int start = 0;
        // The headings come as one resource string split on '|'; for example, "Name|Version|Date"
        // gives three columns. The <= lets the piece after the last '|' be read. Blank pieces are
        // skipped, so a trailing '|' adds no column. The first column is 160 wide and the rest are
        // 80.
        while (start <= headings.GetLength()) {
            int bar = headings.Find('|', start);
            if (bar < 0)
                bar = headings.GetLength();
            CString heading = headings.Mid(start, bar - start);
            heading.Trim();
            if (!heading.IsEmpty()) {
                list->InsertColumn(column, heading.c_str(), LVCFMT_LEFT, column == 0 ? 160 : 80);
                ++column;
            }
            start = bar + 1;
        }

        int row = 0;
        for (const CString& path : GetComponentPaths()) {
            // The details variables are reused for each file. A path that is empty or has no
            // readable details adds no row and leaves the row count unchanged.
            if (path.IsEmpty() || !GetFileDetails(path, description, version, date))
                continue;
            // A file without a version block tells nothing about itself: it is left out.
            if (description.IsEmpty() && version.IsEmpty())
                continue;
            // Each row fills the description, version and date columns in that order.
            list->InsertItem(row, description.c_str());
            list->SetItemText(row, 1, version.c_str());
            list->SetItemText(row, 2, date.c_str());
            ++row;
        }
        // A component's long name, its version and its date show whole.
        list->GrowColumnsToTexts();
    }
    CenterWindow();
    return TRUE;
}
