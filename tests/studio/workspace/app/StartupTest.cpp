// Start-up of the program: the main window with its workspaces, first-run help, and the
// recovery of a project that a crashed run left in an auto-save copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry/Registry.h"
#include "platform/ui/ListCtrl.h"
#include "platform/registry/RegistryKey.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <sys/stat.h>

#include "platform/base/File.h"
#include "platform/base/ModulePath.h"
#include "platform/ui/shell/DesktopRegistration.h"

#include "platform/ui/Wnd.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/workspace/AppConnections.h"
#include "studio/workspace/AppProfile.h"
#include "studio/workspace/AutoSaveLock.h"
#include "studio/workspace/DocHostSite.h"
#include "studio/workspace/LeafcraftBaseView.h"
#include "studio/workspace/LeafcraftIconView.h"
#include "studio/workspace/MainFrame.h"
#include "tests/studio/workspace/app/AppFixture.h"

namespace fs = std::filesystem;
using leaf::test::AppFixture;

namespace {

// SetUp here starts nothing: each test prepares the registry and files first and then calls Start
// itself.
class Startup : public AppFixture {
protected:
    // A copy of a project with one source, as a crashed run leaves it, with its entry.
    std::string LeaveOrphanCopy(const std::string& keyName, const std::string& lockPath = "") {
        std::string source = WriteSource("chapter1.htm");
        std::string copy = (m_temp.Path() / "LCAS0042.tmp").string();
        {
            CLeafcraftDoc project;
            project.AddSourceFile(source.c_str(), 0);
            // FALSE stores the project; TRUE loads it, as the auto-save tests do when they read a
            // copy back.
            EXPECT_TRUE(project.SerializeToPath(copy.c_str(), FALSE));
        }
        leaf::RegistryKey key = leaf::RegistryKey::Create(
            HKEY_CURRENT_USER, leaf::Profile(leaf::kCompanyKey, leaf::kProfileName).BaseKeyPath() + "\\Auto-save\\" + keyName);
        key.WriteString("Path", copy);
        if (!lockPath.empty()) key.WriteString("Lock", lockPath);
        return copy;
    }
    // Counts restore offers by their wording.
    int RestoreQuestions() const {
        int count = 0;
        for (const auto& question : m_people.Asked("message"))
            if (question.text.find("not closed properly") != std::string::npos) ++count;
        return count;
    }
};

TEST_F(Startup, APlainStartShowsTheMainWindowWithWorkspaceZero) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(frame->GetCurrentWorkspace(), 0);
    ASSERT_NE(frame->GetWorkspaceView(), nullptr);
    ASSERT_NE(frame->GetIconView(), nullptr);
    // The icon column holds one item for each of the five standard workspaces.
    EXPECT_EQ(frame->GetIconView()->GetListCtrl().GetItemCount(), 5);
    EXPECT_EQ(frame->GetIconView()->GetSelectedItem(), 0);
    EXPECT_NE(frame->GetSDKControl(), nullptr);
    EXPECT_TRUE(frame->GetWindowText().Find("Leafcraft") >= 0) << frame->GetWindowText().c_str();
    // The profile lives under the company's key.
    EXPECT_EQ(leaf::AppProfile().BaseKeyPath(), "Software\\Tallbrook Systems, Inc.\\Leafcraft");
}

TEST_F(Startup, HostedBrowsersGetTheProgramsHostHandler) {
    using leaf::ComPtr;
    ASSERT_TRUE(Start());
    // The program installs its own control container manager; a site it creates must answer for
    // IDocHostUIHandler, so hosted browsers get the program's handler.
    auto* manager = dynamic_cast<CDocHostOccManager*>(AfxGetOccManager());
    ASSERT_NE(manager, nullptr);
    COleControlSite* site = manager->CreateSite(nullptr);
    ComPtr<IUnknown> unknown;
    unknown.Attach(site->GetControllingUnknown());
    ComPtr<IDocHostUIHandler> handler;
    EXPECT_EQ(unknown->QueryInterface(IID_IDocHostUIHandler, handler.ReceiveVoid()), S_OK);
    // The manager does not outlive the application object.
    m_app->CloseAllDocuments(TRUE);
    if (CWnd* main = m_app->m_pMainWnd) main->DestroyWindow();
    m_app.reset();
    EXPECT_EQ(dynamic_cast<CDocHostOccManager*>(AfxGetOccManager()), nullptr);
}

TEST_F(Startup, TheProjectFileTypeIsRegisteredWithTheShell) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".lcp").ReadString().value_or(""), "Leafcraft.Document");
    leaf::RegistryKey type = leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Leafcraft.Document");
    EXPECT_EQ(type.ReadString().value_or(""), "Leafcraft Project");
    std::string open = leaf::RegistryKey::Open(type.Handle(), "shell\\open\\command").ReadString().value_or("");
    // The open command quotes %1, so a project path with spaces arrives as one argument.
    EXPECT_NE(open.find("\"%1\""), std::string::npos) << open;
}

// An uninstaller takes the registration back where it names this program; one that
// names another copy of the program stays, in the registry and on the desktop.
TEST_F(Startup, UnregisteringTakesBackOnlyThisProgramsRegistration) {
    // XDG_DATA_HOME points at a fresh folder for the test, so the desktop entry and MIME package
    // land in data.Path().
    leaf::test::ScopedFolderVariable data("XDG_DATA_HOME");
    const std::string entryPath = data.Path() + "/applications/leafstudio.desktop";
    const std::string mimePath = data.Path() + "/mime/packages/leafcraft.xml";
    auto openCommand = [] {
        return leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Leafcraft.Document\\shell\\open\\command").ReadString();
    };
    ASSERT_TRUE(Start());
    ASSERT_TRUE(std::filesystem::exists(entryPath));
    const std::string ours = openCommand().value_or("");

    // Rewriting the open command and the desktop entry's Exec to another install makes the
    // registration someone else's; unregistering still returns true but leaves keys and files
    // alone.
    const std::string other = "\"/opt/other/leafstudio\" \"%1\"";
    ASSERT_TRUE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Leafcraft.Document\\shell\\open\\command")
                    .WriteString("", other));
    leaf::WriteFileAtomically(entryPath, "[Desktop Entry]\nExec=/opt/other/leafstudio %f\n");
    EXPECT_TRUE(CLeafcraftApp::UnregisterShellFileTypes());
    EXPECT_EQ(openCommand().value_or(""), other);
    EXPECT_TRUE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".lcp").IsOpen());
    EXPECT_TRUE(std::filesystem::exists(entryPath));
    EXPECT_TRUE(std::filesystem::exists(mimePath));

    // Once the command is restored and the desktop entry rewritten for this executable,
    // unregistering removes both registry keys and both files.
    ASSERT_TRUE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Leafcraft.Document\\shell\\open\\command")
                    .WriteString("", ours));
    std::filesystem::remove(entryPath);
    leaf::app::RegisterDesktopFileType(leaf::GetExecutablePath());
    EXPECT_TRUE(CLeafcraftApp::UnregisterShellFileTypes());
    EXPECT_FALSE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".lcp").IsOpen());
    EXPECT_FALSE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Leafcraft.Document").IsOpen());
    EXPECT_FALSE(std::filesystem::exists(entryPath));
    EXPECT_FALSE(std::filesystem::exists(mimePath));
}

// The start-up registers the project type with the desktop too: the MIME package and the
// desktop entry that opens it with this program, written only when they differ.
TEST_F(Startup, TheProjectTypeReachesTheDesktopAndAnUnchangedStartWritesNothing) {
    leaf::test::ScopedFolderVariable data("XDG_DATA_HOME");
    std::string entryPath = data.Path() + "/applications/leafstudio.desktop";
    std::string mimePath = data.Path() + "/mime/packages/leafcraft.xml";
    auto read = [](const std::string& path) {
        std::string contents;
        leaf::ReadFileBytes(path, contents);
        return contents;
    };
    // Returns 0 if stat fails; rewriting a file by replacing it gives it a new inode, so an
    // unchanged inode shows it was not rewritten.
    auto inode = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };

    ASSERT_TRUE(Start());
    std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::string entry = read(entryPath);
    // The Exec line must hold this program's path quoted for a desktop entry, followed by %f.
    EXPECT_NE(entry.find("\nExec=" + leaf::ui::QuoteDesktopExecArgument(program) + " %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-leafcraft-project;\n"), std::string::npos) << entry;
    std::string mime = read(mimePath);
    EXPECT_NE(mime.find("type=\"application/x-leafcraft-project\""), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.lcp\"/>"), std::string::npos) << mime;
    ino_t entryInode = inode(entryPath);
    ino_t mimeInode = inode(mimePath);

    // A second start of the same program finds both as they should be.
    m_app->CloseAllDocuments(TRUE);
    if (CWnd* main = m_app->m_pMainWnd) main->DestroyWindow();
    m_app = std::make_unique<CLeafcraftApp>();
    m_app->m_metaDataPath = leaf::test::WriteDefinitionFile(m_folder);
    ASSERT_TRUE(Start());
    EXPECT_EQ(inode(entryPath), entryInode);
    EXPECT_EQ(inode(mimePath), mimeInode);
}

TEST_F(Startup, TheFirstRunOpensWhatsNewOnce) {
    ASSERT_TRUE(Start());
    auto help = m_people.Asked("help");
    ASSERT_EQ(help.size(), 1u);
    // One help request is made, with context 0x200CE, and "What's New" is recorded as 1.
    EXPECT_EQ(help[0].context, 0x200CEu);
    EXPECT_EQ(m_app->GetProfileInt("Settings", "What's New", 0), 1u);
}

TEST_F(Startup, NoDefinitionFileEndsTheStart) {
    // With the definition file missing, Start fails and no main window is left.
    m_app->m_metaDataPath = (m_folder.Path() / "missing.dat").string();
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(Startup, AnOrphanCopyRestoredWithYesLoadsIntoAnUnnamedModifiedProject) {
    // The lock named by the entry is never created, so nothing holds it and the copy counts as an
    // orphan.
    std::string copy = LeaveOrphanCopy("0x0BADF00D", (m_temp.Path() / "gone.lock").string());
    m_people.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Start());
    EXPECT_EQ(RestoreQuestions(), 1);
    EXPECT_TRUE(m_app->RestoredAutoSave());
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->GetSourceCount(), 1);
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_TRUE(Document()->GetPathName().IsEmpty());
    // Restoring loads the copy, then deletes the copy file and removes its entry key.
    EXPECT_FALSE(fs::exists(copy));
    for (const std::string& key : AutoSaveKeys()) EXPECT_NE(key, "0x0BADF00D");
}

// A restored copy of a saved project comes back under the project's name (still without
// its file, so that saving asks where to).
TEST_F(Startup, ARestoredCopyComesBackUnderItsProjectsName) {
    LeaveOrphanCopy("0x0BADF00D");
    // Project names the saved project's file; on restore it provides the document title while the
    // path stays empty.
    leaf::RegistryKey::Create(HKEY_CURRENT_USER,
                              leaf::Profile(leaf::kCompanyKey, leaf::kProfileName).BaseKeyPath() + "\\Auto-save\\0x0BADF00D")
        .WriteString("Project", "/books/Lamplighter/The Lamplighter.lcp");
    m_people.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->RestoredAutoSave());
    EXPECT_TRUE(Document()->GetPathName().IsEmpty());
    // The base class title is the project's file name, while the program's GetTitle gives the book
    // title, which is empty in the copy.
    EXPECT_EQ(Document()->CDocument::GetTitle(), "The Lamplighter.lcp");
    EXPECT_EQ(Document()->GetTitle(), "");   // the book's title is the copy's
    const std::string caption = Frame()->GetWidget()->windowTitle().toStdString();
    EXPECT_NE(caption.find("The Lamplighter.lcp"), std::string::npos) << caption;
}

TEST_F(Startup, AnOrphanCopyRefusedWithNoIsDeletedWithItsKeyAndStaleLock) {
    // An empty lock file that nobody holds: refusing the restore deletes it together with the copy
    // and the entry key.
    std::string staleLock = m_temp.WriteFile("LCAS-0x0BADF00D.lock", "");
    std::string copy = LeaveOrphanCopy("0x0BADF00D", staleLock);
    m_people.AnswerMessageBox(IDNO);
    ASSERT_TRUE(Start());
    EXPECT_EQ(RestoreQuestions(), 1);
    EXPECT_FALSE(m_app->RestoredAutoSave());
    EXPECT_EQ(Document()->GetSourceCount(), 0);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(staleLock));
    for (const std::string& key : AutoSaveKeys()) EXPECT_NE(key, "0x0BADF00D");
}

// Runs that ended without their normal exit leave their lock files; the next start
// removes those whose process is gone and whose lock is free, and nothing else.
TEST_F(Startup, StaleLockFilesGoAtTheNextStartAndTheRestoreOfferStays) {
    // A child that exits at once and is reaped yields a process id whose process has ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string temp = m_temp.Path().string();
    const auto gone = static_cast<unsigned>(child);
    // Creates an empty lock file that nobody holds, at the path the program builds for that
    // instance id.
    auto lockFile = [&](unsigned instanceId) {
        std::string path = leaf::AutoSaveLock::LockFilePath(temp, instanceId);
        std::ofstream(path) << "";
        return path;
    };
    const std::string entryLock = lockFile(gone);
    // These ids keep the child's id in their lower 24 bits and differ only above them; both files
    // are expected to be removed.
    const std::string staleFirst = lockFile(gone + (1u << 24));
    const std::string staleSecond = lockFile(gone + (2u << 24));
    // Another running program's lock stays, whatever process id its name gives.
    leaf::AutoSaveLock held;
    // Same lower bits as the ended process, but held by this test, so the file must stay and stay
    // locked.
    ASSERT_TRUE(held.Acquire(leaf::AutoSaveLock::LockFilePath(temp, gone + (3u << 24))));
    // A running process's file stays while unlocked (it may be about to lock it).
    const std::string live = lockFile(static_cast<unsigned>(getppid()));
    // A short id, a non-hex id and a name without the LCAS prefix are all outside the pattern and
    // stay.
    const std::vector<std::string> others = {m_temp.WriteFile("LCAS-0x1234.lock", ""),
                                             m_temp.WriteFile("LCAS-0xZZZZZZZZ.lock", ""),
                                             m_temp.WriteFile("notes.lock", "")};
    std::string copy = LeaveOrphanCopy("0x0BADF00D", entryLock);
    m_people.AnswerMessageBox(IDNO);

    ASSERT_TRUE(Start());
    EXPECT_EQ(RestoreQuestions(), 1) << "the copy of the run that ended is still offered";
    EXPECT_FALSE(fs::exists(staleFirst));
    EXPECT_FALSE(fs::exists(staleSecond));
    EXPECT_TRUE(fs::exists(held.Path()));
    EXPECT_TRUE(leaf::AutoSaveLock::IsLockedByOther(held.Path()));
    EXPECT_TRUE(fs::exists(live));
    for (const std::string& other : others) EXPECT_TRUE(fs::exists(other)) << other;
    // The key is "Auto-save\0x" followed by hex digits; substr(12) skips those 12 characters, and
    // the digits are parsed in base 16 as the frame's instance id, from which its lock path is
    // rebuilt.
    const auto ownId = static_cast<unsigned>(std::stoul(Frame()->GetAutoSaveKey().str().substr(12), nullptr, 16));
    const std::string own = leaf::AutoSaveLock::LockFilePath(temp, ownId);
    EXPECT_TRUE(leaf::AutoSaveLock::IsLockedByOther(own)) << "the frame holds its own lock";
}

// A settings file that does not read is named with its line and kept aside, and the
// program starts with settings it can store; a damaged machine-wide file is named where
// the build control cannot be created, not taken for a missing registration.
TEST_F(Startup, DamagedRegistryFilesAreNamedWithTheirLine) {
    // Table of cases: a damaged user hive still starts and keeps the bad file aside; a damaged
    // machine hive stops the start with a message about the build control.
    struct Case {
        const char* hive;
        bool starts;
        const char* said;
    };
    const Case cases[] = {
        {"HKEY_CURRENT_USER", true, "It was kept as"},
        {"HKEY_LOCAL_MACHINE", false, "The registrations of the build control"},
    };
    const std::string folder = std::getenv("LEAF_REGISTRY");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.hive);
        const std::string path = folder + "/" + test.hive + ".reg";
        std::string text;
        ASSERT_TRUE(leaf::ReadFileBytes(path, text)) << path;
        const std::string damaged = text.substr(0, text.find("; end of registry hive")) + "typed by hand\n";
        const size_t line = static_cast<size_t>(std::count(damaged.begin(), damaged.end(), '\n'));
        ASSERT_TRUE(leaf::WriteFileAtomically(path, damaged));
        // Queues the OK that dismisses the damage message.
        m_people.AnswerMessageBox(IDOK);
        EXPECT_EQ(Start(), test.starts ? TRUE : FALSE);
        const auto asked = m_people.Asked("message");
        ASSERT_FALSE(asked.empty());
        std::string message;
        for (const auto& question : asked)
            if (question.text.find("is damaged") != std::string::npos) message = question.text;
        EXPECT_NE(message.find("\"" + path + "\" is damaged at line " + std::to_string(line)), std::string::npos)
            << message;
        EXPECT_NE(message.find(test.said), std::string::npos) << message;
        // For the user hive, the damaged text is kept byte for byte in ".damaged", profile writes
        // still read back, and the app is replaced so the next case starts fresh.
        if (test.starts) {
            std::string kept;
            EXPECT_TRUE(leaf::ReadFileBytes(path + ".damaged", kept));
            EXPECT_EQ(kept, damaged) << "the author's settings stay on disk";
            m_app->WriteProfileInt("Settings", "Stored", 7);
            EXPECT_EQ(m_app->GetProfileInt("Settings", "Stored", 0), 7u);
            m_app->CloseAllDocuments(TRUE);
            if (CWnd* main = m_app->m_pMainWnd) main->DestroyWindow();
            m_app = std::make_unique<CLeafcraftApp>();
            m_app->m_metaDataPath = leaf::test::WriteDefinitionFile(m_folder);
        }
    }
}

TEST_F(Startup, ACopyOfARunningInstanceIsNotOffered) {
    leaf::AutoSaveLock running;
    // A lock held by this process marks the copy's run as still alive, so start-up neither offers
    // it nor deletes it.
    ASSERT_TRUE(running.Acquire((m_temp.Path() / "running.lock").string()));
    std::string copy = LeaveOrphanCopy("0x00001234", running.Path());
    ASSERT_TRUE(Start());
    EXPECT_EQ(RestoreQuestions(), 0);
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(Startup, AnEntryWhoseCopyIsGoneIsRemovedSilently) {
    std::string copy = LeaveOrphanCopy("0x00000001");
    fs::remove(copy);
    CString path, key;
    // Start is not called, so the registry key and app name are set by hand to make
    // FindOrphanAutoSave look in the same profile; it finds no copy and removes the entry.
    m_app->SetRegistryKey(leaf::kCompanyKey);
    m_app->SetAppName(leaf::kProfileName);
    EXPECT_FALSE(m_app->FindOrphanAutoSave(path, key));
    EXPECT_TRUE(AutoSaveKeys().empty());
}

TEST_F(Startup, RestoringWinsOverAFileOnTheCommandLine) {
    std::string other = WriteSource("other.htm");
    std::string project = (m_folder.Path() / "named.lcp").string();
    {
        CLeafcraftDoc named;
        named.AddSourceFile(other.c_str(), 0);
        named.AddSourceFile(WriteSource("more.htm").c_str(), 1);
        ASSERT_TRUE(named.SerializeToPath(project.c_str(), FALSE));
    }
    LeaveOrphanCopy("0x0BADF00D");
    m_people.AnswerMessageBox(IDYES);
    // The restore offer comes before the named file: the document has the copy's single source and
    // no path.
    ASSERT_TRUE(Start({project}));
    EXPECT_EQ(Document()->GetSourceCount(), 1);   // the copy's, not the named file's two
    EXPECT_TRUE(Document()->GetPathName().IsEmpty());
}

TEST_F(Startup, AProjectNamedOnTheCommandLineOpens) {
    std::string project = (m_folder.Path() / "named.lcp").string();
    {
        CLeafcraftDoc named;
        named.AddSourceFile(WriteSource("one.htm").c_str(), 0);
        named.UpdateSourceFolder();
        ASSERT_TRUE(named.SerializeToPath(project.c_str(), FALSE));
    }
    ASSERT_TRUE(Start({project}));
    EXPECT_EQ(Document()->GetSourceCount(), 1);
    // A project named on the command line opens with its one source and is not modified.
    EXPECT_FALSE(Document()->IsModified());
}

// Checks the radio button with the given control id and clicks OK; an ASSERT failing here returns
// only from this helper.
void Choose(QDialog& dialog, int radio) {
    auto* option = qobject_cast<QAbstractButton*>(leaf::ui::FindControl(&dialog, radio));
    ASSERT_NE(option, nullptr) << radio;
    option->setChecked(true);
    auto* ok = qobject_cast<QAbstractButton*>(leaf::ui::FindControl(&dialog, IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
}

// Lists the flags of each dialog asked, which carry the dialog's template id, in order.
std::vector<UINT> DialogTemplates(const leaf::ui::ScriptedPeople& people) {
    std::vector<UINT> templates;
    for (const auto& question : people.Asked("dialog")) templates.push_back(question.flags);
    return templates;
}

TEST_F(Startup, QuickStartImportLeadsToTheImportDialog) {
    leaf::AppProfile().WriteProfileInt("Options", "Show Startup Dialog", 1);
    // Answers are used in order: option 1001 on the first dialog, then the next dialog is
    // rejected.
    m_people.AnswerDialog([](QDialog& dialog) { Choose(dialog, 1001); });
    m_people.AnswerDialog([](QDialog& dialog) { dialog.reject(); });
    ASSERT_TRUE(Start());
    EXPECT_EQ(DialogTemplates(m_people), (std::vector<UINT>{201, 203}));
}

TEST_F(Startup, QuickStartIsNotShownWhenAFileWasOpenedOrItIsSwitchedOff) {
    std::string project = (m_folder.Path() / "named.lcp").string();
    {
        CLeafcraftDoc named;
        ASSERT_TRUE(named.SerializeToPath(project.c_str(), FALSE));
    }
    leaf::AppProfile().WriteProfileInt("Options", "Show Startup Dialog", 1);
    // Opening a file at start suppresses the startup dialog, and with the setting at 0
    // ShowStartupDialog shows nothing either.
    ASSERT_TRUE(Start({project}));
    EXPECT_TRUE(m_people.Asked("dialog").empty());
    leaf::AppProfile().WriteProfileInt("Options", "Show Startup Dialog", 0);
    m_app->ShowStartupDialog();
    EXPECT_TRUE(m_people.Asked("dialog").empty());
}

TEST_F(Startup, NewProjectWithImportGoesOnToTheImportDialog) {
    ASSERT_TRUE(Start());
    m_people.AnswerDialog([](QDialog& dialog) { Choose(dialog, 1001); });
    m_people.AnswerDialog([](QDialog& dialog) { dialog.reject(); });
    // New shows dialog 202; option 1001 leads on to 203, while 1000 ends there, and the zero
    // unanswered count shows that every queued answer was used.
    m_app->OnFileNew();
    EXPECT_EQ(DialogTemplates(m_people), (std::vector<UINT>{202, 203}));
    // A blank project asks nothing more.
    m_people.AnswerDialog([](QDialog& dialog) { Choose(dialog, 1000); });
    m_app->OnFileNew();
    EXPECT_EQ(DialogTemplates(m_people), (std::vector<UINT>{202, 203, 202}));
    EXPECT_EQ(m_people.UnansweredCount(), 0);
}

class FewColoursApp : public CLeafcraftApp {
protected:
    // Forces the colour check to fail, whatever the display.
    BOOL CheckDisplayColours() override { return FALSE; }
};

TEST_F(Startup, APaletteDisplayIsWarnedAboutOnceAndStartUpGoesOn) {
    std::string definitions = m_app->m_metaDataPath.str();
    m_app.reset();
    m_app = std::make_unique<FewColoursApp>();
    m_app->m_metaDataPath = definitions.c_str();
    ASSERT_TRUE(Start());
    int warnings = 0;
    for (const auto& question : m_people.Asked("message"))
        if (question.text.find("more than 256 colors") != std::string::npos) ++warnings;
    // The warning comes once and start-up still builds the frame.
    EXPECT_EQ(warnings, 1);
    EXPECT_NE(Frame(), nullptr);
}

TEST_F(Startup, ARecentFileThatFailsButExistsStaysAtTheTop) {
    ASSERT_TRUE(Start());
    ASSERT_NE(m_app->m_pRecentFileList, nullptr);
    std::string broken = m_folder.WriteFile("broken.lcp", "not a project");
    std::string gone = (m_folder.Path() / "gone.lcp").string();
    // The entry added last goes to the top, so broken is entry 0 and gone is entry 1.
    m_app->AddToRecentFileList(gone.c_str());
    m_app->AddToRecentFileList(broken.c_str());
    // broken is entry 0, gone entry 1.
    m_app->OnCmdMsg(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, nullptr);
    EXPECT_EQ(m_app->m_pRecentFileList->GetSize() > 0 ? (*m_app->m_pRecentFileList)[0] : CString(), broken.c_str());
    EXPECT_TRUE((*m_app->m_pRecentFileList)[1].IsEmpty());
    m_app->OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr);
    EXPECT_EQ((*m_app->m_pRecentFileList)[0], broken.c_str());
}

TEST_F(Startup, LaunchReaderStartsTheReadingProgramWhenItIsInstalled) {
    std::string reader = m_folder.WriteFile("reader/MSReader.exe", "");
    // The reader is looked for under the InstallDir value written here, so the launch starts the
    // executable in that folder.
    leaf::RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Microsoft\\EBook")
        .WriteString("InstallDir", (m_folder.Path() / "reader").string());
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->IsReaderFound());
    Frame()->SendMessage(WM_COMMAND, CMainFrame::ID_FILE_LAUNCH_READER, 0);
    auto starts = m_people.Asked("process");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].text, reader);
}

TEST_F(Startup, WithoutAReadingProgramLaunchIsDisabled) {
    ASSERT_TRUE(Start());
    // With no InstallDir value the reader is not found, and the launch command is disabled.
    EXPECT_FALSE(Frame()->IsReaderFound());
    CCmdUI update;
    update.m_nID = CMainFrame::ID_FILE_LAUNCH_READER;
    update.DoUpdate(Frame(), TRUE);
    EXPECT_FALSE(update.m_enabled);
}

}  // namespace
