#include "platform/base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/base/Environment.h"
#include "platform/base/Path.h"

namespace leaf {

namespace {

// Closes the descriptor and returns -1 with errno set to error.
int Refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    // The missing parents first, each made private as it is made; parents that exist
    // are left as they are (the home folder, a shared mount).
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        struct stat info;
        if (::stat(parent.c_str(), &info) != 0 && errno == ENOENT && ::mkdir(parent.c_str(), 0700) != 0 &&
            errno != EEXIST)
            return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked through a descriptor of the folder itself, so that what is repaired is what
    // was checked, and a link is never followed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            errno = EPERM;
        return false;
    }
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISDIR(info.st_mode))
        error = ENOTDIR;
    else if (info.st_uid != ::geteuid())
        error = EPERM;
    else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        error = errno;
    ::close(fd);
    errno = error;
    return error == 0;
}

int CreateNewPrivateFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int OpenOwnFileToRewrite(const std::string& path) {
    // Without O_TRUNC: nothing is emptied before it is known to be ours. O_NONBLOCK keeps
    // a FIFO at the name from blocking the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return Refuse(fd, errno);
    if (S_ISDIR(info.st_mode))
        return Refuse(fd, EISDIR);
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1)
        return Refuse(fd, EPERM);
    const int blocking = ::fcntl(fd, F_GETFL);
    if (blocking < 0 || ::fcntl(fd, F_SETFL, blocking & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0 ||
        ::fchmod(fd, 0600) != 0)
        return Refuse(fd, errno);
    return fd;
}

namespace {

// The temporary folder, looked up (and made where missing) once for each setting of the
// variables that choose it: every file a build creates asks.
std::string TemporaryFolderOnce() {
    std::string setting;
    for (const char* name : {"TMP", "TEMP", "TMPDIR", "XDG_CACHE_HOME", "HOME", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        setting += value ? value : "";
        setting += '\0';
    }
    static std::mutex mutex;
    static std::string lastSetting;
    static std::string folder;
    const std::lock_guard<std::mutex> lock(mutex);
    if (folder.empty() || setting != lastSetting) {
        folder = GetTempFolder();
        lastSetting = std::move(setting);
    }
    return folder;
}

}  // namespace

bool IsInTemporaryFolder(const std::string& path) {
    return path::IsAbsolute(path) && path::IsUnderFolder(TemporaryFolderOnce(), path);
}

unsigned NewFileMode(const std::string& path) {
    return IsInTemporaryFolder(path) ? 0600 : 0666;
}

}  // namespace leaf
