// The office program's pipe: its name, and which pipes a run sweeps.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "outside/word/OfficePipe.h"
#include "platform/base/HexDigit.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The digest as the office program writes it into the pipe's name: lower-case hexadecimal.
std::string Hex(const std::string& bytes) {
    std::string text;
    for (const unsigned char ch : bytes)
        for (const unsigned nibble : {unsigned{ch} >> 4, unsigned{ch} & 0xFu})
            text.push_back(static_cast<char>(std::tolower(leaf::HexDigitChar(nibble))));
    return text;
}

TEST(OfficePipe, DigestAndName) {
    const std::pair<std::string, std::string> digests[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : digests)
        EXPECT_EQ(Hex(wordstub::Md5Digest(text)), digest) << text;
    // As the office program named its pipe for this profile folder.
    EXPECT_EQ(wordstub::OfficePipeName("file:///tmp/tfexp/prof"),
              "OSL_PIPE_" + std::to_string(::geteuid()) + "_SingleOfficeIPC_ca96cc8b7632f0197e196dd9d11360");
}

// A Unix socket at path; listening when `served`. The descriptor (to close later).
int MakeSocket(const std::string& path, bool served) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) << path;
    if (served) {
        EXPECT_EQ(0, ::listen(fd, 1));
    }
    return fd;
}

// Only a pipe of the profile, a socket of the user's that nobody serves, is removed.
TEST(OfficePipe, OnlyTheProfilesDeadPipeIsSwept) {
    enum class Kind { DeadSocket, ServedSocket, File };
    struct Case {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Case cases[] = {
        {"a pipe nobody serves", Kind::DeadSocket, true},
        {"the pipe of a running program", Kind::ServedSocket, false},
        {"a file of that name", Kind::File, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        leaf::test::TempFolder folder;
        const std::string url = "file:///somewhere/wordstub.abcdef";
        const std::string pipe = folder / wordstub::OfficePipeName(url);
        const std::string other = folder / wordstub::OfficePipeName("file:///somewhere/wordstub.other");
        int fd = -1;
        if (test.kind == Kind::File) std::ofstream(pipe) << "x";
        else fd = MakeSocket(pipe, test.kind == Kind::ServedSocket);
        const int otherFd = MakeSocket(other, false);
        wordstub::RemoveOfficePipe(url, {folder.Path().string()});
        EXPECT_EQ(!fs::exists(fs::symlink_status(pipe)), test.removed);
        EXPECT_TRUE(fs::is_socket(other)) << "another profile's pipe stays";
        if (fd >= 0) ::close(fd);
        ::close(otherFd);
    }
}

}  // namespace
