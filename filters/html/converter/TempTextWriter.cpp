/*
 * Creates a temporary file under an exclusive lock and writes text to it through a string buffer.
 * Create must succeed first; Write and Put append to m_buffer and flush once it holds kFlushSize
 * bytes, and Close writes the rest and gives up the descriptor.
 */
#include "filters/html/converter/TempTextWriter.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/base/File.h"
#include "platform/base/PrivateFiles.h"
#include "platform/base/ScratchFiles.h"

CTempTextWriter::~CTempTextWriter() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CTempTextWriter::Create(const std::string& path) {
    m_path = path;
    m_buffer.clear();
    m_fd = CreateLocked(path);
    // The errno of a failed creation is kept here for CreateError; a success stores zero.
    m_createError = m_fd >= 0 ? 0 : errno;
    return m_fd >= 0;
}

int CTempTextWriter::CreateLocked(const std::string& path) {
    // Where the file system allows, the file is made unnamed, locked, and only then given
    // its name: nobody ever sees it unlocked and takes it for a killed converter's.
    const size_t slash = path.rfind('/');
    // For example, "/tmp/a/out.htm" gives "/tmp/a", and "out.htm" gives ".", the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    int fd = leaf::CreateUnnamedFile(folder, O_RDWR, 0600);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // Naming the already locked unnamed file through its /proc entry fails if the name is
        // taken; EEXIST then stops the call with errno intact.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        // Only these three errors lead on to creation by name.
        if (error != ENOENT && error != EPERM && error != EXDEV) {
            errno = error;
            return -1;
        }
    }
    // Elsewhere it is made by name, exclusively and never through a link, and locked at once.
    fd = leaf::CreateNewPrivateFile(path, O_WRONLY);
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

int CTempTextWriter::DuplicateLock() const {
    // The copy shares the open file that holds the flock lock, so the lock lasts while the copy
    // stays open.
    return m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
}

void CTempTextWriter::Write(std::string_view text) {
    m_buffer += text;
    if (m_buffer.size() >= kFlushSize) Flush();
}

void CTempTextWriter::Flush() {
    if (m_fd < 0) CFileException::ThrowOsError(EBADF, m_path.c_str());
    size_t written = 0;
    while (written < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
        if (n < 0) {
            // An interrupted write is retried, and a short write moves `written` on until the
            // whole buffer is out.
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(errno, m_path.c_str());
        }
        written += static_cast<size_t>(n);
    }
    // The buffer is cleared only after every byte is written; a throw leaves it intact.
    m_buffer.clear();
}

bool CTempTextWriter::Close() {
    if (m_fd < 0) return false;
    bool ok = true;
    try {
        Flush();
    } catch (const CFileException&) {
        ok = false;
    }
    // A failed close also counts as a failure, and m_fd becomes -1 either way, so the destructor
    // never closes it twice.
    if (::close(m_fd) != 0) ok = false;
    m_fd = -1;
    return ok;
}
