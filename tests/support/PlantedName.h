#pragma once

// What someone else may have put at the name where a program is about to make its own
// file, to have it write through a link or over another file, and how a test puts it there.

#include <string>

namespace leaf::test {

enum class Planted {
    Nothing,             // the name is free
    OwnFile,             // the program's own earlier file ("old report")
    LinkToVictim,        // a link to another file (or folder) of the user's
    LinkToFreeName,      // a link to a name nobody has taken yet
    Fifo,                // a FIFO, which would block whoever opens it
    SecondNameOfVictim,  // a hard link: a second name of another file of the user's
    Folder,              // a folder that others can open
};

// Puts `what` at `path`, making the folder that holds it unless `what` is Nothing. False
// when it could not be put there.
bool Plant(Planted what, const std::string& path, const std::string& victim, const std::string& freeName);

}  // namespace leaf::test
