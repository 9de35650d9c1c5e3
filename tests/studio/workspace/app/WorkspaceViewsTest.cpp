// The Navigation and Cover Page workspaces: the tour editor hosted in the Navigation view
// carrying out the tour commands, and the guide links chosen in the Cover Page view.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/workspace/LeafcraftCoverPageView.h"
#include "studio/workspace/LeafcraftIconView.h"
#include "studio/workspace/LeafcraftStructNavView.h"
#include "studio/workspace/MainFrame.h"
#include "tests/studio/workspace/app/AppFixture.h"

using leaf::test::AppFixture;

namespace {

// Each test starts the application through AppFixture::Start. The helpers drive the main frame by
// command id, read whether a command is enabled, and count the message boxes recorded by m_people.
class WorkspaceViews : public AppFixture {
protected:
    // A fatal assertion in SetUp stops gtest from running the test body, so no test runs against a
    // frame that failed to start.
    void SetUp() override { ASSERT_TRUE(Start()); }

    // Sends the id as a WM_COMMAND with zero lParam, so the frame routes it the way it routes a
    // menu choice.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
    // Fills a CCmdUI for the id and lets DoUpdate run the frame's update handlers, then reports
    // what they left in m_enabled.
    bool Enabled(UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(Frame(), TRUE);
        return ui.m_enabled;
    }
    // Counts every recorded "message" question whose text contains part, once per time it was
    // asked. For example, two removal prompts with the same text give 2.
    int Messages(const std::string& part) const {
        int count = 0;
        for (const auto& question : m_people.Asked("message"))
            if (question.text.find(part) != std::string::npos) ++count;
        return count;
    }

    // Tours "Walk" (a.htm, b.htm) and "Run" (c.htm), then the Navigation workspace.
    CLeafcraftStructNavView* OpenNavigation() {
        auto walk = std::make_unique<CLCTour>("Walk", "walk");
        walk->AddSite(std::make_unique<CLCTourSite>("A", "a.htm"));
        walk->AddSite(std::make_unique<CLCTourSite>("B", "b.htm"));
        auto run = std::make_unique<CLCTour>("Run", "run");
        run->AddSite(std::make_unique<CLCTourSite>("C", "c.htm"));
        Document()->m_tours.push_back(std::move(walk));
        Document()->m_tours.push_back(std::move(run));
        // The tours are pushed straight into the document, so the flag is cleared here. Any later
        // IsModified result then comes only from the commands under test.
        Document()->SetModifiedFlag(FALSE);
        ClickIcon(4);
        // The dynamic_cast yields nullptr when the shown workspace is not the navigation view, and
        // each caller checks for that with ASSERT_NE.
        return dynamic_cast<CLeafcraftStructNavView*>(Frame()->GetWorkspaceView());
    }
    // Walks siblings from the parent's first child, or from the first top-level item when parent
    // is null. It returns null when there are too few items, so index 2 gives null until a third
    // tour exists.
    static HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, int index) {
        HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem();
        for (int i = 0; item && i < index; ++i) item = tree.GetNextSiblingItem(item);
        return item;
    }
    // Reads titles from the document rather than the tree, so tests can compare document order
    // against the tree order that TreeTexts reports.
    std::vector<std::string> TourTitles() const {
        std::vector<std::string> titles;
        for (int i = 0; i < Document()->GetTourCount(); ++i) titles.push_back(Document()->GetTour(i)->m_strTitle.str());
        return titles;
    }
    // Collects the labels of parent's children in sibling order, or of the top-level items when
    // parent is null.
    std::vector<std::string> TreeTexts(CTreeCtrl& tree, HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item).str());
        return texts;
    }
    // Types a label into the item's editor and ends the edit.
    static void TypeLabel(CTreeCtrl& tree, HTREEITEM item, const char* text) {
        // Closes any edit still open without keeping it, so EditLabel starts fresh on this item.
        tree.EndLabelEdit(FALSE);
        // qobject_cast gives null if the editor is not a QLineEdit, and ASSERT_NE then returns
        // from this void helper before setText.
        auto* editor = qobject_cast<QLineEdit*>(tree.EditLabel(item));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Ending with TRUE keeps the typed text; this is the point at which the view applies the
        // label to the document.
        tree.EndLabelEdit(TRUE);
    }
};

using Strings = std::vector<std::string>;

TEST_F(WorkspaceViews, NavigationShowsToursWithTheirSitesAndAddsAndRenames) {
    CLeafcraftStructNavView* view = OpenNavigation();
    ASSERT_NE(view, nullptr);
    CTourTreeCtrl& tree = view->GetTourTree();
    EXPECT_EQ(TreeTexts(tree, nullptr), (Strings{"Walk", "Run"}));
    // A site shows its name.
    EXPECT_EQ(TreeTexts(tree, Child(tree, nullptr, 0)), (Strings{"A", "B"}));
    EXPECT_EQ(tree.GetDocument(), Document());

    Command(ID_TOUR_ADD);
    EXPECT_EQ(TourTitles(), (Strings{"Walk", "Run", "New Tour"}));
    EXPECT_TRUE(Document()->IsModified());
    HTREEITEM added = Child(tree, nullptr, 2);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), added);
    // The spaces around the label are dropped, so the stored title and the shown text are both
    // "Evening walk".
    TypeLabel(tree, added, "  Evening walk ");
    EXPECT_EQ(Document()->GetTour(2)->m_strTitle, "Evening walk");
    EXPECT_EQ(tree.GetItemText(added), "Evening walk");
    // An empty label is refused: the title stays.
    TypeLabel(tree, added, "   ");
    EXPECT_EQ(Document()->GetTour(2)->m_strTitle, "Evening walk");

    // A site is added after the selected site, with the new-site text as its link.
    tree.SelectItem(Child(tree, Child(tree, nullptr, 0), 0));
    // With site A (index 0) selected, the new site goes to index 1, ahead of B, and Walk grows to
    // three sites.
    Command(ID_SITE_ADD);
    ASSERT_EQ(Document()->GetTour(0)->GetSiteCount(), 3);
    EXPECT_EQ(Document()->GetTour(0)->GetSite(1)->m_strHref, "New Site Link");
    HTREEITEM site = Child(tree, Child(tree, nullptr, 0), 1);
    // On a site item, the typed label replaces the href ("New Site Link" becomes "intro.htm"), not
    // the title.
    TypeLabel(tree, site, "intro.htm");
    EXPECT_EQ(Document()->GetTour(0)->GetSite(1)->m_strHref, "intro.htm");
}

TEST_F(WorkspaceViews, TourCommandsMoveMakeDefaultAndRemoveKeepingTheRecords) {
    CLeafcraftStructNavView* view = OpenNavigation();
    ASSERT_NE(view, nullptr);
    CTourTreeCtrl& tree = view->GetTourTree();

    // Walk is the first tour: it cannot move up or be made default, and site removal is off
    // because a tour, not a site, is selected.
    tree.SelectItem(Child(tree, nullptr, 0));
    EXPECT_FALSE(Enabled(ID_TOUR_MOVEUP));
    EXPECT_TRUE(Enabled(ID_TOUR_MOVEDOWN));
    EXPECT_FALSE(Enabled(ID_TOUR_DEFAULT));
    EXPECT_FALSE(Enabled(ID_SITE_REMOVE));
    EXPECT_TRUE(Enabled(ID_TOUR_REMOVE));
    Command(ID_TOUR_MOVEDOWN);
    EXPECT_EQ(TourTitles(), (Strings{"Run", "Walk"}));
    EXPECT_EQ(TreeTexts(tree, nullptr), (Strings{"Run", "Walk"}));
    // The moved tour keeps its id and its sites, and stays selected.
    EXPECT_EQ(Document()->GetTour(1)->m_strID, "walk");
    EXPECT_EQ(Document()->GetTour(1)->GetSiteCount(), 2);
    EXPECT_EQ(tree.GetSelectedItem(), Child(tree, nullptr, 1));
    EXPECT_TRUE(Document()->IsModified());

    // Walk is now second, and the command puts it back at the front. That is the same place where
    // the command was disabled at the start.
    Command(ID_TOUR_DEFAULT);
    EXPECT_EQ(TourTitles(), (Strings{"Walk", "Run"}));

    // Sites move within their tour.
    tree.SelectItem(Child(tree, Child(tree, nullptr, 0), 1));
    EXPECT_TRUE(Enabled(ID_SITE_REMOVE));
    EXPECT_FALSE(Enabled(ID_TOUR_REMOVE));
    // With a site selected, the tour move-up command moves the site: B goes from index 1 to 0, and
    // its href and title move together.
    Command(ID_TOUR_MOVEUP);
    EXPECT_EQ(Document()->GetTour(0)->GetSite(0)->m_strHref, "b.htm");
    EXPECT_EQ(Document()->GetTour(0)->GetSite(0)->m_strTitle, "B");
    // The removal leaves a.htm, so the site removed was B, which stayed selected after its move.
    Command(ID_SITE_REMOVE);
    ASSERT_EQ(Document()->GetTour(0)->GetSiteCount(), 1);
    EXPECT_EQ(Document()->GetTour(0)->GetSite(0)->m_strHref, "a.htm");

    // Removing a tour asks first; No keeps it.
    tree.SelectItem(Child(tree, nullptr, 1));
    // The queued IDNO answers the confirmation box, so the tour survives. The IDYES queued later
    // lets the second attempt remove Run.
    m_people.AnswerMessageBox(IDNO);
    Command(ID_TOUR_REMOVE);
    EXPECT_EQ(TourTitles(), (Strings{"Walk", "Run"}));
    m_people.AnswerMessageBox(IDYES);
    Command(ID_TOUR_REMOVE);
    EXPECT_EQ(TourTitles(), (Strings{"Walk"}));
    // Both removal attempts showed the same question, so the count is 2.
    EXPECT_EQ(Messages("Are you sure you want to delete the selected tour?"), 2);
}

// Browse... sets a site's link to the chosen file; what was typed for the site before is
// its name, which it keeps (unless it was a link to a file, or the new site's own text),
// in the tree, in the saved project and in what the build hands on.
TEST_F(WorkspaceViews, BrowsingASiteSetsItsLinkAndKeepsTheNameTypedBefore) {
    CLeafcraftStructNavView* view = OpenNavigation();
    ASSERT_NE(view, nullptr);
    CTourTreeCtrl& tree = view->GetTourTree();
    // The source folder is set to the folder of these written files, so "intro.htm" and the full
    // path of existing both point at a file among the sources.
    const std::string chosen = WriteSource("chapter.htm");
    const std::string existing = WriteSource("intro.htm");
    Document()->m_strSourceFolder = std::filesystem::path(existing).parent_path().string().c_str();
    // A plain typed name survives Browse... as the title. Typing nothing, a bare file name or a
    // full path leaves the title empty, and the item then shows the chosen path.
    const struct {
        const char* typed;        // the label typed for a new site (nullptr: none typed)
        std::string name;         // the site's name after Browse...
        std::string shown;        // what its item shows
    } cases[] = {
        {"Chapter One", "Chapter One", "Chapter One"},
        {nullptr, "", chosen},
        {"intro.htm", "", chosen},
        {existing.c_str(), "", chosen},
    };
    // Each round selects Run and adds a site, and takes Run's last site as the new one. After the
    // loop, Run holds C plus four sites.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(nothing typed)");
        tree.SelectItem(Child(tree, nullptr, 1));
        Command(ID_SITE_ADD);
        CLCTour* run = Document()->GetTour(1);
        const int index = run->GetSiteCount() - 1;
        HTREEITEM site = Child(tree, Child(tree, nullptr, 1), index);
        ASSERT_NE(site, nullptr);
        // With nothing typed, the site still has the new-site text from ID_SITE_ADD, which
        // Browse... must not keep as a name.
        if (c.typed) TypeLabel(tree, site, c.typed);
        tree.SelectItem(site);
        // The file answer is queued before the command because ID_SITE_BROWSE asks for a file
        // while it runs.
        m_people.AnswerFiles({chosen});
        Command(ID_SITE_BROWSE);
        EXPECT_EQ(run->GetSite(index)->m_strHref, chosen);
        EXPECT_EQ(run->GetSite(index)->m_strTitle, c.name);
        EXPECT_EQ(tree.GetItemText(site), c.shown);
    }
    // A site with a name keeps it, and cancelling changes nothing.
    HTREEITEM named = Child(tree, Child(tree, nullptr, 1), 0);
    tree.SelectItem(named);
    m_people.AnswerFiles({chosen});
    Command(ID_SITE_BROWSE);
    EXPECT_EQ(Document()->GetTour(1)->GetSite(0)->m_strTitle, "C");
    EXPECT_EQ(Document()->GetTour(1)->GetSite(0)->m_strHref, chosen);
    EXPECT_EQ(tree.GetItemText(named), "C");
    // An empty answer list stands for a cancelled dialog; the href chosen before stays.
    m_people.AnswerFiles({});
    Command(ID_SITE_BROWSE);
    EXPECT_EQ(Document()->GetTour(1)->GetSite(0)->m_strHref, chosen);
    // Renaming a named site renames it; its link stays.
    TypeLabel(tree, named, "Chapter C");
    EXPECT_EQ(Document()->GetTour(1)->GetSite(0)->m_strTitle, "Chapter C");
    EXPECT_EQ(Document()->GetTour(1)->GetSite(0)->m_strHref, chosen);

    // The saved project keeps the names.
    const std::string saved = WriteSource("saved.lcp");
    ASSERT_TRUE(Document()->SerializeToPath(saved.c_str(), FALSE));
    CLeafcraftDoc reloaded;
    ASSERT_TRUE(reloaded.SerializeToPath(saved.c_str(), TRUE));
    ASSERT_EQ(reloaded.GetTourCount(), 2);
    // Five sites: C plus the four sites added by the cases.
    ASSERT_EQ(reloaded.GetTour(1)->GetSiteCount(), 5);
    EXPECT_EQ(reloaded.GetTour(1)->GetSite(0)->m_strTitle, "Chapter C");
    // Site 1 is the first case's site, so it keeps both the typed name and the chosen link.
    EXPECT_EQ(reloaded.GetTour(1)->GetSite(1)->m_strTitle, "Chapter One");
    EXPECT_EQ(reloaded.GetTour(1)->GetSite(1)->m_strHref, chosen);
}

// Opens the Cover Page workspace and reaches its guide list and buttons by the view's control ids.
class CoverPage : public WorkspaceViews {
protected:
    CLeafcraftCoverPageView* Open() {
        ClickIcon(3);
        return dynamic_cast<CLeafcraftCoverPageView*>(Frame()->GetWorkspaceView());
    }
    CListCtrl* List(CLeafcraftCoverPageView* view) {
        return view->GetDlgItemAs<CListCtrl>(static_cast<int>(CLeafcraftCoverPageView::IDC_GUIDE_LIST));
    }
    // Selects the row of a guide type title.
    int Select(CListCtrl* list, const char* title) {
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 0) == title) {
                list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                return row;
            }
        return -1;
    }
    void Press(CLeafcraftCoverPageView* view, UINT id) {
        // BN_CLICKED goes in the high word of wParam, so the view sees the message as a button
        // click from that control.
        view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    bool ButtonEnabled(CLeafcraftCoverPageView* view, UINT id) {
        CWnd* button = view->GetDlgItem(static_cast<int>(id));
        // A control that cannot be found counts as disabled.
        return button && button->IsWindowEnabled();
    }
};

TEST_F(CoverPage, AGuideLinkGetsAFileTheDefaultOrNothing) {
    CLeafcraftCoverPageView* view = Open();
    ASSERT_NE(view, nullptr);
    CListCtrl* list = List(view);
    ASSERT_NE(list, nullptr);
    // Browse stays disabled until a guide row is selected.
    EXPECT_FALSE(ButtonEnabled(view, CLeafcraftCoverPageView::IDC_GUIDE_BROWSE));

    int row = Select(list, "Cover image");
    ASSERT_GE(row, 0);
    // Column 1 shows the link state: "(default)", "(none)" or the chosen path.
    EXPECT_EQ(list->GetItemText(row, 1), "(default)");
    EXPECT_TRUE(ButtonEnabled(view, CLeafcraftCoverPageView::IDC_GUIDE_BROWSE));
    CWnd* description = view->GetDlgItem(static_cast<int>(CLeafcraftCoverPageView::IDC_GUIDE_DESCRIPTION));
    ASSERT_NE(description, nullptr);
    EXPECT_NE(description->GetWindowText().str().find("Recommended size: 510x680"), std::string::npos);

    std::string picture = WriteSource("cover.jpg", "x");
    m_people.AnswerFiles({picture});
    Press(view, CLeafcraftCoverPageView::IDC_GUIDE_BROWSE);
    // After Browse..., the Cover image row's guide item exists, in user mode, with the picture's
    // path.
    CLCCoverPage* item = Document()->GetGuideItem("other.ms-coverimage-standard", FALSE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nMode, CLCCoverPage::modeUser);
    EXPECT_EQ(item->m_strPath, picture);
    EXPECT_EQ(list->GetItemText(row, 1), picture);
    EXPECT_TRUE(Document()->IsModified());
    // The dialog offered the type's own filter.
    ASSERT_FALSE(m_people.Asked("files").empty());
    // The file dialog's caption starts at offset 0 with the filter text "Image files".
    EXPECT_EQ(m_people.Asked("files").back().caption.find("Image files"), 0u);

    // None clears the path and shows "(none)"; Default then switches the mode back and shows
    // "(default)".
    Press(view, CLeafcraftCoverPageView::IDC_GUIDE_NONE);
    EXPECT_EQ(item->m_nMode, CLCCoverPage::modeNone);
    EXPECT_TRUE(item->m_strPath.IsEmpty());
    EXPECT_EQ(list->GetItemText(row, 1), "(none)");
    Press(view, CLeafcraftCoverPageView::IDC_GUIDE_DEFAULT);
    EXPECT_EQ(item->m_nMode, CLCCoverPage::modeDefault);
    EXPECT_EQ(list->GetItemText(row, 1), "(default)");
}

TEST_F(CoverPage, ALinkWithoutADefaultCannotBeSetToIt) {
    CLeafcraftCoverPageView* view = Open();
    ASSERT_NE(view, nullptr);
    CListCtrl* list = List(view);
    ASSERT_NE(list, nullptr);
    int row = Select(list, "Copyright link");
    ASSERT_GE(row, 0);
    EXPECT_FALSE(ButtonEnabled(view, CLeafcraftCoverPageView::IDC_GUIDE_DEFAULT));
    // The button is disabled, but SendMessage reaches the view anyway. The view itself must
    // refuse: the item is absent or not in default mode, and the document stays unmodified.
    Press(view, CLeafcraftCoverPageView::IDC_GUIDE_DEFAULT);
    CLCCoverPage* item = Document()->GetGuideItem("copyright-page", FALSE);
    EXPECT_TRUE(!item || item->m_nMode != CLCCoverPage::modeDefault);
    EXPECT_FALSE(Document()->IsModified());
}

}  // namespace
