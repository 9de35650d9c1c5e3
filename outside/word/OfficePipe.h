#pragma once

// The office program's pipe. Started headless, the office program listens on a Unix
// socket named after its profile folder, "OSL_PIPE_<uid>_SingleOfficeIPC_<hash>", in
// /tmp (or /var/tmp where /tmp takes no files), whatever the temporary folder variables
// say, and removes it when it ends normally. A killed program leaves it behind; the
// stand-in removes the pipe of each profile folder it owned once that folder's run is
// over (the program ended, or the process that ran it is gone).

#include <string>
#include <vector>

namespace wordstub {

// The folders the office program makes its pipes in.
const std::vector<std::string>& OfficePipeFolders();

// The name of the pipe of an office program run with the profile folder whose URL is
// profileUrl: the MD5 digest of the URL's UTF-16LE bytes, each byte in lower-case hex
// without leading zeros.
std::string OfficePipeName(const std::string& profileUrl);

// Removes the pipe of the profile folder with that URL from the pipe folders when it is
// a socket of this user's that nobody listens on any more. A live program's pipe, and
// anything that is not a socket of this user's, stays.
void RemoveOfficePipe(const std::string& profileUrl, const std::vector<std::string>& pipeFolders = OfficePipeFolders());

// The MD5 digest (RFC 1321) of the bytes.
std::string Md5Digest(const std::string& bytes);

}  // namespace wordstub
