#pragma once

// What someone else may have put at the name where a program is about to make its own
// file, to have it write through a link or over another file, and how a test puts it there.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace leaf::test {

enum class Planted {
    Nothing,             // the name is free
    OwnFile,             // the program's own earlier file, longer than a rewrite of it
    LinkToVictim,        // a link to another file (or folder) of the user's
    LinkToFreeName,      // a link to a name nobody has taken yet
    Fifo,                // a FIFO, which would block whoever opens it
    SecondNameOfVictim,  // a hard link: a second name of another file of the user's
    Folder,              // a folder that others can open
};

// Puts `what` at `path`, making the folder that holds it unless `what` is Nothing. False
// when it could not be put there.
inline bool Plant(Planted what, const std::string& path, const std::string& victim, const std::string& freeName) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (what != Planted::Nothing) fs::create_directories(fs::path(path).parent_path(), error);
    switch (what) {
    case Planted::Nothing: return true;
    case Planted::OwnFile: std::ofstream(path) << "old report"; break;
    case Planted::LinkToVictim: fs::create_symlink(victim, path, error); break;
    case Planted::LinkToFreeName: fs::create_symlink(freeName, path, error); break;
    case Planted::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case Planted::SecondNameOfVictim: fs::create_hard_link(victim, path, error); break;
    case Planted::Folder: return fs::create_directory(path, error) && ::chmod(path.c_str(), 0777) == 0;
    }
    return !error && fs::exists(fs::symlink_status(path));
}

}  // namespace leaf::test
