/*
 * Keeps the table of 26 drives, each with a real host folder and its own current directory, plus
 * the index of the current drive and what start-up learned of the host's directory. MapDrive and
 * ResetDosFs fill the table, so mapping has to come before StartDosFs, which picks the drive and
 * directory from it. Path resolution reads this state through the small accessors, while ChangeDir
 * writes a new directory back only once the whole path has been walked.
 */
#include "dos/private/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "dos/dosfs.h"
#include "dos/private/host_names.h"
#include "dos/private/paths.h"
#include "dos/private/short_names.h"
#include "machine/ascii.h"

namespace {

struct Drive {
  std::string root;            // the real host path of the drive's folder; empty: not mapped
  std::vector<Level> current;  // the current directory, from below the root down
};

std::array<Drive, 26> Drives;
int Current = DriveC;
// The DOS path of the host's current directory as StartDosFs found it, when one reaches it.
std::optional<std::string> StartFolderPath;
// The host's directory at start-up, empty when getcwd failed; long host paths are then not
// rewritten relative to it.
std::string HereRealPath;
// The same directory as a drive and levels, set when the walk reached it whole; relative host
// paths too long for realpath are followed from here.
std::optional<Place> HereWhole;

}  // namespace

const std::string& DriveRoot(int drive) {
  return Drives[drive].root;
}

int CurrentDrive() {
  return Current;
}

const std::vector<Level>& CurrentLevels(int drive) {
  return Drives[drive].current;
}

const std::string& HereReal() {
  return HereRealPath;
}

const std::optional<Place>& HerePlace() {
  return HereWhole;
}

// Both paths must be real paths without a trailing slash. The character after the root has to be a
// slash, so "/home/ann" holds "/home/ann/x" but not "/home/anna".
bool Inside(std::string_view realPath, std::string_view root) {
  if (root == "/") return true;
  return realPath.starts_with(root) &&
         (realPath.size() == root.size() || realPath[root.size()] == '/');
}

// Links are resolved before the comparison, so a link inside root that leads out of it gives
// nothing, as does a path that does not exist.
std::optional<std::string> RealInside(const std::string& path, const std::string& root) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         std::free);
  if (!real || !Inside(real.get(), root)) return std::nullopt;
  return std::string(real.get());
}

int DriveHolding(std::string_view realPath) {
  int best = -1;
  for (int drive = 0; drive < static_cast<int>(Drives.size()); ++drive) {
    const std::string& root = Drives[drive].root;
    // The strict comparison keeps the earliest letter among equal roots. With C: at "/" and D: at
    // "/home/ann", "/home/ann/x" gives 3, which is D:.
    if (!root.empty() && Inside(realPath, root) &&
        (best < 0 || root.size() > Drives[best].root.size())) {
      best = drive;
    }
  }
  return best;
}

// The reference points into the drive table or into place, so it must not outlive a remapping or a
// change to place's levels.
const std::string& FolderOf(const Place& place) {
  return place.levels.empty() ? Drives[place.drive].root : place.levels.back().hostPath;
}

std::string AbsoluteDosPath(int drive, const std::vector<Level>& levels) {
  std::string dosPath = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) dosPath += '\\';
    dosPath += levels[i].dosName;
  }
  return dosPath;
}

void ResetDosFs() {
  ForgetKnownFolder();
  HereRealPath.clear();
  HereWhole.reset();
  Drives = {};
  Drives[DriveC].root.assign(1, '/');
  Current = DriveC;
  StartFolderPath.reset();
  ForgetFolderNames();
}

bool MapDrive(char letter, std::string_view hostDir) {
  // A NUL byte would cut the path short at c_str and map a different folder.
  if (!IsAsciiLetter(letter) || hostDir.empty() || hostDir.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostDir).c_str(), nullptr), std::free);
  struct stat status {};
  if (!real || stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  // Folder and current directory are replaced together, because the old levels hold host paths
  // below the old root.
  Drives[AsciiUpper(letter) - 'A'] = Drive{real.get(), {}};
  // The remembered DOS path may belong to another drive under the new mapping.
  ForgetKnownFolder();
  return true;
}

DosError StartDosFs() {
  StartFolderPath.reset();
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), std::free);
  const std::string here = cwd ? cwd.get() : "/";
  HereRealPath = cwd ? here : "";
  const int best = DriveHolding(here);
  // With C: mapped elsewhere the host's directory may lie on no drive: then C:'s root; a
  // folder that cannot be listed ends the walk there.
  Current = best < 0 ? DriveC : best;
  bool whole = false;
  // When a folder on the way cannot be named, the levels reached so far still become current.
  Drives[Current].current = best < 0 ? std::vector<Level>{} : LevelsOfRealPath(best, here, whole);
  if (best < 0) return DosError::InvalidDrive;
  if (whole) HereWhole = Place{best, Drives[best].current};
  // A folder deeper than a DOS path goes is current, but has no DOS path that names it whole.
  std::string dosPath = GetCurrentDir();
  if (!cwd || !whole || dosPath.size() > MaxDosPathChars) return DosError::PathNotFound;
  StartFolderPath = std::move(dosPath);
  return DosError::Ok;
}

std::optional<std::string> StartFolder() {
  return StartFolderPath;
}

std::string GetCurrentDir() {
  return AbsoluteDosPath(Current, Drives[Current].current);
}

DosError SelectDrive(char letter) {
  if (!IsAsciiLetter(letter) || Drives[AsciiUpper(letter) - 'A'].root.empty())
    return DosError::InvalidDrive;
  Current = AsciiUpper(letter) - 'A';
  return DosError::Ok;
}

DosError ChangeDir(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    if (const DosError error = SelectDrive(path[0]); error != DosError::Ok) return error;
  }
  const auto parsed = ParseDosPath(path);
  if (!parsed) return parsed.Error();
  auto place = WalkToLast(*parsed, true);
  if (!place) return place.Error();
  const DosError error = EnterFolder(*place, parsed->parts.back(), true);
  if (error != DosError::Ok) return error;
  // Reached only after every check, so a failed change leaves the drive's directory as it was,
  // though a drive letter in the path has already been selected.
  Drives[place->drive].current = std::move(place->levels);
  return DosError::Ok;
}
