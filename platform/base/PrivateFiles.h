#pragma once

// Folders and files that are the user's alone.
//
// Temporary files (auto-save copies, reports, converters' scratch files) live in the
// user's own temporary folder (GetTempFolder, Environment.h) and are made so that nobody
// else can read them or have the program write through a name planted in their place:
// a new name is taken only by creating its file exclusively, never through a symbolic
// link; a file at a fixed name is rewritten only when it is a regular file of this user.

#include <string>

namespace leaf {

// Makes folder (mode 0700) when it is missing, its parents too (each made 0700). True
// when folder is then a folder of this user that only this user can open: a folder of
// this user that others could open is closed to them (mode 0700); a symbolic link, a
// file or a folder of another user is refused (errno EPERM or ENOTDIR) and left as it is.
bool EnsurePrivateFolder(const std::string& folder);

// Creates a new file at path, mode 0600, without following a symbolic link and without
// opening a file that is there already (EEXIST then, also for a link). The descriptor,
// opened with flags (O_WRONLY or O_RDWR, plus others), or -1 with errno set.
int CreateNewPrivateFile(const std::string& path, int flags);

// Opens path for writing from its start, emptied, to rewrite a file at a fixed name: a
// missing file is made (mode 0600); an existing one is taken only when it is a regular
// file of this user with no other name (a symbolic link, a FIFO, a device, a folder, a
// file of another user or a hard link to another name gives -1 and errno EPERM, ELOOP or
// EISDIR, and is left untouched). The descriptor, or -1 with errno set.
int OpenOwnFileToRewrite(const std::string& path);

// Whether path lies in the temporary folder (GetTempFolder), where the program's
// temporary files, converters' scratch files and the work copies of builds live.
bool IsInTemporaryFolder(const std::string& path);

// The mode a new file at path is created with, before the umask narrows it: 0600 in the
// temporary folder, so that every file there is the user's alone whatever folder the
// user named for it; 0666 elsewhere, so that the user's own files take the umask's mode.
unsigned NewFileMode(const std::string& path);

}  // namespace leaf
