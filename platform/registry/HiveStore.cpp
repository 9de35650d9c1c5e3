#include "platform/registry/HiveStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/CString.h"
#include "platform/base/File.h"
#include "platform/registry/HiveText.h"
#include "platform/registry/WinError.h"

namespace leaf::registry {
namespace {

// Holds a flock on a hive's lock file for as long as it lives.
class HiveLock {
public:
    ~HiveLock() {
        if (m_fd >= 0)
            close(m_fd);  // closing releases the lock
    }

    // Shared lock for reading; succeeds without a lock when no lock file exists yet
    // (nobody has written the hive through it).
    bool LockShared(const std::string& lockPath) {
        // Opened read-only, so a reader never creates the lock file.
        m_fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return errno == ENOENT;
        return FlockRetrying(LOCK_SH);
    }

    bool LockExclusive(const std::string& lockPath) {
        std::error_code error;
        // Errors are ignored here; if the folder still cannot be made, open fails and the lock is
        // refused.
        std::filesystem::create_directories(std::filesystem::path(lockPath).parent_path(), error);
        // Created when missing, readable and writable by the owner only.
        m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return m_fd >= 0 && FlockRetrying(LOCK_EX);
    }

private:
    bool FlockRetrying(int operation) {
        // A signal interrupting the wait only restarts it; any other error gives up.
        while (flock(m_fd, operation) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }

    int m_fd = -1;
};

std::string HivePath(Hive hive) {
    // With the folder /home/u/.config/leafcraft/registry, HKEY_CURRENT_USER's file is that folder
    // plus /HKEY_CURRENT_USER.reg, and its lock file adds .lock to that path.
    return HiveFolder(hive) + "/" + std::string(HiveRootName(hive)) + ".reg";
}

// The running program's file, read once: the process does not move.
const std::string& RunningProgramFile() {
    static const std::string file = [] {
        std::error_code error;
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        // When the link cannot be read the result is empty, and ProgramRegistryFolder then yields
        // empty too.
        return error ? std::string() : path.string();
    }();
    return file;
}

// Walks, on a tree Load has just built, the same paths IsStandardKey accepts for the hive.
void AddStandardKeys(Hive hive, RegistryNode& root) {
    switch (hive) {
    case Hive::CurrentUser:
        root.ChildNamed("Software");
        break;
    case Hive::LocalMachine:
        root.ChildNamed("Software").ChildNamed("Classes");
        break;
    case Hive::Users:
        root.ChildNamed(".Default");
        break;
    }
}

}  // namespace

std::string_view HiveRootName(Hive hive) {
    switch (hive) {
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::Users: return "HKEY_USERS";
    }
    return {};
}

std::string RegistryRootFolder() {
    if (const char* root = std::getenv("LEAF_REGISTRY"); root && *root)
        return root;
    // XDG_CONFIG_HOME is used only when it is an absolute path; a relative or empty value falls
    // through to the home folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/leafcraft/registry";
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        home = variable;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        home = user->pw_dir;
    // If neither HOME nor the password entry yields a folder, home stays empty and the result is
    // /.config/leafcraft/registry.
    return home + "/.config/leafcraft/registry";
}

std::string ProgramRegistryFolder(const std::string& programFile) {
    if (programFile.empty())
        return {};
    // For /opt/tool/bin/app the folder is /opt/tool/registry, used only when
    // /opt/tool/registry/HKEY_LOCAL_MACHINE.reg is a regular file.
    std::filesystem::path folder = std::filesystem::path(programFile).parent_path().parent_path() / "registry";
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / (std::string(HiveRootName(Hive::LocalMachine)) + ".reg"), error))
        return {};
    return folder.lexically_normal().string();
}

std::string MachineRegistryFolder() {
    if (const char* root = std::getenv("LEAF_REGISTRY"); root && *root)
        return root;
    // LEAF_REGISTRY wins here as it does in RegistryRootFolder, so one variable puts all hives in
    // one folder.
    if (std::string folder = ProgramRegistryFolder(RunningProgramFile()); !folder.empty())
        return folder;
    return RegistryRootFolder();
}

std::string HiveFolder(Hive hive) {
    // Only HKEY_CURRENT_USER stays in the user's folder; the other hives follow
    // MachineRegistryFolder.
    return hive == Hive::CurrentUser ? RegistryRootFolder() : MachineRegistryFolder();
}

bool IsStandardKey(Hive hive, const std::vector<std::string>& path) {
    // Matches the whole path, name by name without regard to case: {"software","CLASSES"} is
    // standard under HKEY_LOCAL_MACHINE, {"Software","Classes","X"} is not.
    auto is = [&](std::initializer_list<std::string_view> names) {
        if (path.size() != names.size())
            return false;
        size_t i = 0;
        for (std::string_view name : names)
            if (!EqualsNoCase(path[i++], name))
                return false;
        return true;
    };
    switch (hive) {
    case Hive::CurrentUser: return is({"Software"});
    case Hive::LocalMachine: return is({"Software"}) || is({"Software", "Classes"});
    case Hive::Users: return is({".Default"});
    }
    return false;
}

HiveStore::FileIdentity HiveStore::IdentityOf(const struct stat& info) {
    // Times become nanoseconds: 2 seconds and 5 nanoseconds give 2000000005. A change to device,
    // inode, size or either time makes the identity differ.
    return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                        info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                        info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
}

HiveStore& HiveStore::Instance() {
    // Created on first use; the one store serves all threads of the process.
    static HiveStore store;
    return store;
}

LONG HiveStore::Load(Hive hive, const std::string& path, CachedHive& cache, bool reuseSameText) {
    struct stat info {};
    // A missing file, or a path through something that is not a folder, is not an error: the hive
    // starts as its root and standard keys, with present left false. Any other stat failure is
    // ERROR_CANTREAD.
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return ERROR_CANTREAD;
        cache = CachedHive{};
        cache.known = true;
        cache.tree.emplace(std::string(HiveRootName(hive)));
        AddStandardKeys(hive, *cache.tree);
        return ERROR_SUCCESS;
    }
    std::string text;
    if (!ReadFileBytes(path, text))
        return ERROR_CANTREAD;
    FileIdentity identity = IdentityOf(info);
    // Bytes identical to those last read or written mean the kept tree, or the kept damage, still
    // describes the file even though its identity changed, as after a rewrite with the same text.
    bool sameText = cache.known && cache.present && cache.text == text;
    cache.known = true;
    cache.present = true;
    cache.identity = identity;
    if (sameText && reuseSameText)
        return cache.tree ? ERROR_SUCCESS : ERROR_BADDB;
    cache.text = std::move(text);
    cache.damage = HiveTextError{};
    // On a parse failure the tree is nullopt and damage holds the line and reason that Damage
    // reports later.
    cache.tree = ParseHiveText(cache.text, HiveRootName(hive), &cache.damage);
    if (!cache.tree)
        return ERROR_BADDB;
    AddStandardKeys(hive, *cache.tree);
    return ERROR_SUCCESS;
}

LONG HiveStore::Refresh(Hive hive, const std::string& path, CachedHive& cache, bool locked) {
    // Without the lock, an unchanged identity means no read at all. A missing file counts as
    // unchanged only if it was missing last time too.
    if (!locked && cache.known) {
        struct stat info {};
        bool unchanged;
        if (stat(path.c_str(), &info) != 0) {
            unchanged = !cache.present && (errno == ENOENT || errno == ENOTDIR);
        } else {
            FileIdentity identity = IdentityOf(info);
            unchanged = cache.present && cache.identity == identity;
        }
        if (unchanged)
            return cache.tree ? ERROR_SUCCESS : ERROR_BADDB;
    }
    // A caller holding the exclusive lock always reloads, comparing bytes rather than identity;
    // taking the shared lock here as well would wait on the exclusive flock this process already
    // holds through another descriptor.
    if (locked)
        return Load(hive, path, cache, true);
    HiveLock lock;
    if (!lock.LockShared(path + ".lock"))
        return ERROR_CANTREAD;
    return Load(hive, path, cache, true);
}

LONG HiveStore::Read(Hive hive, const Reader& read) {
    std::lock_guard guard(m_mutex);
    std::string path = HivePath(hive);
    // operator[] makes an empty entry on first use, with known false, so the first Refresh always
    // loads.
    CachedHive& cache = m_cache[path];
    if (LONG result = Refresh(hive, path, cache, false); result != ERROR_SUCCESS)
        return result;
    // read runs while m_mutex is held; a reader that calls back into the store on the same thread
    // would lock it a second time.
    return read(*cache.tree);
}

LONG HiveStore::Modify(Hive hive, const Changer& change) {
    std::lock_guard guard(m_mutex);
    std::string path = HivePath(hive);
    CachedHive& cache = m_cache[path];
    HiveLock lock;
    if (!lock.LockExclusive(path + ".lock"))
        return ERROR_CANTWRITE;
    // Under the lock the file is always read again and compared by its bytes, so a
    // change is never applied to a stale tree.
    if (LONG result = Refresh(hive, path, cache, true); result != ERROR_SUCCESS)
        return result;

    bool changed = false;
    LONG result = change(*cache.tree, changed);
    // A failing change, or one that reports no change, writes nothing to the file.
    if (result != ERROR_SUCCESS || !changed)
        return result;

    std::string text = FormatHiveText(*cache.tree, HiveRootName(hive));
    // The exclusive lock is still held, so no other writer can come between the read under it and
    // this write.
    if (!WriteFileAtomically(path, text)) {
        cache = CachedHive{};  // the tree holds a change that was not stored
        return ERROR_CANTWRITE;
    }
    struct stat info {};
    // Recording the new identity and text lets the next Read keep this tree instead of loading the
    // file just written. If stat fails the entry is cleared so the next call reads the file again,
    // while the write itself still counts as done.
    if (stat(path.c_str(), &info) != 0) {
        cache = CachedHive{};
        return ERROR_SUCCESS;
    }
    cache.known = true;
    cache.present = true;
    cache.identity = IdentityOf(info);
    cache.text = std::move(text);
    return ERROR_SUCCESS;
}

std::optional<HiveDamage> HiveStore::Damage(Hive hive) {
    std::lock_guard guard(m_mutex);
    std::string path = HivePath(hive);
    CachedHive& cache = m_cache[path];
    // Only an unparsable file gives damage; a missing file, a readable one or a read error gives
    // nullopt.
    if (Refresh(hive, path, cache, false) != ERROR_BADDB || cache.tree)
        return std::nullopt;
    return HiveDamage{path, cache.damage.line, cache.damage.reason};
}

std::string HiveStore::SetDamagedFileAside(Hive hive) {
    std::lock_guard guard(m_mutex);
    std::string path = HivePath(hive);
    CachedHive& cache = m_cache[path];
    HiveLock lock;
    if (!lock.LockExclusive(path + ".lock"))
        return std::string();
    // Checked again under the lock: another process may have set it aside already.
    if (Refresh(hive, path, cache, true) != ERROR_BADDB || cache.tree)
        return std::string();
    for (int number = 1; number < 1000; ++number) {
        std::string aside = path + ".damaged";
        if (number > 1)
            aside += "-" + std::to_string(number);
        // A new name only: link fails when anything is there, and the damaged file keeps
        // its bytes and its permissions.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            // The cleared entry makes the next call find no file and start a fresh hive with only
            // the standard keys.
            cache = CachedHive{};
            return aside;
        }
        // Only a name already taken moves on to the next number; any other link failure gives up.
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

std::string DescribeHiveDamage(const HiveDamage& damage) {
    return "The registry file \"" + damage.path + "\" is damaged at line " + std::to_string(damage.line) + ": " +
           damage.reason + ".";
}

}  // namespace leaf::registry
