#pragma once

#include <string>

namespace leaf {

// The folder for temporary files, never with a trailing '/' (except the root itself).
// TMP, else TEMP, else TMPDIR, as the user set them. Without any of them the user's own
// temporary folder, which only the user can open (mode 0700, made when missing):
// "leafcraft/tmp" in $XDG_CACHE_HOME (else ~/.cache), else "leafcraft" in
// $XDG_RUNTIME_DIR; a folder there that is not the user's is passed over, one that others
// could open is closed to them. When neither can be had, a folder of this user's own in
// /tmp.
std::string GetTempFolder();

}  // namespace leaf
