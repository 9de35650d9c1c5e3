/*
 * Wraps a POSIX file descriptor behind a CFile interface whose errors are thrown as
 * CFileException. Open, Rename, Remove and the static GetStatus first match the path
 * case-insensitively through PathToOpen or path::Resolve. Open then records the absolute form of
 * the matched name, which the other methods quote in their errors. A closed CFile holds m_fd -1;
 * ThrowIfClosed makes each I/O method throw invalidFile on it. Every failing errno is folded into
 * a cause by OsErrorToCause, and the errno itself is kept beside the cause for what().
 */
#include "platform/base/File.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/base/FileKind.h"
#include "platform/base/Path.h"
#include "platform/base/PrivateFiles.h"

namespace {

// The table is indexed by the cause number, so its order follows the numbering of CFileException's
// causes; any cause outside the table, negative included, is unknown.
const char* CauseName(int cause) {
    static const char* const names[] = {
        "no error", "generic error", "file not found", "bad path", "too many open files",
        "access denied", "invalid file", "cannot remove the current folder", "folder full",
        "bad seek", "hardware I/O error", "sharing violation", "lock violation", "disk full",
        "end of file"};
    if (cause < 0 || cause >= static_cast<int>(std::size(names)))
        return "unknown error";
    return names[cause];
}

std::string CurrentFolder() {
    // getcwd with a null buffer allocates the string, and free releases it. When the current
    // folder cannot be read, "/" stands in, so FullPath still returns an absolute path.
    std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
    return current ? std::string(current.get()) : std::string("/");
}

// The absolute form of a path, without touching symbolic links.
std::string FullPath(const std::string& path) {
    // For example, "notes/../a.lcp" with the current folder /home/u becomes "/home/u/a.lcp".
    if (leaf::path::IsAbsolute(path))
        return leaf::path::LexicallyNormal(path);
    return leaf::path::LexicallyNormal(leaf::path::Join(CurrentFolder(), path));
}

// The path to open: as written when it exists. Else, for a file opened to be read or
// written in place, its case-insensitive match; for a file that may be created (or
// truncated), the case-insensitive match of its folder plus the name as written, so that
// creating "book.lcp" never opens, and empties, a different file "Book.lcp".
std::string PathToOpen(const std::string& path, bool creating) {
    // lstat keeps any existing name as written, even a symbolic link that points nowhere.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0)
        return path;
    if (!creating) {
        if (std::optional<std::string> found = leaf::path::Resolve(path))
            return *found;
        // With no match, the name as written is opened, so the open fails with the system's own
        // error.
        return path;
    }
    // A bare name has no folder part, so it is created as written, relative to the current folder.
    const std::string folder = leaf::path::FolderPart(path);
    if (!folder.empty()) {
        if (std::optional<std::string> foundFolder = leaf::path::Resolve(folder))
            return leaf::path::Join(*foundFolder, leaf::path::FilePart(path));
    }
    return path;
}

}  // namespace

// ---- CFileException ----

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

// Several errno values share one cause, and the errno itself is kept in m_lOsError. EEXIST becomes
// accessDenied and EINVAL becomes badSeek, even when they do not come from a seek.
int CFileException::OsErrorToCause(int osError) {
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ENOTEMPTY:
    case EBUSY:
        return removeCurrentDir;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
        return sharingViolation;
    case EAGAIN:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(int osError, const char* fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

// The message is rebuilt into m_message on each call, so the pointer stays valid until the next
// call. Building it allocates, and the fallback keeps noexcept from ending the program. For
// example, fileNotFound with ENOENT on "/a/b" gives "file not found (", strerror's text, "):
// /a/b".
const char* CFileException::what() const noexcept {
    try {
        m_message = CauseName(m_cause);
        if (m_lOsError > 0)
            m_message += std::string(" (") + std::strerror(m_lOsError) + ")";
        if (!m_strFileName.IsEmpty())
            m_message += ": " + m_strFileName.str();
        return m_message.c_str();
    } catch (...) {
        return "file error";
    }
}

// ---- CFile ----

CFile::CFile() = default;

// The constructor throws the filled exception instead of returning FALSE.
CFile::CFile(const char* path, UINT openFlags) {
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

// Errors from close are dropped here; call Close to have them thrown.
CFile::~CFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

CFile::CFile(CFile&& other) noexcept : m_fd(other.m_fd), m_strFileName(std::move(other.m_strFileName)) {
    // The source is left closed so that its destructor does not close the moved descriptor.
    other.m_fd = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_strFileName = std::move(other.m_strFileName);
        other.m_fd = -1;
    }
    return *this;
}

// Takes ownership of fd. Any descriptor held before is closed without reporting errors, and path
// is stored as given, not made absolute.
void CFile::Attach(int fd, const char* path) {
    if (m_fd >= 0)
        Abort();
    m_fd = fd;
    m_strFileName = path ? path : "";
}

// A failed Open leaves the object closed, and error, when given, names the path as the caller
// passed it.
BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error) {
    if (m_fd >= 0)
        Abort();
    auto fail = [&](int osError, const char* name) {
        if (error) {
            error->m_cause = CFileException::OsErrorToCause(osError);
            error->m_lOsError = osError;
            error->m_strFileName = name ? name : "";
        }
        return FALSE;
    };
    if (!path || !*path)
        return fail(ENOENT, path);

    int flags = O_CLOEXEC;
    // The low two bits choose the access mode. A value none of the three modes matches fails with
    // EINVAL, which maps to badSeek.
    switch (openFlags & 0x3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        return fail(EINVAL, path);
    }
    const bool creating = (openFlags & modeCreate) != 0;
    if (creating) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }

    // Passing creating keeps a new file from being matched to an existing file whose name differs
    // only in case.
    const std::string actualPath = PathToOpen(path, creating);
    // Folders, FIFOs and devices are refused: a FIFO would block the open until someone
    // writes to it.
    // A file made in the temporary folder is the user's alone.
    const std::string fullPath = FullPath(actualPath);
    // The mode counts only when the file is created, and the umask narrows it further.
    const int fd = leaf::OpenRegularFile(actualPath, flags, creating ? leaf::NewFileMode(fullPath) : 0666);
    if (fd < 0)
        return fail(errno, path);
    m_fd = fd;
    // The stored name is absolute and carries the case found on disk.
    m_strFileName = fullPath;
    return TRUE;
}

void CFile::ThrowIfClosed() const {
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName.c_str());
}

// read may return fewer bytes than asked, so it is called again until count is reached. A short
// total therefore means end of file: with 100 asked and 30 left, the result is 30.
UINT CFile::Read(void* buffer, UINT count) {
    ThrowIfClosed();
    if (count == 0)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    UINT total = 0;
    while (total < count) {
        const ssize_t got = ::read(m_fd, bytes + total, count - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName.c_str());
        }
        if (got == 0)
            break;
        total += static_cast<UINT>(got);
    }
    return total;
}

void CFile::Write(const void* buffer, UINT count) {
    ThrowIfClosed();
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t written = ::write(m_fd, bytes + done, count - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName.c_str());
        }
        // A write that takes nothing would loop forever, so it is reported as a full disk.
        if (written == 0)
            CFileException::ThrowOsError(ENOSPC, m_strFileName.c_str());
        done += static_cast<UINT>(written);
    }
}

// Returns the new position counted from the start. A target before the start fails with the errno
// of lseek, under the badSeek cause.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    ThrowIfClosed();
    int whence;
    switch (from) {
    case begin:
        whence = SEEK_SET;
        break;
    case current:
        whence = SEEK_CUR;
        break;
    case end:
        whence = SEEK_END;
        break;
    default:
        throw CFileException(CFileException::badSeek, EINVAL, m_strFileName.c_str());
    }
    const off_t position = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName.c_str());
    return static_cast<ULONGLONG>(position);
}

ULONGLONG CFile::GetPosition() const {
    ThrowIfClosed();
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName.c_str());
    return static_cast<ULONGLONG>(position);
}

// Reads the size through fstat, so the position does not move.
ULONGLONG CFile::GetLength() const {
    ThrowIfClosed();
    struct stat info;
    if (fstat(m_fd, &info) != 0)
        CFileException::ThrowOsError(errno, m_strFileName.c_str());
    return static_cast<ULONGLONG>(info.st_size);
}

void CFile::SetLength(ULONGLONG newLength) {
    ThrowIfClosed();
    // ftruncate cuts the file or extends it with zero bytes, and the position stays where it was.
    if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0)
        CFileException::ThrowOsError(errno, m_strFileName.c_str());
}

void CFile::Flush() {
    ThrowIfClosed();
    // Pipes and some special files cannot be synced; that is not an error.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowOsError(errno, m_strFileName.c_str());
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    // m_fd is cleared before close, so that after a throw the object is closed and the destructor
    // does not close the descriptor twice.
    const int fd = m_fd;
    m_fd = -1;
    // The descriptor is released even when close reports an error (EINTR included).
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowOsError(errno, m_strFileName.c_str());
}

// Closes without reporting errors, for use on failure paths.
void CFile::Abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Only the last part of the stored path is returned, which is empty before anything is opened.
CString CFile::GetFileName() const {
    return CString(leaf::path::FilePart(m_strFileName.str()));
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    if (m_fd < 0)
        return FALSE;
    struct stat info;
    if (fstat(m_fd, &info) != 0)
        return FALSE;
    status.m_ctime = info.st_ctime;
    status.m_mtime = info.st_mtime;
    status.m_atime = info.st_atime;
    status.m_size = static_cast<ULONGLONG>(info.st_size);
    BYTE attributes = 0;
    // The result of GetFileAttributes is not checked, so attributes stay 0 when it fails.
    leaf::GetFileAttributes(m_strFileName.c_str(), attributes);
    status.m_attribute = attributes;
    status.m_szFullName = m_strFileName;
    return TRUE;
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    if (!path || !*path)
        return FALSE;
    const std::optional<std::string> found = leaf::path::Resolve(path);
    if (!found)
        return FALSE;
    struct stat info;
    // stat follows symbolic links, so a link reports its target. A folder reports a size of 0.
    if (stat(found->c_str(), &info) != 0)
        return FALSE;
    status.m_ctime = info.st_ctime;
    status.m_mtime = info.st_mtime;
    status.m_atime = info.st_atime;
    status.m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
    BYTE attributes = 0;
    leaf::GetFileAttributes(found->c_str(), attributes);
    status.m_attribute = attributes;
    status.m_szFullName = FullPath(*found);
    return TRUE;
}

void CFile::Rename(const char* from, const char* to) {
    if (!from || !to)
        throw CFileException(CFileException::badPath, EINVAL, from);
    // Only the source is matched case-insensitively; the destination is used as written.
    const std::string source = PathToOpen(from, false);
    if (::rename(source.c_str(), to) != 0)
        CFileException::ThrowOsError(errno, from);
}

void CFile::Remove(const char* path) {
    if (!path)
        throw CFileException(CFileException::badPath, EINVAL, path);
    const std::string target = PathToOpen(path, false);
    struct stat info;
    // Remove deletes files only, as its namesake does; folders need DeleteTree.
    if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        CFileException::ThrowOsError(EISDIR, path);
    if (::unlink(target.c_str()) != 0)
        CFileException::ThrowOsError(errno, path);
}
