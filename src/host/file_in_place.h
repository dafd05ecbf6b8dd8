// The host runner's own files (the shots), written whole before they take their names.
//
// The bytes go to a new file in the destination's folder (dos/safe_replacement.h), which is renamed
// over the destination only once every write and the close succeeded: whatever entry had the
// name is replaced, a symbolic link itself and never what it leads to, so that a link planted
// under a file's name cannot make the runner write anywhere else. On a failure the new file is
// removed and the entry under the name is left as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// True when write wrote the whole file to out (without closing it) and the file took the
// name hostPath.
bool WriteInPlace(const std::string& hostPath, const std::function<bool(std::FILE* out)>& write);
