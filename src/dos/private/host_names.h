// The DOS names of host paths, for the parts of dosfs: the folders down to a real host path
// by their 8.3 names, and the one folder whose DOS path is remembered while it stays the same.
#pragma once

#include <string_view>
#include <vector>

#include "dos/private/drives.h"

// The folders below a drive's root down to a real host path inside it, each under its own
// host name (a real path has no links in it), and each as the host reaches it (Reachable); as
// far as the folders can be read and reached.
std::vector<Level> LevelsOfRealPath(int drive, std::string_view realPath, bool& whole);
// The remembered folder is forgotten, as when the drives change.
void ForgetKnownFolder();
