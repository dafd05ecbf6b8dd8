// DOS paths taken apart and walked down from a drive's root or its current directory, for
// the parts of dosfs that resolve, search and name paths; dosfs.h is the layer's contract.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"
#include "dos/private/drives.h"
#include "dos/private/short_names.h"

// A DOS path taken apart. parts is never empty: its last element is what follows the last
// separator, empty when the path ends in one (or is only a drive).
struct DosPathParts {
  int drive = DriveC;
  bool fromRoot = false;
  std::vector<std::string_view> parts;
};

// A path as DosPathParts: DosError::PathNotFound for a malformed one, DosError::InvalidDrive
// for one on a drive that is not mapped.
DosResult<DosPathParts> ParseDosPath(std::string_view path);
// Where the walk of a path begins: its drive's root, or the drive's current directory.
Place StartPlace(const DosPathParts& parsed);
// Moves into the folder a component names: "." stays, ".." goes up but never above the
// root; a link to a folder is followed only while it stays inside the drive. Without
// withName the level's 8.3 name is left empty, for a walk that needs only where it leads.
DosError EnterFolder(Place& place, std::string_view part, bool withName);
// Walks every component but the last, which is left for the caller.
DosResult<Place> WalkToLast(const DosPathParts& parsed, bool withNames = false);
// "", "." or "..": the folder itself or its parent, never an entry.
bool IsFolderItself(std::string_view part);
// A broken link or one that leads out of the drive, which no path goes through.
bool LeadsOut(const std::string& folder, const HostEntry& entry, int drive);
