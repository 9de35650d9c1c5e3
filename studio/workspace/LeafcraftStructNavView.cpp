/*
 * Shows a book's tours and their sites as a two-level tree and edits them through it. FillTourTree
 * rebuilds the tree from the document each time, with a root item per tour and a child per site,
 * so tree positions and records match by sibling index. GetSelection turns the selected item into
 * a tour index and a site index (-1 for a tour), and SelectRecord turns indexes back into an item.
 * Reordering commands change the document's vectors directly and then refill and reselect, while
 * renaming and browsing write one record and set only that item's text. The tree is subclassed
 * once in OnInitialUpdate, and m_treeReady, set there, is checked before the tree is used.
 */
#include "studio/workspace/LeafcraftStructNavView.h"

#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "platform/ui/PeopleService.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinApp.h"
#include "common/ContentType.h"
#include "platform/base/Path.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/project/PathHelpers.h"

IMPLEMENT_DYNCREATE(CLeafcraftStructNavView, CLeafcraftBaseView)

namespace {
constexpr UINT kBanner = 735;
constexpr UINT kMenu = 734;
// Scroll settings handed to the tree once, when it is subclassed in OnInitialUpdate.
constexpr UINT kScrollDelay = 300;
constexpr int kScrollMargin = 10;
constexpr UINT kScrollInterval = 100;
constexpr UINT kSiteFilter = 580;

// What a site's item shows: its name where it has one, else its link.
const CString& SiteText(const CLCTourSite& site) { return site.m_strTitle.IsEmpty() ? site.m_strHref : site.m_strTitle; }

// Whether a site's link leads to a file: a path, absolute or within the source folder,
// of a file that exists (a fragment aside).
bool LinksToAFile(const CString& href, const CString& sourceFolder) {
    CString file, fragment;
    SplitFragment(href, file, fragment, FALSE);
    // A link that is only a fragment, such as "#top", leaves an empty file part and counts as no
    // file.
    if (file.IsEmpty()) return false;
    // A relative link is taken from the source folder: "ch1.htm" with folder "/book" is tested as
    // "/book/ch1.htm".
    if (!IsAbsolutePath(file.c_str())) file = CString(leaf::path::Join(sourceFolder.str(), file.str()));
    return FileExists(file.c_str()) == TRUE;
}
}  // namespace

CLeafcraftStructNavView::CLeafcraftStructNavView() : CLeafcraftBaseView(IDD, kBanner, kMenu) {
    // ID_TOUR_ADD gets no update handler below, unlike the other tree commands, which all share
    // OnUpdateTourCommand.
    MapCommand(ID_TOUR_ADD, &CLeafcraftStructNavView::OnAddTour);
    MapCommand(ID_TOUR_REMOVE, &CLeafcraftStructNavView::OnRemoveTour);
    MapCommand(ID_TOUR_MOVEUP, &CLeafcraftStructNavView::OnMoveUp);
    MapCommand(ID_TOUR_MOVEDOWN, &CLeafcraftStructNavView::OnMoveDown);
    MapCommand(ID_TOUR_DEFAULT, &CLeafcraftStructNavView::OnMakeDefault);
    MapCommand(ID_SITE_ADD, &CLeafcraftStructNavView::OnAddSite);
    MapCommand(ID_SITE_REMOVE, &CLeafcraftStructNavView::OnRemoveSite);
    MapCommand(ID_SITE_BROWSE, &CLeafcraftStructNavView::OnBrowseSite);
    MapCommand(ID_TREE_RENAME, &CLeafcraftStructNavView::OnRename);
    for (UINT id : {ID_TOUR_REMOVE, ID_TOUR_MOVEUP, ID_TOUR_MOVEDOWN, ID_TOUR_DEFAULT, ID_SITE_ADD, ID_SITE_REMOVE,
                    ID_SITE_BROWSE, ID_TREE_RENAME})
        MapUpdateUI(id, &CLeafcraftStructNavView::OnUpdateTourCommand);
    // Under the tree control's end-of-edit convention, a non-zero result keeps the typed text in
    // the item and zero drops it, so OnEndLabelEdit's answer is passed straight through.
    MapNotify(IDC_TOUR_TREE, TVN_ENDLABELEDIT, [this](NMHDR* header, LRESULT* result) {
        BOOL keep = OnEndLabelEdit(reinterpret_cast<NMTVDISPINFO*>(header));
        if (result) *result = keep;
    });
}

CLeafcraftStructNavView::~CLeafcraftStructNavView() = default;

// This view holds no half-entered input, so it always lets the workspace be left or the book be
// built.
BOOL CLeafcraftStructNavView::ValidateWorkspace(BOOL) { return TRUE; }

void CLeafcraftStructNavView::OnInitialUpdate() {
    CLeafcraftBaseView::OnInitialUpdate();
    // The main frame may send the initial update again (after a workspace switch or a package
    // import), so the tree is subclassed and set up only the first time, and later calls only
    // refill it.
    if (!m_treeReady && m_tree.SubclassDlgItem(IDC_TOUR_TREE, this)) {
        m_treeReady = true;
        m_tree.SetScrollDelay(kScrollDelay);
        m_tree.SetScrollMargin(kScrollMargin);
        m_tree.SetScrollInterval(kScrollInterval);
    }
    FillTourTree();
}

void CLeafcraftStructNavView::FillTourTree() {
    if (!m_treeReady) return;
    CLeafcraftDoc* document = FindLeafcraftDoc();
    // Handlers read the document back from the tree, so with no document found they all get null
    // and do nothing.
    m_tree.SetDocument(document);
    m_tree.DeleteAllItems();
    if (!document) return;
    for (int i = 0; i < document->GetTourCount(); ++i) {
        CLCTour* tour = document->GetTour(i);
        if (!tour) continue;
        HTREEITEM item = m_tree.InsertItem(tour->m_strTitle.c_str(), 0, 0, TVI_ROOT, TVI_LAST, FALSE);
        for (int j = 0; j < tour->GetSiteCount(); ++j)
            if (CLCTourSite* site = tour->GetSite(j))
                m_tree.InsertItem(SiteText(*site).c_str(), 0, 0, item, TVI_LAST, FALSE);
        m_tree.Expand(item, TVE_EXPAND);
    }
}

BOOL CLeafcraftStructNavView::GetSelection(int& tour, int& site) const {
    // Both outputs start at -1, so a FALSE return never leaves old values behind. Selecting the
    // third site of the second tour gives tour 1, site 2; selecting that tour gives tour 1, site
    // -1.
    tour = site = -1;
    if (!m_treeReady) return FALSE;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) return FALSE;
    HTREEITEM parent = m_tree.GetParentItem(selected);
    if (parent) {
        tour = m_tree.GetSiblingIndex(parent);
        site = m_tree.GetSiblingIndex(selected);
    } else {
        tour = m_tree.GetSiblingIndex(selected);
    }
    return TRUE;
}

void CLeafcraftStructNavView::SelectRecord(int tour, int site) {
    // The tree is refilled first because callers have just reordered the records, so item
    // positions must match the document again before the indexes are walked.
    FillTourTree();
    HTREEITEM item = m_tree.GetRootItem();
    // An index past the end leaves item null, and then nothing is selected.
    for (int i = 0; item && i < tour; ++i) item = m_tree.GetNextSiblingItem(item);
    if (item && site >= 0) {
        item = m_tree.GetChildItem(item);
        for (int j = 0; item && j < site; ++j) item = m_tree.GetNextSiblingItem(item);
    }
    if (item) {
        m_tree.SelectItem(item);
        m_tree.EnsureVisible(item);
    }
}

void CLeafcraftStructNavView::OnUpdateTourCommand(CCmdUI* ui) {
    int tour = -1, site = -1;
    BOOL selected = GetSelection(tour, site);
    CLeafcraftDoc* document = m_tree.GetDocument();
    // Every case needs a tour record, so with no selection or no document all these commands are
    // disabled.
    CLCTour* record = document && selected ? document->GetTour(tour) : nullptr;
    BOOL enable = FALSE;
    switch (ui->m_nID) {
        case ID_TOUR_REMOVE:
            enable = record && site < 0;
            break;
        case ID_TOUR_MOVEUP:
            enable = record && (site < 0 ? tour > 0 : site > 0);
            break;
        case ID_TOUR_MOVEDOWN:
            // Moving down stops at the last position. In a tour with 4 sites, site 3 gives 3 + 1 <
            // 4, which is false, so the command is disabled.
            enable = record && (site < 0 ? tour + 1 < document->GetTourCount() : site + 1 < record->GetSiteCount());
            break;
        case ID_TOUR_DEFAULT:
            // Tour 0 is already the default, so only later tours can be made default.
            enable = record && site < 0 && tour > 0;
            break;
        case ID_SITE_ADD:
        case ID_TREE_RENAME:
            enable = record != nullptr;
            break;
        case ID_SITE_REMOVE:
        case ID_SITE_BROWSE:
            enable = record && site >= 0;
            break;
        default:
            break;
    }
    ui->Enable(enable);
}

void CLeafcraftStructNavView::OnAddTour() {
    if (!m_treeReady || !m_tree.GetDocument()) return;
    HTREEITEM item = m_tree.InsertItem(leaf::ui::LoadResString(IDS_NEW_TOUR).c_str(), 0, 0, TVI_ROOT, TVI_LAST, TRUE);
    if (!item) return;
    m_tree.SelectItem(item);
    m_tree.EnsureVisible(item);
    m_tree.SetFocus();
    m_tree.EditLabel(item);
}

void CLeafcraftStructNavView::OnRemoveTour() {
    int tour = -1, site = -1;
    if (!GetSelection(tour, site) || site >= 0) return;
    // The tour item goes only after the user answers Yes.
    if (AfxMessageBox(IDS_CONFIRM_REMOVE_TOUR, MB_YESNO) != IDYES) return;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (selected) m_tree.DeleteItem(selected);
}

// offset is -1 for up and 1 for down. The record swaps places with its neighbour, and the same
// record is reselected at its new index. Moving tour 0 down swaps tours 0 and 1 and selects tour
// 1.
void CLeafcraftStructNavView::MoveSelected(int offset) {
    int tour = -1, site = -1;
    CLeafcraftDoc* document = m_tree.GetDocument();
    if (!document || !GetSelection(tour, site)) return;
    // The records move as they are (titles, ids and links kept); the tree is refilled.
    if (site < 0) {
        auto& tours = document->m_tours;
        int target = tour + offset;
        // A move off either end, such as tour 0 up (target -1), changes nothing.
        if (tour < 0 || target < 0 || target >= static_cast<int>(tours.size())) return;
        std::swap(tours[static_cast<size_t>(tour)], tours[static_cast<size_t>(target)]);
        document->SetModifiedFlag();
        SelectRecord(target, -1);
    } else {
        CLCTour* record = document->GetTour(tour);
        if (!record) return;
        auto& sites = record->m_sites;
        int target = site + offset;
        if (target < 0 || target >= static_cast<int>(sites.size())) return;
        std::swap(sites[static_cast<size_t>(site)], sites[static_cast<size_t>(target)]);
        document->SetModifiedFlag();
        SelectRecord(tour, target);
    }
}

void CLeafcraftStructNavView::OnMoveUp() { MoveSelected(-1); }

void CLeafcraftStructNavView::OnMoveDown() { MoveSelected(1); }

void CLeafcraftStructNavView::OnMakeDefault() {
    int tour = -1, site = -1;
    CLeafcraftDoc* document = m_tree.GetDocument();
    if (!document || !GetSelection(tour, site) || site >= 0 || tour <= 0) return;
    // The first tour is the book's default one.
    auto& tours = document->m_tours;
    if (tour >= static_cast<int>(tours.size())) return;
    // The chosen tour is taken out and put at the front, and the others keep their order: A B C D
    // with C chosen becomes C A B D.
    auto chosen = std::move(tours[static_cast<size_t>(tour)]);
    tours.erase(tours.begin() + tour);
    tours.insert(tours.begin(), std::move(chosen));
    document->SetModifiedFlag();
    SelectRecord(0, -1);
}

void CLeafcraftStructNavView::OnAddSite() {
    if (!m_treeReady || !m_tree.GetDocument()) return;
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) return;
    // After the selected site, or at the end of the selected tour.
    HTREEITEM parent = m_tree.GetParentItem(selected);
    HTREEITEM tour = parent ? parent : selected;
    HTREEITEM after = parent ? selected : TVI_LAST;
    HTREEITEM item = m_tree.InsertItem(leaf::ui::LoadResString(IDS_NEW_SITE).c_str(), 0, 0, tour, after, TRUE);
    if (!item) return;
    // The tour is expanded so that the new child can be seen and edited at once.
    m_tree.Expand(tour, TVE_EXPAND);
    m_tree.SelectItem(item);
    m_tree.EnsureVisible(item);
    m_tree.SetFocus();
    m_tree.EditLabel(item);
}

void CLeafcraftStructNavView::OnRemoveSite() {
    int tour = -1, site = -1;
    if (!GetSelection(tour, site) || site < 0) return;
    if (HTREEITEM selected = m_tree.GetSelectedItem()) m_tree.DeleteItem(selected);
}

void CLeafcraftStructNavView::OnBrowseSite() {
    int tour = -1, site = -1;
    CLeafcraftDoc* document = m_tree.GetDocument();
    if (!document || !GetSelection(tour, site) || site < 0) return;
    CLCTour* record = document->GetTour(tour);
    CLCTourSite* link = record ? record->GetSite(site) : nullptr;
    if (!link) return;
    leaf::ui::FileDialogRequest request;
    // The file dialog's filter comes from a resource string, and the dialog starts in the book's
    // source folder.
    request.filter = leaf::ui::LoadResString(kSiteFilter).str();
    request.initialFolder = document->m_strSourceFolder.str();
    std::vector<std::string> chosen = leaf::ui::People().ChooseFiles(GetWidget(), request);
    // A cancelled dialog or an empty first choice leaves the site unchanged.
    if (chosen.empty() || chosen.front().empty()) return;
    // What was typed for the site before a file was chosen is its name, which it keeps.
    const CString typed = link->m_strHref;
    // The typed text becomes the title only when the site has none yet, the text is not empty, it
    // is not the placeholder label a new site starts with, and it is not itself a link to an
    // existing file. A site typed as "Chapter one" and then browsed to "/book/ch1.htm" keeps
    // "Chapter one" as its title and gets the file as its link.
    if (link->m_strTitle.IsEmpty() && !typed.IsEmpty() && typed != leaf::ui::LoadResString(IDS_NEW_SITE) &&
        !LinksToAFile(typed, document->m_strSourceFolder))
        link->m_strTitle = typed;
    link->m_strHref = chosen.front();
    document->SetModifiedFlag();
    // Once a title is set, the item shows it instead of the new link.
    if (HTREEITEM selected = m_tree.GetSelectedItem()) m_tree.SetItemText(selected, SiteText(*link).c_str());
}

void CLeafcraftStructNavView::OnRename() {
    if (!m_treeReady) return;
    if (HTREEITEM selected = m_tree.GetSelectedItem()) {
        m_tree.SetFocus();
        m_tree.EditLabel(selected);
    }
}

// Returns TRUE only when the typed text is kept as it is. After trimming, the item's text is set
// here and FALSE is returned, so the control does not write the untrimmed text back over it. "
// Intro " becomes "Intro" with a FALSE result.
BOOL CLeafcraftStructNavView::OnEndLabelEdit(NMTVDISPINFO* info) {
    CLeafcraftDoc* document = m_tree.GetDocument();
    if (!info || !info->item.pszText || !document) return FALSE;
    CString typed(info->item.pszText);
    CString text(typed);
    text.Trim();
    // A tour needs a title and a site a link.
    if (text.IsEmpty()) return FALSE;
    HTREEITEM item = info->item.hItem;
    if (!item) return FALSE;
    // The item shows the text as it is kept: without the blanks around it.
    BOOL keepTyped = typed == text;
    if (!keepTyped) m_tree.SetItemText(item, text.c_str());
    HTREEITEM parent = m_tree.GetParentItem(item);
    if (parent) {
        CLCTour* tour = document->GetTour(m_tree.GetSiblingIndex(parent));
        CLCTourSite* site = tour ? tour->GetSite(m_tree.GetSiblingIndex(item)) : nullptr;
        if (!site) return FALSE;
        // The item shows the site's name where it has one, and its link where not.
        CString& shown = site->m_strTitle.IsEmpty() ? site->m_strHref : site->m_strTitle;
        // Unchanged text leaves the document unmodified.
        if (shown == text) return keepTyped;
        // The label edits whatever the item shows, so for a site with no title the label rewrites
        // its link.
        shown = text;
    } else {
        CLCTour* tour = document->GetTour(m_tree.GetSiblingIndex(item));
        if (!tour) return FALSE;
        if (tour->m_strTitle == text) return keepTyped;
        tour->m_strTitle = text;
    }
    document->SetModifiedFlag();
    return keepTyped;
}
