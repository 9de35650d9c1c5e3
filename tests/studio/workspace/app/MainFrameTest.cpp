// The main frame: workspace switching through the icon column, command update, the
// checks of Build eBook, banners, saving and opening a project.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ui/ListCtrl.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/workspace/AppProfile.h"
#include "studio/workspace/LeafcraftBaseView.h"
#include "studio/workspace/LeafcraftCoverPageView.h"
#include "studio/workspace/LeafcraftIconView.h"
#include "studio/workspace/LeafcraftStructNavView.h"
#include "studio/workspace/MainFrame.h"
#include "studio/workspace/WarningDlg.h"
#include "tests/studio/workspace/app/AppFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FifoWatchdog.h"

namespace fs = std::filesystem;
using leaf::test::AppFixture;

namespace {

// Each test starts the program through the fixture, and the ASSERT inside SetUp stops the test
// before its body if start-up fails, so every test below may rely on a frame, a document and a
// current workspace view.
class MainFrame : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    // The enabled state of a command as the toolbar shows it after an idle update.
    bool ToolbarEnabled(UINT id) {
        // The idle update runs first so the action's enabled state matches the document as it is
        // now; a query right after adding a source would otherwise read the state from the
        // previous update.
        Frame()->GetToolBar().OnIdleUpdateCmdUI(TRUE);
        QAction* action = Frame()->GetToolBar().GetAction(id);
        // A command with no toolbar action counts as disabled rather than dereferencing a null
        // pointer.
        return action && action->isEnabled();
    }
    // Counts the recorded message boxes whose text contains the fragment, so a test can require a
    // warning exactly once without matching its whole wording.
    int Messages(const std::string& part) const {
        int count = 0;
        for (const auto& question : m_people.Asked("message"))
            if (question.text.find(part) != std::string::npos) ++count;
        return count;
    }
    // Opens Tools > Options and gives the titles of its pages, closing it unchanged.
    QStringList OptionsPageTitles() {
        QStringList tabs;
        // The handler is queued before the command is sent because the Options dialog runs modally
        // inside SendMessage; it gathers the titles of every tab bar in the dialog and rejects it,
        // so no option is changed.
        m_people.AnswerDialog([&](QDialog& dialog) {
            for (QTabBar* tab : dialog.findChildren<QTabBar*>())
                for (int i = 0; i < tab->count(); ++i) tabs << tab->tabText(i);
            dialog.reject();
        });
        Frame()->SendMessage(WM_COMMAND, CMainFrame::ID_TOOLS_OPTIONS, 0);
        return tabs;
    }
};

// A workspace view that refuses to be left, and a program whose sixth workspace it is.
class StubbornView : public CLeafcraftBaseView {
public:
    // Dynamic creation lets the frame build this view from the RUNTIME_CLASS handed to the
    // workspace list.
    DECLARE_DYNCREATE(StubbornView)
    StubbornView() : CLeafcraftBaseView(0, 0, 0) {}
    // Always refuses to let the user leave; every call is counted, and calls made with report set
    // are counted separately, so tests can tell a silent check from a reporting one.
    BOOL ValidateWorkspace(BOOL report) override {
        ++asked;
        if (report) ++reported;
        return FALSE;
    }
    // The counters are static because the frame creates the view itself and the test holds no
    // instance; tests reset them before the steps they measure.
    static inline int asked = 0;
    static inline int reported = 0;
};
IMPLEMENT_DYNCREATE(StubbornView, CLeafcraftBaseView)

class AppWithStubbornWorkspace : public CLeafcraftApp {
public:
    // The standard workspaces are loaded first and one more is appended after them, so with the
    // five standard ones the stubborn view sits at index 5.
    void LoadWorkspaces() override {
        CLeafcraftApp::LoadWorkspaces();
        AddWorkspace(std::make_unique<CWorkspaceInfo>(518, 524, 5, RUNTIME_CLASS(StubbornView)));
    }
};

class StubbornWorkspace : public MainFrame {
protected:
    void SetUp() override {
        // The definition path is taken from the app the fixture built before that app is
        // destroyed, and the replacement gets the same path so that it can start with the same
        // definitions.
        std::string definitions = m_app->m_metaDataPath.str();
        m_app.reset();
        m_app = std::make_unique<AppWithStubbornWorkspace>();
        m_app->m_metaDataPath = definitions.c_str();
        // The base SetUp calls Start only after the swap, so the frame is built by the app that
        // carries the stubborn workspace.
        MainFrame::SetUp();
    }
};

TEST_F(StubbornWorkspace, ARefusingViewKeepsTheUserAndItsIcon) {
    ClickIcon(5);
    ASSERT_EQ(Frame()->GetCurrentWorkspace(), 5);
    // Reset after arriving at workspace 5, so that only the checks made by the following steps are
    // counted.
    StubbornView::asked = StubbornView::reported = 0;
    // Leaving for workspace 2 asks the view once, with report set; the refusal leaves the
    // workspace index, the icon selection and the view object as they were.
    ClickIcon(2);
    EXPECT_EQ(StubbornView::asked, 1);
    EXPECT_EQ(StubbornView::reported, 1);
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 5);
    EXPECT_EQ(Frame()->GetIconView()->GetSelectedItem(), 5);
    EXPECT_NE(dynamic_cast<StubbornView*>(Frame()->GetWorkspaceView()), nullptr);
    // Build eBook asks the view first and stops there.
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    // Build validates the current workspace before doing anything else: the count rising to 2 with
    // no dialog recorded shows that the command ends at the refusal.
    Frame()->OnBuildEBook();
    EXPECT_EQ(StubbornView::asked, 2);
    EXPECT_TRUE(m_people.Asked("dialog").empty());
}

TEST_F(StubbornWorkspace, ClickingTheCurrentIconAsksNothing) {
    ClickIcon(5);
    StubbornView::asked = 0;
    // Clicking the icon of the workspace already shown does not validate at all, so a refusing
    // view never blocks reselecting itself.
    ClickIcon(5);
    EXPECT_EQ(StubbornView::asked, 0);
}

TEST_F(MainFrame, ClickingAnIconSwitchesTheWorkspace) {
    ClickIcon(4);
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 4);
    EXPECT_NE(dynamic_cast<CLeafcraftStructNavView*>(Frame()->GetWorkspaceView()), nullptr);
    EXPECT_EQ(Frame()->GetIconView()->GetSelectedItem(), 4);
    // The view's own menu (734, with the tour commands) is on the window.
    EXPECT_EQ(Frame()->GetWorkspaceMenuId(), 734u);
    ClickIcon(3);
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 3);
    EXPECT_NE(dynamic_cast<CLeafcraftCoverPageView*>(Frame()->GetWorkspaceView()), nullptr);
    // The menu follows the workspace: it was 734 for workspace 4 and is 113 for workspace 3.
    EXPECT_EQ(Frame()->GetWorkspaceMenuId(), 113u);
}

TEST_F(MainFrame, WorkspaceCommandsAreCheckedEnabledOrDisabled) {
    ClickIcon(3);
    // A hand-built CCmdUI run through DoUpdate goes through the frame's update handlers, as a menu
    // would.
    CCmdUI current;
    current.m_nID = ID_WORKSPACE_FIRST + 3;
    current.DoUpdate(Frame(), TRUE);
    EXPECT_TRUE(current.m_enabled);
    EXPECT_EQ(current.m_check, 1);
    CCmdUI other;
    other.m_nID = ID_WORKSPACE_FIRST + 1;
    other.DoUpdate(Frame(), TRUE);
    EXPECT_TRUE(other.m_enabled);
    EXPECT_EQ(other.m_check, 0);
    // Index 5 is one past the five standard workspaces, so it names no workspace and its command
    // is disabled.
    CCmdUI missing;
    missing.m_nID = ID_WORKSPACE_FIRST + 5;
    missing.DoUpdate(Frame(), TRUE);
    EXPECT_FALSE(missing.m_enabled);
    // Running it changes nothing.
    Frame()->SendMessage(WM_COMMAND, ID_WORKSPACE_FIRST + 5, 0);
    // Sending the command for a workspace that does not exist leaves workspace 3 in place.
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 3);
}

TEST_F(MainFrame, TheStatusPromptOfAWorkspaceIsItsTooltip) {
    CString prompt;
    // A workspace command's prompt is its tooltip; an index with no workspace gives an empty
    // prompt, and ordinary commands keep their own strings.
    Frame()->GetMessageString(ID_WORKSPACE_FIRST + 4, prompt);
    EXPECT_EQ(prompt, "Show the Navigation workspace");
    Frame()->GetMessageString(ID_WORKSPACE_FIRST + 7, prompt);
    EXPECT_TRUE(prompt.IsEmpty());
    Frame()->GetMessageString(CMainFrame::ID_FILE_BUILD_EBOOK, prompt);
    EXPECT_EQ(prompt, "Build the Microsoft Reader eBook from the specified source files and properties");
}

TEST_F(MainFrame, BuildIsEnabledOnlyWithSourcesAndPrintNever) {
    // Build is disabled with no sources and enabled once one is added; print stays disabled either
    // way, and launching the reader follows IsReaderFound.
    EXPECT_FALSE(ToolbarEnabled(CMainFrame::ID_FILE_BUILD_EBOOK));
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    EXPECT_TRUE(ToolbarEnabled(CMainFrame::ID_FILE_BUILD_EBOOK));
    EXPECT_FALSE(ToolbarEnabled(CMainFrame::ID_FILE_PRINT));
    EXPECT_EQ(ToolbarEnabled(CMainFrame::ID_FILE_LAUNCH_READER), Frame()->IsReaderFound() != FALSE);
}

TEST_F(MainFrame, BannersToggleAndTheBandFollows) {
    CLeafcraftBaseView* view = Frame()->GetWorkspaceView();
    EXPECT_EQ(view->GetBannerBandHeight(), CLeafcraftBaseView::kBannerBandHeight);
    EXPECT_FALSE(view->GetBanner().isNull());
    // The toggle writes 0 to "Show Banners", drops the band height and the widget's top margin to
    // 0, and the update handler unchecks the command; a second toggle brings the margin back to
    // kBannerBandHeight.
    Frame()->SendMessage(WM_COMMAND, CMainFrame::ID_VIEW_BANNERS, 0);
    EXPECT_EQ(leaf::GetAppProfileInt("Settings", "Show Banners", 1), 0u);
    EXPECT_EQ(view->GetBannerBandHeight(), 0);
    EXPECT_EQ(view->GetWidget()->contentsMargins().top(), 0);
    CCmdUI check;
    check.m_nID = CMainFrame::ID_VIEW_BANNERS;
    check.DoUpdate(Frame(), TRUE);
    EXPECT_EQ(check.m_check, 0);
    Frame()->SendMessage(WM_COMMAND, CMainFrame::ID_VIEW_BANNERS, 0);
    EXPECT_EQ(view->GetWidget()->contentsMargins().top(), CLeafcraftBaseView::kBannerBandHeight);
}

// However wide the window (maximised on a wide screen), the banner reaches its right edge.
TEST_F(MainFrame, TheBannerReachesTheRightEdgeOfAWideWindow) {
    CLeafcraftBaseView* view = Frame()->GetWorkspaceView();
    const QPixmap& banner = view->GetBanner();
    ASSERT_FALSE(banner.isNull());
    // Checks one width narrower than the picture and one 700 pixels wider; the expected colour is
    // taken from column min(width, picture width) - 1 of the picture's middle row, so for an
    // 800-pixel picture that is column 399 at width 400 and the last column, 799, at width 1500.
    for (int width : {banner.width() / 2, banner.width() + 700}) {
        SCOPED_TRACE(width);
        QWidget* widget = view->GetWidget();
        widget->resize(width, 400);
        // grab renders the widget into a pixmap, so its pixels can be read back and compared.
        const QImage shown = widget->grab().toImage();
        const int middle = CLeafcraftBaseView::kBannerBandHeight / 2;
        const QImage picture = banner.toImage();
        const int pictureMiddle = picture.height() / 2;
        const QColor edge = picture.pixelColor(std::min(width, picture.width()) - 1, pictureMiddle);
        // Compares the rightmost shown pixel in the middle of the band with the chosen column of
        // the picture.
        EXPECT_EQ(shown.pixelColor(shown.width() - 1, middle), edge);
    }
}

TEST_F(MainFrame, BuildWithoutSourcesSaysSoAndGoesToSourceFiles) {
    ClickIcon(3);
    // With no sources Build reports it once and switches from workspace 3 to workspace 0.
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("at least one source file"), 1);
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 0);
}

TEST_F(MainFrame, BuildWithSeveralSourcesShowsTheFindWarningUnlessSilenced) {
    ClickIcon(3);   // a workspace that always lets the user go
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    Document()->AddSourceFile(WriteSource("b.htm").c_str(), 1);
    // Rejecting the several-sources warning ends the command; the title, still empty, shows that
    // later steps never ran.
    m_people.AnswerDialog([](QDialog& dialog) { dialog.reject(); });
    Frame()->OnBuildEBook();
    auto dialogs = m_people.Asked("dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].flags, CWarningDlg::IDD_PPC_FIND_ISSUE);
    // The warning ended the command before the title is looked at.
    EXPECT_TRUE(Document()->GetTitle().IsEmpty());
}

TEST_F(MainFrame, AGuideLinkOutsideTheSourceFolderIsRefused) {
    ClickIcon(3);
    Document()->AddSourceFile(WriteSource("a.htm", "<html><head><title>Chapter One</title></head></html>").c_str(), 0);
    Document()->UpdateSourceFolder();
    CLCCoverPage* cover = Document()->GetGuideItem("other.ms-coverimage-standard", TRUE);
    cover->m_nMode = CLCCoverPage::modeUser;
    // The cover image points into a folder beside the sources, outside the common folder that
    // UpdateSourceFolder worked out from the first source.
    cover->m_strPath = (m_folder.Path() / "elsewhere" / "cover.jpg").string().c_str();
    // Moving through workspaces 1 and 4 takes the user away from the cover page view, so the
    // refusal can be seen bringing that view back.
    ClickIcon(1);
    ClickIcon(4);
    // Clearing both the title and the modified flag lets the test see that filling the title from
    // the first source's title tag marks the project modified even though the build stops.
    Document()->SetTitle(CString());
    Document()->SetModifiedFlag(FALSE);
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("outside the common source folder"), 1);
    EXPECT_EQ(Messages("Cover image"), 1);
    // The empty title was taken from the first source even though the command ended.
    EXPECT_EQ(Document()->GetTitle(), "Chapter One");
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_NE(dynamic_cast<CLeafcraftCoverPageView*>(Frame()->GetWorkspaceView()), nullptr);
}

TEST_F(MainFrame, ARelativeGuideLinkWithAFragmentPasses) {
    ClickIcon(3);
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    Document()->UpdateSourceFolder();
    CLCCoverPage* item = Document()->GetGuideItem("copyright-page", TRUE);
    item->m_nMode = CLCCoverPage::modeUser;
    // A relative path with ".." and a fragment is accepted as inside the source folder, so no
    // message is shown.
    item->m_strPath = "sub/../a.htm#rights";
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("outside the common source folder"), 0);
}

TEST_F(MainFrame, UnicodeHtmlSourcesAreReportedOnceAndOnlyForLowerCaseExtensions) {
    ClickIcon(3);
    // Starts with the UTF-16 little-endian byte order mark; the length is given explicitly because
    // the text holds NUL bytes, which would end a plain C string.
    std::string bom("\xFF\xFE<\0h\0", 6);
    // A source with an upper-case extension is not checked, so no Unicode message appears.
    Document()->AddSourceFile(WriteSource("upper.HTM", bom).c_str(), 0);
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("Unicode"), 0);
    Document()->AddSourceFile(WriteSource("one.htm", bom).c_str(), 1);
    Document()->AddSourceFile(WriteSource("two.html", bom).c_str(), 2);
    // This warning setting is written so that the several-sources warning does not end the build
    // before the Unicode check; the two Unicode sources then give one message between them, not
    // one each.
    leaf::WriteAppProfileInt(CWarningDlg::kSection, "PPC Find Issue", 1);
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("Unicode"), 1);
}

TEST_F(MainFrame, BigEndianUnicodeHtmlSourcesAreReportedToo) {
    ClickIcon(3);
    // The big-endian byte order mark comes first here.
    Document()->AddSourceFile(WriteSource("big.htm", std::string("\xFE\xFF\0<\0h", 6)).c_str(), 0);
    leaf::WriteAppProfileInt(CWarningDlg::kSection, "PPC Find Issue", 1);
    Frame()->OnBuildEBook();
    EXPECT_EQ(Messages("Unicode"), 1);
}

// A source that has become a FIFO since it was added is passed over by the check for
// UTF-16 pages, never waited on.
TEST_F(MainFrame, ASourceThatBecameAFifoIsNotWaitedOnByTheUnicodeCheck) {
    ClickIcon(3);
    const std::string source = WriteSource("pipe.htm");
    Document()->AddSourceFile(source.c_str(), 0);
    ASSERT_EQ(Document()->GetSourceCount(), 1);
    fs::remove(source);
    // The source is swapped for a named pipe at the same path after being added, so the project
    // still lists it.
    ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
    {
        // Opening a FIFO for reading blocks until a writer appears; the watchdog wraps the build
        // and reports whether the pipe was opened.
        leaf::test::FifoWatchdog watchdog(source);
        Frame()->OnBuildEBook();
        EXPECT_FALSE(watchdog.Fired()) << "the FIFO was opened";
    }
    EXPECT_EQ(Messages("Unicode"), 0);
}

TEST_F(MainFrame, OptionsShowTheInstalledFiltersPagesInOneFrame) {
    const QStringList tabs = OptionsPageTitles();
    ASSERT_EQ(m_people.Asked("dialog").size(), 1u);
    // The registered filters' pages, in the order of their names; none fails to load.
    EXPECT_EQ(tabs, (QStringList{"HTML", "Images", "Text"}));
    EXPECT_TRUE(m_people.Asked("message").empty());
}

TEST_F(MainFrame, OptionsLeaveOutAFilterWithoutAPageQuietly) {
    // The Word filter has no option page.
    leaf::test::ChildResult registered = leaf::test::RunRegsvr({"-s", leaf::test::BinDir() + "/wordintake.so"});
    ASSERT_EQ(registered.exitStatus, 0) << registered.out;
    const QStringList tabs = OptionsPageTitles();
    EXPECT_EQ(tabs, (QStringList{"HTML", "Images", "Text"}));
    EXPECT_TRUE(m_people.Asked("message").empty());
}

// File > Exit chosen from the menu bar while the program's event loop runs; the loop's
// exit code. `afterwards` runs right after the menu item, in the same turn of the loop.
// A loop that Exit failed to end is ended by a guard with kStillRunning; the guard goes
// with the call, so it never reaches another test.
class ProgramExit : public MainFrame {
protected:
    // Exit code used by the fallback timer, chosen so that it cannot be mistaken for the 0 of a
    // normal exit.
    static constexpr int kStillRunning = 77;
    int ChooseExit(std::function<void()> afterwards = [] {}) {
        QAction* exit = nullptr;
        // Searches every top-level menu for the item whose data holds ID_APP_EXIT; if several
        // match, the last one wins.
        for (QAction* menu : Frame()->MainWindow()->menuBar()->actions())
            if (menu->menu())
                for (QAction* item : menu->menu()->actions())
                    if (item->data().toUInt() == ID_APP_EXIT) exit = item;
        EXPECT_NE(exit, nullptr);
        // Without the item the event loop is never entered, and -1 marks the failure.
        if (!exit) return -1;
        // The local QObject is the context of both timers, and Qt drops a pending single-shot
        // timer when its context is destroyed, so the 10-second fallback dies when this call
        // returns.
        QObject guard;
        // A zero-delay timer fires only once exec has started, so the menu item is triggered
        // inside the running loop, as a user's choice would be.
        QTimer::singleShot(0, &guard, [exit, afterwards] {
            exit->trigger();
            afterwards();
        });
        QTimer::singleShot(10000, &guard, [] { QCoreApplication::exit(kStillRunning); });
        // Returns whatever code QCoreApplication::exit was given: 0 from a normal exit,
        // kStillRunning from the guard or from a caller's `afterwards`.
        return QApplication::exec();
    }
};

TEST_F(ProgramExit, FileExitAsksToSaveAndEndsTheProgram) {
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    // Answering No to the save question ends the program with exit code 0 and no main window;
    // exactly one question is asked.
    m_people.AnswerMessageBox(IDNO);
    EXPECT_EQ(ChooseExit(), 0);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    ASSERT_EQ(m_people.Asked("message").size(), 1u);
    EXPECT_NE(m_people.Asked("message")[0].text.find("Save changes"), std::string::npos);
}

TEST_F(ProgramExit, FileExitOnAnUntitledProjectEndsTheProgram) {
    // An untitled project with no changes ends without any question.
    EXPECT_EQ(ChooseExit(), 0);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_people.Asked("message").empty());
}

TEST_F(ProgramExit, CancellingTheSaveQuestionKeepsTheProgram) {
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    m_people.AnswerMessageBox(IDCANCEL);
    bool frameLeft = false;
    // On Cancel, `afterwards` confirms the frame is still a window and then ends the loop itself,
    // so the test does not wait for the 10-second guard.
    EXPECT_EQ(ChooseExit([&] {
                  frameLeft = Frame() && Frame()->IsWindow();
                  QCoreApplication::exit(kStillRunning);
              }),
              kStillRunning);
    EXPECT_TRUE(frameLeft);
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(MainFrame, TheIconColumnOffersCommandsToTheWorkspaceFirst) {
    CLeafcraftIconView* icons = Frame()->GetIconView();
    // Add (1033) belongs to the Source Files workspace, Add Tour (1116) to no view here.
    EXPECT_TRUE(icons->OnCmdMsg(1033, CN_COMMAND, nullptr, nullptr, true));
    EXPECT_FALSE(icons->OnCmdMsg(1116, CN_COMMAND, nullptr, nullptr, true));
}

TEST_F(MainFrame, TheWindowKeepsItsMinimumSize) {
    QWidget* window = Frame()->GetWidget();
    // The window cannot be made smaller than 550 by 450.
    EXPECT_GE(window->minimumWidth(), 550);
    EXPECT_GE(window->minimumHeight(), 450);
}

TEST_F(MainFrame, AColourChangeRebuildsTheBanner) {
    CLeafcraftBaseView* view = Frame()->GetWorkspaceView();
    // A new cacheKey after the colour change shows that the banner pixmap was rebuilt rather than
    // kept.
    qint64 before = view->GetBanner().cacheKey();
    Frame()->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_NE(view->GetBanner().cacheKey(), before);
    EXPECT_FALSE(view->GetBanner().isNull());
}

TEST_F(MainFrame, AProjectIsSavedAndOpenedAgain) {
    Document()->AddSourceFile(WriteSource("a.htm").c_str(), 0);
    Document()->AddSourceFile(WriteSource("b.htm").c_str(), 1);
    std::string path = (m_folder.Path() / "book.lcp").string();
    // DoSave writes the file and clears the modified flag.
    ASSERT_TRUE(Document()->DoSave(path.c_str()));
    EXPECT_FALSE(Document()->IsModified());
    ASSERT_TRUE(fs::exists(path));
    // A new project, then the saved one again.
    m_app->CWinApp::OnFileNew();
    EXPECT_EQ(Document()->GetSourceCount(), 0);
    // Reopening brings back both sources and leaves the user in workspace 0.
    ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(Document()->GetSourceCount(), 2);
    EXPECT_EQ(Frame()->GetCurrentWorkspace(), 0);
}

}  // namespace
