#include "platform/base/Environment.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/base/PrivateFiles.h"

namespace leaf {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string CacheFolder() {
    std::string cache = Variable("XDG_CACHE_HOME");
    if (!cache.empty() && cache.front() == '/')
        return cache;
    std::string home = Variable("HOME");
    if (home.empty() || home.front() != '/') {
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    return home.empty() || home.front() != '/' ? std::string() : home + "/.cache";
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A folder of this process's own in /tmp, for a user without a usable home or runtime
// folder whose /tmp/leafcraft-<uid> someone else took: made once per process.
std::string ProcessFolderInTmp(const std::string& prefix) {
    static std::mutex mutex;
    static std::string folder;
    const std::lock_guard<std::mutex> lock(mutex);
    if (folder.empty()) {
        std::string pattern = prefix + ".XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
    }
    return folder.empty() ? std::string("/tmp") : folder;
}

}  // namespace

std::string GetTempFolder() {
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        const std::string value = Variable(name);
        if (!value.empty())
            return WithoutTrailingSlashes(value);
    }
    // Never the current folder, where temporary files would land among the user's own,
    // nor the shared /tmp, where others could read them or plant names.
    std::string candidates[3];
    if (const std::string cache = CacheFolder(); !cache.empty())
        candidates[0] = WithoutTrailingSlashes(cache) + "/leafcraft/tmp";
    if (const std::string runtime = Variable("XDG_RUNTIME_DIR"); !runtime.empty() && runtime.front() == '/')
        candidates[1] = WithoutTrailingSlashes(runtime) + "/leafcraft";
    const std::string inTmp = "/tmp/leafcraft-" + std::to_string(::geteuid());
    candidates[2] = inTmp;
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && EnsurePrivateFolder(candidate))
            return candidate;
    }
    return ProcessFolderInTmp(inTmp);
}

}  // namespace leaf
