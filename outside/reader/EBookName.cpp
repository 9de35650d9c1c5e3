/*
 * Gives an e-book a path that ends in ".epub" when its content is an EPUB but its name says
 * otherwise. HoldsEpub checks the content through libzip. DesktopNameFor then makes a per-user
 * folder in the temporary folder and, inside it, a folder named by a hash of the book's path. In
 * that folder it places a symbolic link named after the book with ".epub" appended. The link's
 * path is returned; a file already named ".epub", a non-EPUB file or any failure on the way yields
 * the original path unchanged.
 */
#include "outside/reader/EBookName.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/base/Environment.h"
#include "platform/base/Path.h"
#include "platform/base/PrivateFiles.h"

namespace reader {

namespace {

constexpr char kEpubMimetype[] = "application/epub+zip";

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The extension includes its dot, hence five characters; the comparison ignores ASCII case, so
// "Book.EPUB" passes and "Book.epubx" does not.
bool EndsWithEpub(const std::string& path) {
    std::string extension = leaf::path::Extension(path);
    if (extension.size() != 5)
        return false;
    for (char& ch : extension)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return extension == ".epub";
}

// A stable name for the folder of one e-book path (64-bit FNV-1a, in hexadecimal).
std::string FolderNameFor(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : path) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    char text[17];
    // Sixteen hex digits plus the terminating NUL fill the 17-byte buffer. The same path always
    // gives the same folder, so a book opened again reuses its folder.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// `link` is a symbolic link to `target` (made, or replaced when it names another file).
bool PlaceLink(const std::string& target, const std::string& link) {
    // lstat examines the link itself, not what it points to. A link that already names `target` is
    // kept; anything else at that name, a regular file included, is removed before the new link is
    // made.
    struct stat info;
    if (::lstat(link.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            std::string current(4096, '\0');
            ssize_t length = ::readlink(link.c_str(), current.data(), current.size());
            // readlink does not terminate its result, so only the returned length is compared.
            if (length >= 0 && std::string(current.data(), static_cast<std::size_t>(length)) == target)
                return true;
        }
        if (::unlink(link.c_str()) != 0)
            return false;
    }
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace

// Recognised by content: the "mimetype" entry must be exactly as long as kEpubMimetype without its
// NUL, and hold exactly those bytes.
bool HoldsEpub(const std::string& path) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive.get(), "mimetype", 0, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0 ||
        info.size != sizeof kEpubMimetype - 1)
        return false;
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen(archive.get(), "mimetype", 0));
    if (!entry)
        return false;
    char contents[sizeof kEpubMimetype] = {};
    zip_int64_t got = zip_fread(entry.get(), contents, sizeof kEpubMimetype - 1);
    return got == static_cast<zip_int64_t>(sizeof kEpubMimetype - 1) &&
           std::string(contents, sizeof kEpubMimetype - 1) == kEpubMimetype;
}

std::string DesktopNameFor(const std::string& absolutePath) {
    if (EndsWithEpub(absolutePath) || !HoldsEpub(absolutePath))
        return absolutePath;
    std::string privateFolder =
        leaf::path::Join(leaf::GetTempFolder(), "leafreader-" + std::to_string(::geteuid()));
    std::string bookFolder = leaf::path::Join(privateFolder, FolderNameFor(absolutePath));
    // Failing to make either folder, or to place the link, falls back to the real path.
    if (!leaf::EnsurePrivateFolder(privateFolder) || !leaf::EnsurePrivateFolder(bookFolder))
        return absolutePath;
    std::string name = leaf::path::FilePart(absolutePath);
    std::string extension = leaf::path::Extension(name);
    // Example: "/books/Novel.zip" gives the stem "Novel" and the link "<bookFolder>/Novel.epub"; a
    // name that is all extension gets the stem "book".
    std::string stem = name.substr(0, name.size() - extension.size());
    if (stem.empty())
        stem = "book";
    std::string link = leaf::path::Join(bookFolder, stem + ".epub");
    return PlaceLink(absolutePath, link) ? link : absolutePath;
}

}  // namespace reader
