#include "dos/private/host_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "dos/dosfs.h"
#include "dos/private/short_names.h"

namespace {

// The DOS path of the host folder an entry was last asked for in, while it is the same
// folder, so that a run of entries of one folder resolves it once.
struct KnownFolder {
  std::string hostDir;
  dev_t device = 0;
  ino_t inode = 0;
  std::string dosDir;
};
std::optional<KnownFolder> LastFolder;

// The number of folders a real path goes down from the root.
size_t Depth(std::string_view realPath) {
  return static_cast<size_t>(std::count(realPath.begin(), realPath.end(), '/')) -
         (realPath == "/" ? 1 : 0);
}

// A host path of an existing folder's real path that the host takes with any name after it:
// the real path itself while it is short enough, else the way there from the current directory
// ("." itself, "../.." up to a folder it lies in, "./a/b" down, or up and then down), else the
// real path while it fits at all; nothing when neither does.
std::optional<std::string> Reachable(const std::string& realPath) {
  const std::string& here = HereReal();
  const auto takesAnyName = [](const std::string& path) {
    return path.size() + 1 + MaxComponentChars <= MaxDosPathChars;
  };
  if (takesAnyName(realPath) || here.empty()) {
    if (realPath.size() <= MaxDosPathChars) return realPath;
    return std::nullopt;
  }
  // The deepest folder that both lie in.
  size_t common = 0;
  for (size_t i = 0; i <= std::min(realPath.size(), here.size()); ++i) {
    const bool endsReal = i == realPath.size() || realPath[i] == '/';
    const bool endsHere = i == here.size() || here[i] == '/';
    if (endsReal && endsHere) common = i;
    if (i == realPath.size() || i == here.size() || realPath[i] != here[i]) break;
  }
  const size_t up = Depth(here) - Depth(common == 0 ? "/" : here.substr(0, common));
  std::string way = up == 0 ? "." : "..";
  for (size_t i = 1; i < up; ++i) way += "/..";
  way += realPath.substr(common);
  if (takesAnyName(way)) return way;
  if (realPath.size() <= MaxDosPathChars) return realPath;
  return std::nullopt;
}

}  // namespace

std::vector<Level> LevelsOfRealPath(int drive, std::string_view realPath, bool& whole) {
  std::vector<Level> levels;
  const std::string& root = DriveRoot(drive);
  const std::string_view rest = realPath.substr(std::min(realPath.size(), root.size()));
  whole = false;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const std::string& folder = levels.empty() ? root : levels.back().hostPath;
    auto dosName = DosNameOfHostEntry(folder, part);
    const auto hostPath =
        Reachable(std::string(realPath.substr(0, root.size() + std::min(end, rest.size()))));
    if (!dosName || !hostPath) return levels;
    levels.push_back({std::move(*dosName), *hostPath});
  }
  whole = true;
  return levels;
}

void ForgetKnownFolder() {
  LastFolder.reset();
}

namespace {

// Where a relative host path leads from the host's current directory, a part at a time, as
// the host goes there: for a path whose real path is longer than the host's calls can give
// (realpath). A link on the way is not followed.
std::optional<Place> PlaceFromHere(std::string_view hostPath) {
  if (!HerePlace() || hostPath.starts_with('/')) return std::nullopt;
  Place place = *HerePlace();
  size_t start = 0;
  while (start <= hostPath.size()) {
    size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view part = hostPath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Above a drive's root the host leaves the drive.
      if (place.levels.empty()) return std::nullopt;
      place.levels.pop_back();
      continue;
    }
    const std::string& folder = FolderOf(place);
    std::string path = JoinHost(folder, part);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return std::nullopt;
    auto dosName = DosNameOfHostEntry(folder, part);
    if (!dosName) return std::nullopt;
    place.levels.push_back({std::move(*dosName), std::move(path)});
  }
  return place;
}

// The drive and the folders below its root down to an existing host path; nothing where no
// mapped drive holds it, or a folder on the way cannot be read or reached.
std::optional<Place> PlaceOfHost(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostPath).c_str(), nullptr), std::free);
  if (!real) return errno == ENAMETOOLONG ? PlaceFromHere(hostPath) : std::nullopt;
  const int drive = DriveHolding(real.get());
  if (drive < 0) return std::nullopt;
  bool whole = false;
  Place place{drive, LevelsOfRealPath(drive, real.get(), whole)};
  if (!whole) return std::nullopt;
  return place;
}

// The DOS path of a place on the current drive from the current directory: "." for the
// directory itself, "A\B" below it, "..\..\C" beside it; nothing where that is longer
// than a DOS path may be.
std::optional<std::string> DosPathFromCurrent(const Place& place) {
  if (place.drive != CurrentDrive()) return std::nullopt;
  const std::vector<Level>& current = CurrentLevels(CurrentDrive());
  size_t common = 0;
  while (common < std::min(current.size(), place.levels.size()) &&
         current[common].dosName == place.levels[common].dosName) {
    ++common;
  }
  std::vector<std::string_view> parts(current.size() - common, "..");
  for (size_t i = common; i < place.levels.size(); ++i) parts.push_back(place.levels[i].dosName);
  if (parts.empty()) return ".";
  std::string dosPath;
  for (const std::string_view part : parts) {
    if (!dosPath.empty()) dosPath += '\\';
    dosPath += part;
  }
  if (dosPath.size() > MaxDosPathChars) return std::nullopt;
  return dosPath;
}

// The DOS path of a host folder, absolute where a DOS path can hold it; deeper than that, the
// path from the current directory, the one way left to name it.
std::optional<std::string> DosPathOfHostFolder(const std::string& hostDir) {
  struct stat status {};
  if (stat(hostDir.c_str(), &status) != 0) return std::nullopt;
  if (LastFolder && LastFolder->hostDir == hostDir && LastFolder->device == status.st_dev &&
      LastFolder->inode == status.st_ino) {
    return LastFolder->dosDir;
  }
  LastFolder.reset();
  const std::optional<Place> place = PlaceOfHost(hostDir);
  if (!place) return std::nullopt;
  std::string dosDir = AbsoluteDosPath(place->drive, place->levels);
  // A path from the current directory names the folder only while it stays current.
  if (dosDir.size() > MaxDosPathChars) return DosPathFromCurrent(*place);
  LastFolder = KnownFolder{hostDir, status.st_dev, status.st_ino, dosDir};
  return dosDir;
}

}  // namespace

int HostPathError(std::string_view hostPath) {
  if (hostPath.find('\0') != std::string_view::npos) return 0;
  errno = 0;
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostPath).c_str(), nullptr), std::free);
  if (!real) return errno == ENOENT ? 0 : errno;
  if (std::strlen(real.get()) > MaxDosPathChars) return ENAMETOOLONG;
  return 0;
}

std::optional<std::string> DosPathOfHost(std::string_view hostPath) {
  const std::optional<Place> place = PlaceOfHost(hostPath);
  if (!place) return std::nullopt;
  std::string dosPath = AbsoluteDosPath(place->drive, place->levels);
  if (dosPath.size() > MaxDosPathChars) return std::nullopt;
  return dosPath;
}

std::optional<DosEntry> DosEntryOfHost(std::string_view hostPath) {
  std::string path(hostPath);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  SearchRec search;
  constexpr uint8_t AnyEntry = DirectoryAttr | ArchiveAttr | HiddenAttr | SysFileAttr;
  // A name that a DOS path could not hold as one plain component: only the whole path,
  // links resolved, names it.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\*?:") != std::string::npos) {
    const auto dosPath = DosPathOfHost(path);
    if (!dosPath || FindFirst(*dosPath, AnyEntry, search) != DosError::Ok) return std::nullopt;
    return DosEntry{*dosPath, search.found};
  }
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const auto dosDir = DosPathOfHostFolder(dir);
  if (!dosDir) return std::nullopt;
  // An entry of the current directory itself is named by its name alone.
  const std::string folder = *dosDir == "."            ? ""
                             : dosDir->ends_with('\\') ? *dosDir
                                                       : *dosDir + "\\";
  if (FindFirst(folder + name, AnyEntry, search) != DosError::Ok) return std::nullopt;
  return DosEntry{folder + search.found.name, search.found};
}
