// The drive table of the DOS file system, for the parts of dosfs that walk and name paths:
// each drive's host folder and current directory, the current drive, and where the host's
// current directory lay when StartDosFs looked. dosfs.h is the layer's contract; ResetDosFs,
// MapDrive, StartDosFs, SelectDrive and ChangeDir change the table.
#pragma once

#include <limits.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// As long as the host allows: a component of NAME_MAX (a path of MaxDosPathChars); a longer
// one is refused, never cut.
constexpr size_t MaxComponentChars = NAME_MAX;
constexpr int DriveC = 2;

// One folder on the way down from a drive's root: its 8.3 name (empty on a walk that needs
// only where it leads) and its real host path.
struct Level {
  std::string dosName;
  std::string hostPath;
};

// Where a path leads: the drive and the folders below its root.
struct Place {
  int drive = DriveC;
  std::vector<Level> levels;
};

// The real host path of a drive's folder; empty when the drive is not mapped.
const std::string& DriveRoot(int drive);
int CurrentDrive();
// A drive's current directory, from below its root down.
const std::vector<Level>& CurrentLevels(int drive);
// The host's current directory as StartDosFs found it, which the process never leaves: its
// real path (empty when it had none), and where it is when a DOS path reached it whole. A
// folder deeper than the host takes a whole path to is reached from there.
const std::string& HereReal();
const std::optional<Place>& HerePlace();

// Whether a real host path lies in a folder's real path, or is it.
bool Inside(std::string_view realPath, std::string_view root);
// The real path a host path leads to, when it exists and stays inside the drive.
std::optional<std::string> RealInside(const std::string& path, const std::string& root);
// The drive whose folder is the longest leading part of a real host path (the earliest
// letter among equals); -1 when none holds it.
int DriveHolding(std::string_view realPath);
// The host folder a place is.
const std::string& FolderOf(const Place& place);
// "C:\" at a drive's root, "C:\HOME\ANN" below it.
std::string AbsoluteDosPath(int drive, const std::vector<Level>& levels);
