/*
 * Creates at `path` the kind of object a test plants where a program is about to make its own
 * file, first making the folder that holds it, and reports whether the object ended up there.
 */
#include "tests/support/PlantedName.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace leaf::test {

bool Plant(Planted what, const std::string& path, const std::string& victim, const std::string& freeName) {
    namespace fs = std::filesystem;
    // Nothing returns before any folder is made, so a free name keeps a parent that may not exist.
    if (what == Planted::Nothing)
        return true;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    switch (what) {
    case Planted::Nothing: break;
    case Planted::OwnFile: std::ofstream(path) << "old report"; break;  // longer than a rewrite: it must be cut
    case Planted::LinkToVictim: fs::create_symlink(victim, path, error); break;
    case Planted::LinkToFreeName: fs::create_symlink(freeName, path, error); break;
    // Fifo and Folder report their own system call's outcome and skip the check at the end.
    case Planted::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case Planted::SecondNameOfVictim: fs::create_hard_link(victim, path, error); break;
    case Planted::Folder: return fs::create_directory(path, error) && ::chmod(path.c_str(), 0777) == 0;
    }
    // symlink_status rather than status, so a link to a free name counts as planted although its
    // target does not exist.
    return !error && fs::exists(fs::symlink_status(path));
}

}  // namespace leaf::test
