// The Word stand-in through automation, as its clients drive it: registration, opening
// documents, bookmarks, built-in properties, closing and quitting, and SaveAs through the
// office suite.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "common/ContentType.h"
#include "outside/word/DocxPackage.h"
#include "outside/word/WordServer.h"
#include "platform/base/File.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchDriver.h"
#include "platform/registry/RegistryKey.h"
#include "tests/outside/word/DocxFixture.h"
#include "tests/outside/word/WordServerTestSupport.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using leaf::DispatchDriver;
using leaf::Variant;

namespace {

// Resolves the ProgID through the registry and creates the server; when either step fails, `word`
// stays empty and the returned driver tests false, which the registration tests rely on.
DispatchDriver CreateWord() {
    CLSID clsid{};
    leaf::ComPtr<IDispatch> word;
    if (SUCCEEDED(CLSIDFromProgID("Word.Application", &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, word.ReceiveVoid());
    return DispatchDriver(word);
}

// Reads a property that holds an object, such as an application's Documents collection, and wraps
// it so it can be driven in turn.
DispatchDriver Child(const DispatchDriver& parent, DISPID member) {
    return DispatchDriver(parent.GetProperty(member).ToDispatch());
}

class WordServerTest : public testing::Test {
protected:
    void SetUp() override {
        // ScopedRegistryRoot gives each test an empty registry, so before RegisterWordServer runs
        // the ProgID cannot resolve and CreateWord returns a driver that tests false.
        ASSERT_FALSE(CreateWord()) << "nothing is registered in a fresh registry";
        // "/bin/true" is a suite path that exists and does nothing, which is enough for
        // registration to return S_OK; no conversion can succeed with it.
        ASSERT_EQ(leaf::test::RegisterWordServer("/bin/true"), S_OK);
        word = CreateWord();
        ASSERT_TRUE(word);
        documents = Child(word, wordstub::dispid::ApplicationDocuments);
        // Each paragraph lists the bookmarks placed in it; four names are given, but the bookmark
        // test expects a count of 3, with "_GoBack" the one left out.
        fixture.paragraphs = {{"Intro text", {"Intro"}}, {"More", {"beta", "Alpha"}}, {"End", {"_GoBack"}}};
        fixture.title = "A Title";
        fixture.author = "Ann Author";
        fixture.created = "2024-03-01T00:00:00";
        // Every test that opens "book.docx" depends on this fixture having been written first.
        ASSERT_TRUE(fixture.Write(folder / "book.docx"));
    }

    DispatchDriver Open(const std::string& path) {
        return DispatchDriver(documents.Invoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, path).ToDispatch());
    }

    // Members are built in declaration order and destroyed in reverse, so the registry root
    // outlives the folder, the fixture and both drivers, and the COM objects are released while
    // their registration still exists.
    leaf::test::ScopedRegistryRoot registry;  // fresh for each test: the server is registered in SetUp
    leaf::test::TempFolder folder;
    leaf::test::DocxFixture fixture;
    DispatchDriver word;
    DispatchDriver documents;
};

}  // namespace

TEST_F(WordServerTest, RegistersTheVersionThatClientsCheck) {
    leaf::RegistryKey curVer = leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Word.Application\\CurVer");
    ASSERT_TRUE(curVer.IsOpen());
    // CurVer names the versioned ProgID, and the application's Version property must agree with
    // it.
    EXPECT_EQ(curVer.ReadString().value_or(""), "Word.Application.12");
    EXPECT_EQ(word.GetProperty(wordstub::dispid::ApplicationVersion).ToUtf8(), "12.0");
}

TEST(WordServerRegistrationTest, WithoutTheOfficeSuiteNothingIsRegistered) {
    leaf::test::ScopedRegistryRoot registry;
    ASSERT_EQ(leaf::test::RegisterWordServer("/bin/true"), S_OK);
    ASSERT_TRUE(CreateWord());
    // Registering again where the suite is gone removes the earlier registration.
    EXPECT_EQ(leaf::test::RegisterWordServer(""), S_FALSE);
    EXPECT_FALSE(CreateWord());
    EXPECT_FALSE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Word.Application").IsOpen());
    // A path that names no file is treated the same as an empty one.
    EXPECT_EQ(leaf::test::RegisterWordServer("/no/such/soffice"), S_FALSE);
    EXPECT_FALSE(CreateWord());
}

TEST(WordServerRegistrationTest, WordFileTypesAreRegisteredWithTheServer) {
    leaf::test::ScopedRegistryRoot registry;
    ASSERT_EQ(leaf::test::RegisterWordServer("/bin/true"), S_OK);
    // A file's media type and its type name come from what the registration wrote.
    EXPECT_EQ(GetContentType("/book/Chapter.DOC"), "application/msword");
    EXPECT_EQ(GetContentType("/book/chapter.docx"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    for (const char* extension : {".doc", ".docx"}) {
        std::string documentClass =
            leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, extension).ReadString("").value_or(std::string());
        ASSERT_FALSE(documentClass.empty()) << extension;
        EXPECT_EQ(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, documentClass).ReadString(""), "Word Document");
    }

    // Going away, the server takes its file types along, but not one another program
    // has taken over since.
    ASSERT_TRUE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".docx").WriteString("", "Other.Writer.Document"));
    EXPECT_EQ(leaf::test::RegisterWordServer(""), S_FALSE);
    EXPECT_EQ(GetContentType("/book/chapter.doc"), "");
    EXPECT_FALSE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".doc").IsOpen());
    EXPECT_FALSE(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, "Word.Document.8").IsOpen());
    EXPECT_EQ(leaf::RegistryKey::Open(HKEY_CLASSES_ROOT, ".docx").ReadString(""), "Other.Writer.Document");
}

TEST_F(WordServerTest, OpensDocumentsAndListsBookmarksByName) {
    DispatchDriver document = Open(folder / "book.docx");
    ASSERT_TRUE(document);
    // Opening a file adds exactly one entry to the Documents collection.
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 1);

    DispatchDriver bookmarks = Child(document, wordstub::dispid::DocumentBookmarks);
    // The fixture holds four bookmarks, but "_GoBack" is not counted.
    ASSERT_EQ(bookmarks.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 3) << "hidden ones are left out";
    std::vector<std::pair<std::string, LONG>> listed;
    for (LONG i = 1; i <= 3; ++i) {
        // Item takes a 1-based index, passed here by reference as a VT_BYREF|VT_VARIANT pointing
        // at `index`, so the server must look through the reference to reach the number.
        Variant index(i);
        Variant reference;
        reference.vt = VT_BYREF | VT_VARIANT;
        reference.pvarVal = &index;
        DispatchDriver bookmark(
            bookmarks.InvokeHelper(wordstub::dispid::CollectionItem, DISPATCH_METHOD, {reference}).ToDispatch());
        listed.emplace_back(bookmark.GetProperty(wordstub::dispid::BookmarkName).ToUtf8(),
                            bookmark.GetProperty(wordstub::dispid::BookmarkStart).ToLong());
    }
    // Numbered by name; each keeps the position where it starts.
    std::vector<std::pair<std::string, LONG>> expected = {{"Alpha", 11}, {"beta", 11}, {"Intro", 0}};
    EXPECT_EQ(listed, expected);

    // With only three bookmarks, index 4 is out of range and comes back as an exception carrying
    // the Word bad-index code.
    leaf::DispatchResult outside = bookmarks.TryInvoke(wordstub::dispid::CollectionItem, DISPATCH_METHOD, {Variant(LONG{4})});
    EXPECT_EQ(outside.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(outside.exceptionCode, wordstub::kWordErrorBadIndex);
}

TEST_F(WordServerTest, BuiltInPropertiesHaveTheirTypes) {
    // The creation date is turned into a VT_DATE; setting UTC here, before the document is opened,
    // keeps a local offset from adding a fraction to the whole-day value checked below.
    setenv("TZ", "UTC", 1);
    tzset();
    DispatchDriver document = Open(folder / "book.docx");
    DispatchDriver properties = Child(document, wordstub::dispid::DocumentBuiltInProperties);
    auto value = [&](const char* name) {
        DispatchDriver property(
            properties.Invoke(wordstub::dispid::CollectionItem, DISPATCH_PROPERTYGET, name).ToDispatch());
        // TryInvoke hands back the HRESULT and exception details instead of failing the call, so
        // properties that have no value can be checked.
        return property.TryInvoke(wordstub::dispid::PropertyValue, DISPATCH_PROPERTYGET, {});
    };
    EXPECT_EQ(value("Title").value.ToUtf8(), "A Title");
    // "author" in lower case still finds the Author property, so names are matched regardless of
    // case.
    EXPECT_EQ(value("author").value.ToUtf8(), "Ann Author");
    EXPECT_EQ(value("Subject").value.ToUtf8(), "") << "a text property the document does not set is empty";
    leaf::DispatchResult created = value("Creation Date");
    ASSERT_EQ(created.value.vt, VT_DATE);
    // The fixture's creation time is midnight, so the date is a whole number of days.
    EXPECT_DOUBLE_EQ(created.value.date, 45352.0);
    EXPECT_EQ(value("Last Print Date").hr, DISP_E_EXCEPTION) << "an unset date has no value";

    leaf::DispatchResult unknown =
        properties.TryInvoke(wordstub::dispid::CollectionItem, DISPATCH_PROPERTYGET, {Variant("Colour")});
    EXPECT_EQ(unknown.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(unknown.exceptionCode, E_INVALIDARG);
}

TEST_F(WordServerTest, MissingFilesFailAndCloseAndQuitEndTheSession) {
    // A failed Open raises the Word file-not-found code and leaves the collection empty.
    leaf::DispatchResult missing =
        documents.TryInvoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, {Variant(folder / "none.doc")});
    EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(missing.exceptionCode, wordstub::kWordErrorFileNotFound);
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 0);

    DispatchDriver first = Open(folder / "book.docx");
    // Add makes a blank document, so two are open before one is closed.
    DispatchDriver blank(documents.Invoke(wordstub::dispid::DocumentsAdd, DISPATCH_METHOD).ToDispatch());
    ASSERT_TRUE(blank);
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 2);
    first.Invoke(wordstub::dispid::DocumentActivate, DISPATCH_METHOD);
    // Closing one document shrinks the collection to one, and the closed document's driver then
    // fails every call.
    first.Invoke(wordstub::dispid::DocumentClose, DISPATCH_METHOD, LONG{0});
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 1);
    EXPECT_EQ(first.TryInvoke(wordstub::dispid::DocumentBookmarks, DISPATCH_PROPERTYGET, {}).hr, DISP_E_EXCEPTION)
        << "a closed document answers nothing";
    // Close on the collection closes all the remaining documents at once.
    documents.Invoke(wordstub::dispid::DocumentsClose, DISPATCH_METHOD, LONG{0});
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 0);

    word.Invoke(wordstub::dispid::ApplicationQuit, DISPATCH_METHOD, LONG{0});
    // After Quit, even the collection obtained earlier answers only with an exception.
    EXPECT_EQ(documents.TryInvoke(wordstub::dispid::CollectionCount, DISPATCH_PROPERTYGET, {}).hr, DISP_E_EXCEPTION);
}

TEST_F(WordServerTest, AFifoIsNoDocumentAndIsNeverWaitedOn) {
    const std::string fifo = folder / "pipe.doc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The watchdog reports through Fired() if the FIFO was opened, which would mean Open could
    // have blocked on it.
    leaf::test::FifoWatchdog watchdog(fifo);
    leaf::DispatchResult opened =
        documents.TryInvoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, {Variant(folder / "PIPE.doc")});
    EXPECT_EQ(opened.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(opened.exceptionCode, wordstub::kWordErrorCommandFailed);
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 0);
    EXPECT_FALSE(watchdog.Fired()) << "the FIFO was opened";
}

TEST_F(WordServerTest, SaveAsFailsCleanlyWhenTheSuiteDoesNotConvert) {
    // "/bin/true" ends at once without writing anything.
    DispatchDriver document = Open(folder / "book.docx");
    leaf::DispatchResult saved = document.TryInvoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD,
                                                    {Variant(folder / "out.htm"), Variant(LONG{8})});
    EXPECT_EQ(saved.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(saved.exceptionCode, wordstub::kWordErrorCommandFailed);
    EXPECT_FALSE(fs::exists(folder / "out.htm"));
    leaf::DispatchResult format = document.TryInvoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD,
                                                     {Variant(folder / "out.xyz"), Variant(LONG{99})});
    EXPECT_EQ(format.exceptionCode, wordstub::kWordErrorCommandFailed);
}

// A file that is no Word document, random bytes or a small package whose parts inflate
// beyond the bound, is refused when it is opened, by name and with the cause; and a page
// that the suite converts beyond the bound is refused before it is read.
TEST_F(WordServerTest, WhatIsNoWordDocumentOrInflatesBeyondTheBoundIsRefused) {
    std::string noise;
    // A fixed byte pattern 64 KiB long that is not a zip package, so the same bytes are refused on
    // every run.
    for (int i = 0; i < 65536; ++i)
        noise += static_cast<char>((static_cast<unsigned>(i) * 40503u + 7u) >> 3);
    const std::string random = folder.WriteFile("random.docx", noise);
    leaf::test::DocxFixture bomb;
    bomb.paragraphs = {{"Small", {}}};
    // One byte above the largest part size allowed, so the package is small on disk but its part
    // inflates past the bound.
    bomb.inflatingDescription = static_cast<std::size_t>(wordstub::kLargestPackagePart) + 1;
    ASSERT_TRUE(bomb.Write(folder / "bomb.docx"));
    const std::pair<std::string, std::string> refused[] = {
        {random, "it is not a Word document"},
        {folder / "bomb.docx", "inflates to more than 128 MB"},
    };
    for (const auto& [path, cause] : refused) {
        leaf::DispatchResult opened = documents.TryInvoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, {Variant(path)});
        EXPECT_EQ(opened.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(opened.exceptionCode, wordstub::kWordErrorCommandFailed);
        EXPECT_NE(std::string::npos, opened.description.find(cause)) << opened.description;
        // The description names the refused file in parentheses, as well as the cause.
        EXPECT_NE(std::string::npos, opened.description.find("(" + path + ")")) << opened.description;
    }
    EXPECT_EQ(documents.GetProperty(wordstub::dispid::CollectionCount).ToLong(), 0);

    // A suite whose page is larger than the bound (a sparse file: nothing is written).
    const std::string office = folder.WriteFile(
        "office", "#!/bin/sh\nfor last; do :; done\nwhile [ \"$1\" != --outdir ]; do shift; done\n"
                  "name=$(basename \"$last\"); truncate -s 200M \"$2/${name%.*}.html\"\n");
    // owner_all includes the execute bit, so the script can be run as the suite.
    fs::permissions(office, fs::perms::owner_all);
    // Registering again replaces the suite path, and a new application is created below so that
    // the script does the converting.
    ASSERT_EQ(leaf::test::RegisterWordServer(office), S_OK);
    DispatchDriver suite = CreateWord();
    DispatchDriver its(suite.GetProperty(wordstub::dispid::ApplicationDocuments).ToDispatch());
    DispatchDriver document(its.Invoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, folder / "book.docx").ToDispatch());
    fs::create_directory(folder.Path() / "out");
    leaf::DispatchResult saved = document.TryInvoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD,
                                                    {Variant(folder / "out/page.htm"), Variant(LONG{8})});
    EXPECT_EQ(saved.exceptionCode, wordstub::kWordErrorCommandFailed);
    EXPECT_NE(std::string::npos, saved.description.find("larger than 128 MB")) << saved.description;
    // The oversized page is refused before it is read, and nothing is left at the target.
    EXPECT_FALSE(fs::exists(folder / "out/page.htm"));
}

namespace {

// True once the process has ended (a zombie that nobody reaps counts as ended).
bool HasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // With no stat file the process has already been reaped.
    if (!std::getline(stat, line))
        return true;
    // The command name in parentheses may itself contain ')' or spaces, so the state is found
    // after the last ')'; "Z" marks a zombie.
    const std::size_t state = line.rfind(')');
    return state == std::string::npos || line.compare(state, 3, ") Z") == 0;
}

// Waits (at most a minute) until the condition holds; whether it did.
bool Eventually(const std::function<bool()>& condition) {
    // 1200 tries 50 ms apart is one minute; the check after the loop gives the condition one last
    // chance.
    for (int tries = 0; tries < 1200; ++tries) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The folders below `folder` whose names start with `prefix`.
std::vector<fs::path> FoldersNamed(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

}  // namespace

// A build killed while the office suite converts for it takes the suite along (the suite
// runs its main process as a child of its own, as the stand-in here does), and what it and
// the suite left in the temporary folders goes with the next conversion.
TEST(WordServerKillTest, AKilledBuildTakesTheOfficeSuiteAlongAndLeavesNothingForGood) {
    leaf::test::ScopedRegistryRoot registry;
    // Declared before `folder`, so the test's own folder is made inside this temporary root; the
    // sweep check below accepts that folder and nothing else.
    leaf::test::ScopedTempRoot temp;  // where the office suite's profile folders go
    leaf::test::TempFolder folder;
    const std::string pids = folder / "office.pids";
    const std::string pipe = folder / "office.pipe";
    // Like the office program, it makes its pipe in /tmp, named after its profile folder.
    const std::string office = folder.WriteFile(
        "office", "#!/bin/sh\n"
                  ": > \"${TMPDIR:-$TMP}/office-scratch.tmp\"\n"
                  "python3 -c 'import sys, os, socket, hashlib\n"
                  "url = [a for a in sys.argv[1:] if a.startswith(\"-env:UserInstallation=\")][0].split(\"=\", 1)[1]\n"
                  "digest = \"\".join(\"%x\" % b for b in hashlib.md5(url.encode(\"utf-16-le\")).digest())\n"
                  "path = \"/tmp/OSL_PIPE_%d_SingleOfficeIPC_%s\" % (os.geteuid(), digest)\n"
                  "socket.socket(socket.AF_UNIX).bind(path)\n"
                  "print(path)' \"$@\" > '" + pipe + "'\n"
                  "sleep 600 &\n"
                  "echo \"$$ $!\" > '" + pids + ".new' && mv '" + pids + ".new' '" + pids + "'\n"
                  "wait\n");
    fs::permissions(office, fs::perms::owner_all);
    ASSERT_EQ(leaf::test::RegisterWordServer(office), S_OK);
    leaf::test::DocxFixture fixture;
    fixture.paragraphs = {{"Text", {}}};
    ASSERT_TRUE(fixture.Write(folder / "book.docx"));
    fs::create_directory(folder.Path() / "out");

    auto saveAsHtml = [&] {
        DispatchDriver word = CreateWord();
        DispatchDriver documents = Child(word, wordstub::dispid::ApplicationDocuments);
        DispatchDriver document(
            documents.Invoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, folder / "book.docx").ToDispatch());
        return document.TryInvoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD,
                                  {Variant(folder / "out/page.htm"), Variant(LONG{8})});
    };
    // The build runs in a forked child so that it can be killed partway through the conversion.
    const pid_t build = fork();
    ASSERT_GE(build, 0);
    if (build == 0) {
        saveAsHtml();
        // _exit ends the child without running the test framework's exit handlers, which belong to
        // the parent.
        _exit(0);
    }
    // The pids file shows that the suite has started; only then is the build killed and reaped.
    const bool started = Eventually([&] { return fs::exists(pids); });
    ::kill(build, SIGKILL);
    ::waitpid(build, nullptr, 0);
    ASSERT_TRUE(started) << "the office program did not start";
    pid_t program = 0, child = 0;
    std::ifstream(pids) >> program >> child;
    ASSERT_GT(program, 0);
    ASSERT_GT(child, 0);
    // Up to a minute is allowed for the suite and its child to end once the build is gone.
    EXPECT_TRUE(Eventually([&] { return HasEnded(program) && HasEnded(child); }))
        << "the office program outlived the build";
    ::kill(program, SIGKILL);
    ::kill(child, SIGKILL);

    // The office program's pipe is left in /tmp, as a killed office program leaves it.
    std::string pipePath;
    std::ifstream(pipe) >> pipePath;
    ASSERT_FALSE(pipePath.empty());
    EXPECT_TRUE(fs::is_socket(pipePath)) << pipePath;
    // The killed build's profile folder and page scratch folder are marked as its own, and
    // the next conversion ("/bin/true" converts nothing) removes them, and the pipe.
    ASSERT_EQ(FoldersNamed(temp.Path(), "wordstub.").size(), 1u);
    ASSERT_EQ(FoldersNamed(folder.Path() / "out", ".wordstub.").size(), 1u);
    // "/bin/true" converts nothing, so the next SaveAs fails, but before failing it must sweep the
    // dead build's profile, scratch folder and pipe.
    ASSERT_EQ(leaf::test::RegisterWordServer("/bin/true"), S_OK);
    EXPECT_EQ(saveAsHtml().hr, DISP_E_EXCEPTION);
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path(), folder.Path()) << "left in the temporary folder";
    EXPECT_EQ(FoldersNamed(folder.Path() / "out", ".wordstub."), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(fs::symlink_status(pipePath))) << pipePath << " left behind";
    // Removes the pipe even when the sweep failed, so /tmp is not left with it.
    fs::remove(pipePath);
}

TEST(WordServerOfficeTest, SaveAsHtmlWritesThePageAndItsPictureFolder) {
    leaf::test::ScopedRegistryRoot registry;
    std::string office = leaf::test::InstalledOfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "the office suite is not installed";
    ASSERT_EQ(leaf::test::RegisterWordServer(office), S_OK);
    leaf::test::TempFolder folder;
    leaf::test::DocxFixture fixture;
    fixture.paragraphs = {{"Picture page", {"Top"}}};
    fixture.withPicture = true;
    // A package is written under the ".doc" extension, and it must still open.
    ASSERT_TRUE(fixture.Write(folder / "pictures.doc"));  // a package under the older extension

    DispatchDriver word = CreateWord();
    DispatchDriver documents = Child(word, wordstub::dispid::ApplicationDocuments);
    DispatchDriver document(
        documents.Invoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, folder / "pictures.doc").ToDispatch());
    // The page's picture folder is named after its stem, here "$doc0001_files".
    std::string target = folder / "$doc0001.htm";
    document.Invoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD, target, LONG{8});

    std::string html;
    ASSERT_TRUE(leaf::ReadFileBytes(target, html));
    EXPECT_NE(html.find("Picture"), std::string::npos);
    ASSERT_TRUE(fs::is_directory(folder / "$doc0001_files"));
    int pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "$doc0001_files")) {
        ++pictures;
        // Every file in the picture folder must be linked from the page by a path relative to it.
        EXPECT_NE(html.find("$doc0001_files/" + entry.path().filename().string()), std::string::npos)
            << "the page links to its picture in the companion folder";
    }
    EXPECT_GE(pictures, 1);
    EXPECT_TRUE(fs::exists(folder / "pictures.doc")) << "the source is left as it was";
    // Quitting ends the session the test began.
    word.Invoke(wordstub::dispid::ApplicationQuit, DISPATCH_METHOD);
}

TEST(WordServerOfficeTest, SaveAsHtmlLinksFromWhereThePageIsWritten) {
    leaf::test::ScopedRegistryRoot registry;
    std::string office = leaf::test::InstalledOfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "the office suite is not installed";
    ASSERT_EQ(leaf::test::RegisterWordServer(office), S_OK);
    // The page goes three folders deep, far from the document and from the temporary folder.
    leaf::test::TempFolder folder;
    leaf::test::DocxFixture fixture;
    fixture.paragraphs = {{"Linking page", {}}};
    fixture.hyperlinks = {"other.htm"};
    fixture.linkedPicture = "pics/red.png";
    fs::create_directories(folder.Path() / "docs");
    ASSERT_TRUE(fixture.Write(folder / "docs/links.docx"));
    std::string other = folder.WriteFile("docs/other.htm", "<p>other</p>");
    std::string picture = folder.WriteFile("docs/pics/red.png", leaf::test::OnePixelPng());
    fs::create_directories(folder.Path() / "a/b/c");

    DispatchDriver word = CreateWord();
    DispatchDriver documents = Child(word, wordstub::dispid::ApplicationDocuments);
    DispatchDriver document(
        documents.Invoke(wordstub::dispid::DocumentsOpen, DISPATCH_METHOD, folder / "docs/links.docx").ToDispatch());
    std::string target = folder / "a/b/c/page.htm";
    document.Invoke(wordstub::dispid::DocumentSaveAs, DISPATCH_METHOD, target, LONG{8});
    word.Invoke(wordstub::dispid::ApplicationQuit, DISPATCH_METHOD);

    std::string html;
    ASSERT_TRUE(leaf::ReadFileBytes(target, html));
    std::vector<fs::path> named;
    for (const char* attribute : {"href=\"", "src=\""}) {
        // Each href and src value is taken up to its closing quote; starting each search one past
        // the last hit finds every occurrence.
        for (std::size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1)) {
            std::size_t start = at + std::string(attribute).size();
            std::string link = html.substr(start, html.find('"', start) - start);
            // Values with a colon carry a scheme and are skipped; the rest are resolved against
            // the page's folder, and weakly_canonical is used because a target may not exist.
            if (link.find(':') == std::string::npos)
                named.push_back(fs::weakly_canonical(folder.Path() / "a/b/c" / link));
        }
    }
    // The linked page and the linked picture must be reached from where the page was written, not
    // from where the document was.
    EXPECT_TRUE(std::find(named.begin(), named.end(), fs::canonical(other)) != named.end()) << html;
    EXPECT_TRUE(std::find(named.begin(), named.end(), fs::canonical(picture)) != named.end()) << html;
    // No ".wordstub" working folder may remain beside the page once the conversion is over.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path() / "a/b/c"))
        EXPECT_EQ(entry.path().filename().string().rfind(".wordstub", 0), std::string::npos)
            << "the conversion's own folder is gone";
}
