// The user's own temporary folder and the files made in it: private modes, no name
// planted by someone else followed or replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/base/Environment.h"
#include "platform/base/PrivateFiles.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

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
    struct Case {
        const char* name;
        const char* tmp;
        const char* tmpDir;
        const char* cacheHome;
        const char* runtime;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"TMP first", "<F>/first/", "<F>/third", "<F>/cache", "", "<F>", "<F>/first"},
        {"TMPDIR honoured", "", "<F>/third//", "<F>/cache", "", "<F>", "<F>/third"},
        {"the cache folder", "", "", "<F>/cache", "<F>/run", "<F>", "<F>/cache/leafcraft/tmp"},
        {"~/.cache without XDG_CACHE_HOME", "", "", "", "", "<F>/home", "<F>/home/.cache/leafcraft/tmp"},
        {"a relative XDG_CACHE_HOME is ignored", "", "", "cache", "", "<F>/home", "<F>/home/.cache/leafcraft/tmp"},
        {"the runtime folder when the cache is no folder", "", "", "<F>/file", "<F>/run", "<F>", "<F>/run/leafcraft"},
    };
    for (const Case& test : cases) {
        leaf::test::TempFolder folder;
        folder.WriteFile("file", "not a folder");
        fs::create_directories(folder.Path() / "run");
        auto expand = [&](std::string text) {
            for (size_t at = text.find("<F>"); at != std::string::npos; at = text.find("<F>"))
                text.replace(at, 3, folder.Path().string());
            return text;
        };
        leaf::test::ScopedVariable tmp("TMP", expand(test.tmp));
        leaf::test::ScopedVariable temp("TEMP", "");
        leaf::test::ScopedVariable tmpDir("TMPDIR", expand(test.tmpDir));
        leaf::test::ScopedVariable cache("XDG_CACHE_HOME", expand(test.cacheHome));
        leaf::test::ScopedVariable runtime("XDG_RUNTIME_DIR", expand(test.runtime));
        leaf::test::ScopedVariable home("HOME", expand(test.home));
        const std::string expected = expand(test.expected);
        EXPECT_EQ(leaf::GetTempFolder(), expected) << test.name;
        if (std::string(test.tmp).empty() && std::string(test.tmpDir).empty()) {
            // Made when missing, and only the user's.
            EXPECT_TRUE(fs::is_directory(expected)) << test.name;
            EXPECT_EQ(ModeOf(expected), 0700u) << test.name;
        }
    }
}

// A folder is the user's own only when it is a folder of the user's that nobody else can
// open; one that others can open is closed to them, anything else is refused untouched.
TEST(TempFolder, APrivateFolderIsMadeRepairedOrRefused) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& other)> plant;
        bool accepted;
    };
    const Case cases[] = {
        {"missing, with its parent", [](const std::string&, const std::string&) {}, true},
        {"open to others",
         [](const std::string& folder, const std::string&) {
             fs::create_directories(folder);
             ::chmod(folder.c_str(), 0777);
         },
         true},
        {"a link to another folder",
         [](const std::string& folder, const std::string& other) {
             fs::create_directories(fs::path(folder).parent_path());
             fs::create_directory_symlink(other, folder);
         },
         false},
        {"a file",
         [](const std::string& folder, const std::string&) {
             fs::create_directories(fs::path(folder).parent_path());
             std::ofstream(folder) << "x";
         },
         false},
    };
    for (const Case& test : cases) {
        leaf::test::TempFolder root;
        const std::string folder = root / "parent/private";
        const std::string other = root / "other";
        fs::create_directories(other);
        ::chmod(other.c_str(), 0755);
        test.plant(folder, other);
        EXPECT_EQ(leaf::EnsurePrivateFolder(folder), test.accepted) << test.name;
        if (test.accepted) {
            EXPECT_EQ(ModeOf(folder), 0700u) << test.name;
        }
        EXPECT_EQ(ModeOf(other), 0755u) << test.name << ": what a link names is never changed";
    }
}

// What each way of making a file does with what may be at its name already.
TEST(PrivateFiles, NoPlantedNameIsFollowedOrReplaced) {
    enum class Planted { Nothing, OwnFile, LinkToFile, DanglingLink, Fifo, HardLink, Folder };
    struct Case {
        const char* name;
        Planted planted;
        bool newFileMade;      // CreateNewPrivateFile succeeds
        bool rewriteAllowed;   // OpenOwnFileToRewrite succeeds
    };
    const Case cases[] = {
        {"nothing", Planted::Nothing, true, true},
        {"a file of ours", Planted::OwnFile, false, true},
        {"a link to a file of the user's", Planted::LinkToFile, false, false},
        {"a link to nothing yet", Planted::DanglingLink, false, false},
        {"a FIFO", Planted::Fifo, false, false},
        {"a second name of another file", Planted::HardLink, false, false},
        {"a folder", Planted::Folder, false, false},
    };
    for (const Case& test : cases) {
        for (const bool rewriting : {false, true}) {
            leaf::test::TempFolder folder;
            const std::string path = folder / "~name.htm";
            const std::string victim = folder.WriteFile("victim.txt", "the user's words");
            switch (test.planted) {
            case Planted::Nothing: break;
            case Planted::OwnFile: folder.WriteFile("~name.htm", "old report"); break;
            case Planted::LinkToFile: fs::create_symlink(victim, path); break;
            case Planted::DanglingLink: fs::create_symlink(folder / "made-through-link", path); break;
            case Planted::Fifo: ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)); break;
            case Planted::HardLink: fs::create_hard_link(victim, path); break;
            case Planted::Folder: fs::create_directory(path); break;
            }
            const int fd = rewriting ? leaf::OpenOwnFileToRewrite(path) : leaf::CreateNewPrivateFile(path, O_WRONLY);
            const bool expected = rewriting ? test.rewriteAllowed : test.newFileMade;
            EXPECT_EQ(fd >= 0, expected) << test.name << (rewriting ? " (rewrite)" : " (new)");
            if (fd >= 0) {
                ASSERT_EQ(3, ::write(fd, "new", 3));
                ::close(fd);
                EXPECT_EQ(ReadText(path), "new") << test.name;
                EXPECT_EQ(ModeOf(path), 0600u) << test.name;
            }
            EXPECT_EQ(ReadText(victim), "the user's words") << test.name;
            EXPECT_FALSE(fs::exists(folder / "made-through-link")) << test.name;
        }
    }
}

}  // namespace
