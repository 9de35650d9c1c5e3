// The user's own temporary folder and the files made in it: private modes, no name
// planted by someone else followed or replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Environment.h"
#include "platform/base/File.h"
#include "platform/base/PrivateFiles.h"
#include "tests/support/PlantedName.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using leaf::test::Planted;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Which folder is the temporary one for the variables set (an empty value counts as not
// set); "<F>" in a value or the expected folder stands for the test's own folder.
TEST(TempFolder, TheUsersOwnFolderUnlessOneIsNamed) {
    const struct {
        const char* name;
        const char* tmp;
        const char* temp;
        const char* tmpDir;
        const char* cacheHome;
        const char* runtime;
        const char* home;
        const char* expected;
    } cases[] = {
        {"TMP first", "<F>/first/", "<F>/second", "<F>/third", "<F>/cache", "", "<F>", "<F>/first"},
        {"TEMP before TMPDIR", "", "<F>/second", "<F>/third", "<F>/cache", "", "<F>", "<F>/second"},
        {"TMPDIR honoured", "", "", "<F>/third//", "<F>/cache", "", "<F>", "<F>/third"},
        {"the cache folder", "", "", "", "<F>/cache", "<F>/run", "<F>", "<F>/cache/leafcraft/tmp"},
        {"~/.cache without XDG_CACHE_HOME", "", "", "", "", "", "<F>/home", "<F>/home/.cache/leafcraft/tmp"},
        {"a relative XDG_CACHE_HOME is ignored", "", "", "", "cache", "", "<F>/home", "<F>/home/.cache/leafcraft/tmp"},
        {"the runtime folder when the cache is no folder", "", "", "", "<F>/file", "<F>/run", "<F>", "<F>/run/leafcraft"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        leaf::test::TempFolder folder;
        folder.WriteFile("file", "not a folder");
        fs::create_directories(folder.Path() / "run");
        auto expand = [&](std::string text) {
            for (size_t at = text.find("<F>"); at != std::string::npos; at = text.find("<F>"))
                text.replace(at, 3, folder.Path().string());
            return text;
        };
        leaf::test::ScopedVariable tmp("TMP", expand(test.tmp));
        leaf::test::ScopedVariable temp("TEMP", expand(test.temp));
        leaf::test::ScopedVariable tmpDir("TMPDIR", expand(test.tmpDir));
        leaf::test::ScopedVariable cache("XDG_CACHE_HOME", expand(test.cacheHome));
        leaf::test::ScopedVariable runtime("XDG_RUNTIME_DIR", expand(test.runtime));
        leaf::test::ScopedVariable home("HOME", expand(test.home));
        const std::string expected = expand(test.expected);
        EXPECT_EQ(leaf::GetTempFolder(), expected);
        if (expected.find("leafcraft") != std::string::npos) {
            // Made when missing, and only the user's.
            EXPECT_TRUE(fs::is_directory(expected));
            EXPECT_EQ(ModeOf(expected), 0700u);
        }
    }
}

// Every way the program makes a file gives one in the temporary folder (a build's work
// copies, a converter's output) to the user alone, whatever folder TMPDIR names and
// however open the umask; a file elsewhere (the user's own) takes the umask's mode.
TEST(PrivateFiles, FilesMadeInTheTemporaryFolderAreTheUsersAlone) {
    leaf::test::TempFolder folder;
    fs::create_directories(folder.Path() / "tmp/work");
    fs::create_directories(folder.Path() / "books");
    leaf::test::ScopedVariable tmp("TMP", "");
    leaf::test::ScopedVariable temp("TEMP", "");
    leaf::test::ScopedVariable tmpDir("TMPDIR", (folder.Path() / "tmp").string());
    const std::string original = folder.WriteFile("original.sh", "#!/bin/sh\n");
    ::chmod(original.c_str(), 0755);
    const mode_t umask = ::umask(002);

    using Make = std::function<bool(const std::string&)>;
    struct Case {
        const char* name;
        Make make;
        unsigned inTemporaryFolder;
        unsigned elsewhere;
    };
    const Case cases[] = {
        {"CFile", [](const std::string& path) {
             CFile file;
             return file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite) != FALSE;
         }, 0600, 0664},
        {"AtomicFile", [](const std::string& path) { return leaf::WriteFileAtomically(path, "text"); }, 0600, 0664},
        {"CopyFileBytes", [&](const std::string& path) { return leaf::CopyFileBytes(original, path, true); }, 0700,
         0755},
    };
    for (const Case& test : cases) {
        const std::string inside = (folder.Path() / "tmp/work" / test.name).string();
        const std::string outside = (folder.Path() / "books" / test.name).string();
        EXPECT_TRUE(test.make(inside)) << test.name;
        EXPECT_TRUE(test.make(outside)) << test.name;
        EXPECT_EQ(ModeOf(inside), test.inTemporaryFolder) << test.name;
        EXPECT_EQ(ModeOf(outside), test.elsewhere) << test.name;
    }
    ::umask(umask);
}

// A folder is the user's own only when it is a folder of the user's that nobody else can
// open; one that others can open is closed to them, anything else is refused untouched.
TEST(TempFolder, APrivateFolderIsMadeRepairedOrRefused) {
    const struct {
        const char* name;
        Planted planted;
        bool accepted;
    } cases[] = {
        {"missing, with its parent", Planted::Nothing, true},
        {"open to others", Planted::Folder, true},
        {"a link to another folder", Planted::LinkToVictim, false},
        {"a file", Planted::OwnFile, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        leaf::test::TempFolder root;
        const std::string folder = root / "parent/private";
        const std::string other = root / "other";
        fs::create_directories(other);
        ::chmod(other.c_str(), 0755);
        ASSERT_TRUE(leaf::test::Plant(test.planted, folder, other, ""));
        EXPECT_EQ(leaf::EnsurePrivateFolder(folder), test.accepted);
        if (test.accepted) {
            EXPECT_EQ(ModeOf(folder), 0700u);
        }
        EXPECT_EQ(ModeOf(other), 0755u) << "what a link names is never changed";
    }
}

// What each way of making a file does with what may be at its name already.
TEST(PrivateFiles, NoPlantedNameIsFollowedOrReplaced) {
    const struct {
        const char* name;
        Planted planted;
        bool newFileMade;      // CreateNewPrivateFile succeeds
        bool rewriteAllowed;   // OpenOwnFileToRewrite succeeds
    } cases[] = {
        {"nothing", Planted::Nothing, true, true},
        {"a file of ours", Planted::OwnFile, false, true},
        {"a link to a file of the user's", Planted::LinkToVictim, false, false},
        {"a link to nothing yet", Planted::LinkToFreeName, false, false},
        {"a FIFO", Planted::Fifo, false, false},
        {"a second name of another file", Planted::SecondNameOfVictim, false, false},
        {"a folder", Planted::Folder, false, false},
    };
    for (const auto& test : cases) {
        for (const bool rewriting : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (rewriting ? " (rewrite)" : " (new)"));
            leaf::test::TempFolder folder;
            const std::string path = folder / "~name.htm";
            const std::string victim = folder.WriteFile("victim.txt", "the user's words");
            ASSERT_TRUE(leaf::test::Plant(test.planted, path, victim, folder / "made-through-link"));
            const int fd = rewriting ? leaf::OpenOwnFileToRewrite(path) : leaf::CreateNewPrivateFile(path, O_WRONLY);
            EXPECT_EQ(fd >= 0, rewriting ? test.rewriteAllowed : test.newFileMade);
            if (fd >= 0) {
                ASSERT_EQ(3, ::write(fd, "new", 3));
                ::close(fd);
                EXPECT_EQ(ReadText(path), "new");
                EXPECT_EQ(ModeOf(path), 0600u);
            }
            EXPECT_EQ(ReadText(victim), "the user's words");
            EXPECT_FALSE(fs::exists(folder / "made-through-link"));
        }
    }
}

}  // namespace
