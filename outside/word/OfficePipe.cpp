/*
 * Works out the name of the Unix socket the office program listens on for a given profile URL, and
 * deletes that socket where it is left over. OfficePipeName turns the URL into UTF-16LE bytes,
 * hashes them with Md5Digest and writes the digest as short hex. RemoveOfficePipe builds that name
 * in each pipe folder and checks that the entry is a socket owned by this user. It then asks
 * IsServed whether anything still accepts connections on it, and unlinks it only when the
 * connection is refused. The only shared state is the constant folder list.
 */
#include "outside/word/OfficePipe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/base/TextEncoding.h"

namespace wordstub {

namespace {

// Count always comes from kShift here, between 4 and 23, so neither shift reaches 32.
uint32_t RotateLeft(uint32_t value, int count) { return (value << count) | (value >> (32 - count)); }

// Whether a program listens on the socket at path: a connection that is refused means
// its program is gone.
bool IsServed(const std::string& path) {
    sockaddr_un address{};
    // sun_path must hold the path and its terminating zero. A path that does not fit cannot be
    // probed, so it counts as served and the socket stays.
    if (path.size() >= sizeof address.sun_path)
        return true;  // cannot be tried: kept
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // SOCK_CLOEXEC keeps the probe's descriptor out of any program this process executes while the
    // probe is open.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    // Only ECONNREFUSED counts as abandoned. A successful connect, or any other error, leaves the
    // socket in place.
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    ::close(fd);
    return !refused;
}

}  // namespace

std::string Md5Digest(const std::string& bytes) {
    static constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // floor(abs(sin(i + 1)) * 2^32), as the algorithm defines its constants.
    static constexpr std::array<uint32_t, 64> kSine = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    // Padding works on a copy. For 3 input bytes the message becomes 3 bytes, then 0x80, then 52
    // zeros up to 56, then the 8 length bytes, which makes one 64-byte block.
    std::string message = bytes;
    // The bit length is taken modulo 2^64 and appended least significant byte first, as the
    // algorithm requires.
    const uint64_t bitLength = static_cast<uint64_t>(bytes.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    while (message.size() % 64 != 56)
        message.push_back('\0');
    for (int i = 0; i < 8; ++i)
        message.push_back(static_cast<char>((bitLength >> (8 * i)) & 0xFF));

    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t words[16];
        for (int i = 0; i < 16; ++i) {
            words[i] = 0;
            // Each word is assembled little-endian. The bytes 61 62 63 80 give the word
            // 0x80636261.
            for (int b = 3; b >= 0; --b)
                words[i] = (words[i] << 8) | static_cast<unsigned char>(message[block + 4 * i + b]);
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        // There are four groups of 16 steps, each with its own mixing function f and word order g.
        // For example, step 17 uses word (5*17+1)%16 = 6, step 33 uses (3*33+5)%16 = 8, and step
        // 50 uses (7*50)%16 = 14.
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The four registers rotate one place per step, and only b takes the newly mixed
            // value.
            const uint32_t next = d;
            d = c;
            c = b;
            b = b + RotateLeft(a + f + kSine[static_cast<size_t>(i)] + words[g], kShift[static_cast<size_t>(i)]);
            a = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
    std::string digest;
    // The 16-byte digest is the four state words, each written least significant byte first.
    for (uint32_t word : state)
        for (int i = 0; i < 4; ++i)
            digest.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    return digest;
}

const std::vector<std::string>& OfficePipeFolders() {
    static const std::vector<std::string> folders = {"/tmp", "/var/tmp"};
    return folders;
}

std::string OfficePipeName(const std::string& profileUrl) {
    const std::u16string units = leaf::Utf8ToUtf16(profileUrl);
    std::string bytes;
    for (const char16_t unit : units) {
        // Low byte first makes UTF-16LE. 'A' (0x0041) becomes the bytes 41 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hash;
    for (const char ch : Md5Digest(bytes)) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes below 16 lose their leading zero, so 0x0a gives "a" and 0xa5 gives "a5". The hash
        // is therefore between 16 and 32 characters long.
        if (byte >= 16)
            hash.push_back(kHex[byte >> 4]);
        hash.push_back(kHex[byte & 0xF]);
    }
    // The effective user id is part of the name, so each user's pipes differ even for the same
    // profile URL.
    return "OSL_PIPE_" + std::to_string(::geteuid()) + "_SingleOfficeIPC_" + hash;
}

void RemoveOfficePipe(const std::string& profileUrl, const std::vector<std::string>& pipeFolders) {
    const std::string name = OfficePipeName(profileUrl);
    for (const std::string& folder : pipeFolders) {
        const std::string path = folder + "/" + name;
        struct stat info;
        // lstat does not follow symbolic links, so a link that carries the pipe's name is never
        // removed. The connection probe runs only after the type and owner checks have passed.
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() &&
            !IsServed(path))
            ::unlink(path.c_str());
    }
}

}  // namespace wordstub
