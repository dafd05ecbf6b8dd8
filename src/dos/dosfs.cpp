#include "dos/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dos/host_fd.h"
#include "dos/private/short_names.h"
#include "machine/ascii.h"

struct SearchFolder {
  explicit SearchFolder(int fd) : open(fd) {}
  HostFd open;
  size_t first = 0;       // the first match that came from the folder's listing
  FolderListing listing;  // the listing they came from
  // Where each is in it, from first on; Examined: its details were looked up already.
  std::vector<uint32_t> places;
  static constexpr uint32_t Examined = UINT32_MAX;
};

namespace {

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

struct Drive {
  std::string root;            // the real host path of the drive's folder; empty: not mapped
  std::vector<Level> current;  // the current directory, from below the root down
};

std::array<Drive, 26> Drives;
int CurrentDrive = DriveC;
// The DOS path of the host's current directory as StartDosFs found it, when one reaches it.
std::optional<std::string> StartFolderPath;
// The real path of the host's current directory as StartDosFs found it, which the process
// never leaves: a folder deeper than the host takes a whole path to is reached from there.
std::string HereReal;

// The DOS path of the host folder an entry was last asked for in, while it is the same
// folder, so that a run of entries of one folder resolves it once.
struct KnownFolder {
  std::string hostDir;
  dev_t device = 0;
  ino_t inode = 0;
  std::string dosDir;
};
std::optional<KnownFolder> LastFolder;

// Where a path leads: the drive and the folders below its root.
struct Place {
  int drive = DriveC;
  std::vector<Level> levels;
};

// Where the host's current directory is, as StartDosFs found it whole.
std::optional<Place> HerePlace;

// A DOS path taken apart. parts is never empty: its last element is what follows the last
// separator, empty when the path ends in one (or is only a drive).
struct DosPathParts {
  int drive = DriveC;
  bool fromRoot = false;
  std::vector<std::string_view> parts;
};

struct EntryInfo {
  uint8_t attr = 0;
  uint64_t size = 0;
};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool Inside(std::string_view realPath, std::string_view root) {
  if (root == "/") return true;
  return realPath.starts_with(root) &&
         (realPath.size() == root.size() || realPath[root.size()] == '/');
}

// The real path a host path leads to, when it exists and stays inside the drive.
std::optional<std::string> RealInside(const std::string& path, const std::string& root) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         std::free);
  if (!real || !Inside(real.get(), root)) return std::nullopt;
  return std::string(real.get());
}

bool IsLink(const std::string& path, unsigned char type) {
  if (type != DT_UNKNOWN) return type == DT_LNK;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A broken link or one that leads out of the drive, which no path goes through.
bool LeadsOut(const std::string& folder, const HostEntry& entry, int drive) {
  const std::string path = JoinHost(folder, entry.hostName);
  return IsLink(path, entry.type) && !RealInside(path, Drives[drive].root);
}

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
  const auto takesAnyName = [](const std::string& path) {
    return path.size() + 1 + MaxComponentChars <= MaxDosPathChars;
  };
  if (takesAnyName(realPath) || HereReal.empty()) {
    if (realPath.size() <= MaxDosPathChars) return realPath;
    return std::nullopt;
  }
  // The deepest folder that both lie in.
  size_t common = 0;
  for (size_t i = 0; i <= std::min(realPath.size(), HereReal.size()); ++i) {
    const bool endsReal = i == realPath.size() || realPath[i] == '/';
    const bool endsHere = i == HereReal.size() || HereReal[i] == '/';
    if (endsReal && endsHere) common = i;
    if (i == realPath.size() || i == HereReal.size() || realPath[i] != HereReal[i]) break;
  }
  const size_t up = Depth(HereReal) - Depth(common == 0 ? "/" : HereReal.substr(0, common));
  std::string way = up == 0 ? "." : "..";
  for (size_t i = 1; i < up; ++i) way += "/..";
  way += realPath.substr(common);
  if (takesAnyName(way)) return way;
  if (realPath.size() <= MaxDosPathChars) return realPath;
  return std::nullopt;
}

// The folders below a drive's root down to a real host path inside it, each under its own
// host name (a real path has no links in it), and each as the host reaches it (Reachable); as
// far as the folders can be read and reached.
std::vector<Level> LevelsOfRealPath(int drive, std::string_view realPath, bool& whole) {
  std::vector<Level> levels;
  const std::string& root = Drives[drive].root;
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

// The drive whose folder is the longest leading part of a real host path (the earliest
// letter among equals); -1 when none holds it.
int DriveHolding(std::string_view realPath) {
  int best = -1;
  for (int drive = 0; drive < static_cast<int>(Drives.size()); ++drive) {
    const std::string& root = Drives[drive].root;
    if (!root.empty() && Inside(realPath, root) &&
        (best < 0 || root.size() > Drives[best].root.size())) {
      best = drive;
    }
  }
  return best;
}

// A broken link, one that leads out of the drive, a FIFO, a socket or a device is a system
// entry, so that a search never hands the program something that would block or harm it.
// The entry is looked at as name from the folder open as folderFd, or as a whole path.
EntryInfo Examine(int folderFd, const char* name, const std::string& folder, const HostEntry& entry,
                  const std::string& root) {
  bool isLink = entry.type == DT_LNK;
  struct stat status {};
  if (entry.type == DT_UNKNOWN) {
    isLink = fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  }
  const bool usable = (!isLink || RealInside(JoinHost(folder, entry.hostName), root)) &&
                      fstatat(folderFd, name, &status, 0) == 0;
  EntryInfo info;
  if (usable && S_ISDIR(status.st_mode)) {
    info.attr = DirectoryAttr;
  } else if (usable && S_ISREG(status.st_mode)) {
    info.attr = ArchiveAttr;
    info.size = static_cast<uint64_t>(status.st_size);
  } else {
    info.attr = SysFileAttr;
  }
  if (entry.hostName.starts_with('.')) info.attr |= HiddenAttr;
  if ((info.attr & (DirectoryAttr | ArchiveAttr)) && faccessat(folderFd, name, W_OK, 0) != 0) {
    info.attr |= ReadOnlyAttr;
  }
  return info;
}

// The attributes a listed entry's type and name give.
uint8_t KindOf(const HostEntry& entry) {
  uint8_t attr = entry.type == DT_DIR   ? DirectoryAttr
                 : entry.type == DT_REG ? ArchiveAttr
                                        : SysFileAttr;
  if (entry.hostName.starts_with('.')) attr |= HiddenAttr;
  return attr;
}

// The size of a plain file and the read-only bit of a file or folder, as the host has them now.
void AddDetails(const HostFd& open, const std::string& hostName, FoundEntry& entry) {
  const char* name = hostName.c_str();
  struct stat status {};
  if ((entry.attr & ArchiveAttr) && fstatat(open.Fd(), name, &status, 0) == 0 &&
      S_ISREG(status.st_mode)) {
    entry.size = static_cast<uint64_t>(status.st_size);
  }
  if ((entry.attr & (DirectoryAttr | ArchiveAttr)) && faccessat(open.Fd(), name, W_OK, 0) != 0) {
    entry.attr |= ReadOnlyAttr;
  }
}

bool Wanted(uint8_t entryAttr, uint8_t askedAttr) {
  return (entryAttr & (HiddenAttr | SysFileAttr | DirectoryAttr) & ~askedAttr) == 0;
}

DosResult<DosPathParts> ParseDosPath(std::string_view path) {
  if (path.size() > MaxDosPathChars || path.find('\0') != std::string_view::npos) {
    return DosError::PathNotFound;
  }
  DosPathParts parsed;
  parsed.drive = CurrentDrive;
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    parsed.drive = AsciiUpper(path[0]) - 'A';
    path.remove_prefix(2);
  }
  if (Drives[parsed.drive].root.empty()) return DosError::InvalidDrive;
  parsed.fromRoot = !path.empty() && IsSeparator(path[0]);
  // Two separators in a row count as one.
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i - start > MaxComponentChars) return DosError::PathNotFound;
    if (i > start) parsed.parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  if (path.empty() || IsSeparator(path.back()) || parsed.parts.empty()) parsed.parts.emplace_back();
  return parsed;
}

Place StartPlace(const DosPathParts& parsed) {
  return Place{parsed.drive, parsed.fromRoot ? std::vector<Level>{} : Drives[parsed.drive].current};
}

const std::string& FolderOf(const Place& place) {
  return place.levels.empty() ? Drives[place.drive].root : place.levels.back().hostPath;
}

// Moves into the folder a component names: "." stays, ".." goes up but never above the
// root; a link to a folder is followed only while it stays inside the drive. Without
// withName the level's 8.3 name is left empty, for a walk that needs only where it leads.
DosError EnterFolder(Place& place, std::string_view part, bool withName) {
  if (part.empty() || part == ".") return DosError::Ok;
  if (part == "..") {
    if (!place.levels.empty()) place.levels.pop_back();
    return DosError::Ok;
  }
  const std::string& folder = FolderOf(place);
  const DosResult<HostEntry> entry = LookUpEntry(folder, part, withName);
  if (!entry) {
    return entry.Error() == DosError::FileNotFound ? DosError::PathNotFound : entry.Error();
  }
  std::string path = JoinHost(folder, entry->hostName);
  if (entry->type != DT_DIR) {
    if (entry->type != DT_LNK && entry->type != DT_UNKNOWN) return DosError::PathNotFound;
    const auto real = RealInside(path, Drives[place.drive].root);
    struct stat status {};
    if (!real || stat(real->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return DosError::PathNotFound;
    }
    path = *real;
  }
  place.levels.push_back({entry->dosName, std::move(path)});
  return DosError::Ok;
}

// Walks every component but the last, which is left for the caller.
DosResult<Place> WalkToLast(const DosPathParts& parsed, bool withNames = false) {
  Place place = StartPlace(parsed);
  for (size_t i = 0; i + 1 < parsed.parts.size(); ++i) {
    if (const DosError error = EnterFolder(place, parsed.parts[i], withNames);
        error != DosError::Ok) {
      return error;
    }
  }
  return place;
}

bool IsFolderItself(std::string_view part) {
  return part.empty() || part == "." || part == "..";
}

bool HasWildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

// The 11 characters of a name's or a mask's name and extension fields, blank-filled, as DOS
// compares them; "*" fills the rest of its field with "?", characters beyond a field are cut.
using Fields = std::array<char, 11>;
Fields ToFields(std::string_view name) {
  Fields fields;
  fields.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), fields.begin());
    return fields;
  }
  const auto fill = [&fields](std::string_view part, size_t first, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + static_cast<ptrdiff_t>(first + i),
                  fields.begin() + static_cast<ptrdiff_t>(first + width), '?');
        return;
      }
      fields[first + i] = AsciiUpper(part[i]);
    }
  };
  const size_t dot = name.find('.');
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return fields;
}

bool FieldsMatch(const Fields& mask, const Fields& name) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}

DosError Finish(SearchRec& search, bool wildcards) {
  if (search.matches.empty()) return wildcards ? DosError::NoMoreFiles : DosError::FileNotFound;
  return FindNext(search);
}

}  // namespace

DosError DosErrorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    default:
      return DosError::AccessDenied;
  }
}

void ResetDosFs() {
  LastFolder.reset();
  HereReal.clear();
  HerePlace.reset();
  Drives = {};
  Drives[DriveC].root.assign(1, '/');
  CurrentDrive = DriveC;
  StartFolderPath.reset();
  ForgetFolderNames();
}

bool MapDrive(char letter, std::string_view hostDir) {
  if (!IsAsciiLetter(letter) || hostDir.empty() || hostDir.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostDir).c_str(), nullptr), std::free);
  struct stat status {};
  if (!real || stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  Drives[AsciiUpper(letter) - 'A'] = Drive{real.get(), {}};
  LastFolder.reset();
  return true;
}

DosError StartDosFs() {
  StartFolderPath.reset();
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), std::free);
  const std::string here = cwd ? cwd.get() : "/";
  HereReal = cwd ? here : "";
  const int best = DriveHolding(here);
  // With C: mapped elsewhere the host's directory may lie on no drive: then C:'s root; a
  // folder that cannot be listed ends the walk there.
  CurrentDrive = best < 0 ? DriveC : best;
  bool whole = false;
  Drives[CurrentDrive].current =
      best < 0 ? std::vector<Level>{} : LevelsOfRealPath(best, here, whole);
  if (best < 0) return DosError::InvalidDrive;
  if (whole) HerePlace = Place{best, Drives[best].current};
  // A folder deeper than a DOS path goes is current, but has no DOS path that names it whole.
  std::string dosPath = GetCurrentDir();
  if (!cwd || !whole || dosPath.size() > MaxDosPathChars) return DosError::PathNotFound;
  StartFolderPath = std::move(dosPath);
  return DosError::Ok;
}

std::optional<std::string> StartFolder() {
  return StartFolderPath;
}

int HostPathError(std::string_view hostPath) {
  if (hostPath.find('\0') != std::string_view::npos) return 0;
  errno = 0;
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostPath).c_str(), nullptr), std::free);
  if (!real) return errno == ENOENT ? 0 : errno;
  if (std::strlen(real.get()) > MaxDosPathChars) return ENAMETOOLONG;
  return 0;
}

namespace {

// Where a relative host path leads from the host's current directory, a part at a time, as
// the host goes there: for a path whose real path is longer than the host's calls can give
// (realpath). A link on the way is not followed.
std::optional<Place> PlaceFromHere(std::string_view hostPath) {
  if (!HerePlace || hostPath.starts_with('/')) return std::nullopt;
  Place place = *HerePlace;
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

// "C:\" at a drive's root, "C:\HOME\ANN" below it.
std::string AbsoluteDosPath(int drive, const std::vector<Level>& levels) {
  std::string dosPath = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) dosPath += '\\';
    dosPath += levels[i].dosName;
  }
  return dosPath;
}

// The DOS path of a place on the current drive from the current directory: "." for the
// directory itself, "A\B" below it, "..\..\C" beside it; nothing where that is longer
// than a DOS path may be.
std::optional<std::string> DosPathFromCurrent(const Place& place) {
  if (place.drive != CurrentDrive) return std::nullopt;
  const std::vector<Level>& current = Drives[CurrentDrive].current;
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

std::optional<std::string> DosPathOfHost(std::string_view hostPath) {
  const std::optional<Place> place = PlaceOfHost(hostPath);
  if (!place) return std::nullopt;
  std::string dosPath = AbsoluteDosPath(place->drive, place->levels);
  if (dosPath.size() > MaxDosPathChars) return std::nullopt;
  return dosPath;
}

std::optional<std::string> DosNamesOf(std::string_view dosPath) {
  const auto parsed = ParseDosPath(dosPath);
  if (!parsed) return std::nullopt;
  Place place = StartPlace(*parsed);
  std::string named;
  size_t copied = 0;
  for (size_t i = 0; i < parsed->parts.size(); ++i) {
    const std::string_view part = parsed->parts[i];
    std::string dosName;
    if (IsFolderItself(part) || i + 1 < parsed->parts.size()) {
      if (EnterFolder(place, part, true) != DosError::Ok) return std::nullopt;
      if (IsFolderItself(part)) continue;
      dosName = place.levels.back().dosName;
    } else {
      const auto entry = LookUpEntry(FolderOf(place), part, true);
      if (!entry || LeadsOut(FolderOf(place), *entry, place.drive)) return std::nullopt;
      dosName = entry->dosName;
    }
    if (EqualIgnoringCase(dosName, part)) continue;
    const size_t at = static_cast<size_t>(part.data() - dosPath.data());
    named.append(dosPath.substr(copied, at - copied));
    named += dosName;
    copied = at + part.size();
  }
  named.append(dosPath.substr(copied));
  return named;
}

DosResult<HostPath> ResolveDosPath(std::string_view dosPath) {
  const auto parsed = ParseDosPath(dosPath);
  if (!parsed) return parsed.Error();
  auto place = WalkToLast(*parsed);
  if (!place) return place.Error();
  const std::string_view last = parsed->parts.back();
  if (IsFolderItself(last)) {
    EnterFolder(*place, last, false);
    return HostPath{FolderOf(*place), true};
  }
  const std::string& folder = FolderOf(*place);
  const DosResult<HostEntry> entry = LookUpEntry(folder, last, false);
  if (entry) {
    if (LeadsOut(folder, *entry, place->drive)) return DosError::AccessDenied;
    return HostPath{JoinHost(folder, entry->hostName), true};
  }
  if (entry.Error() != DosError::FileNotFound) return entry.Error();
  if (!IsShortName(last)) return DosError::PathNotFound;
  return HostPath{JoinHost(folder, AsciiUpperCase(last)), false};
}

int HostReachError(std::string_view dosPath) {
  const auto parsed = ParseDosPath(dosPath);
  if (!parsed) return ENOENT;
  const auto place = WalkToLast(*parsed);
  if (!place) return ENOENT;
  const std::string& folder = FolderOf(*place);
  const DosResult<HostEntry> entry = LookUpEntry(folder, parsed->parts.back(), false);
  if (!entry) return ENOENT;
  struct stat status {};
  return stat(JoinHost(folder, entry->hostName).c_str(), &status) == 0 ? 0 : errno;
}

DosError FindFirst(std::string_view mask, uint8_t attr, SearchRec& search) {
  search = SearchRec{};
  const auto parsed = ParseDosPath(mask);
  if (!parsed) return parsed.Error();
  const auto place = WalkToLast(*parsed);
  if (!place) return place.Error();
  const std::string_view name = parsed->parts.back();
  const bool wildcards = HasWildcards(name);
  if (name.empty()) return DosError::FileNotFound;

  // "." and ".." stand for the folder and its parent, which a drive's root has not.
  const bool dotsWanted = (attr & DirectoryAttr) && !place->levels.empty();
  const Fields maskFields = ToFields(name);
  for (const std::string_view dots : {".", ".."}) {
    if (dotsWanted && (wildcards ? FieldsMatch(maskFields, ToFields(dots)) : name == dots)) {
      search.matches.push_back({std::string(dots), 0, DirectoryAttr});
    }
  }
  const size_t dotCount = search.matches.size();
  if (name == "." || name == "..") return Finish(search, false);

  const std::string& folder = FolderOf(*place);
  const std::string& root = Drives[place->drive].root;
  if (!wildcards) {
    const DosResult<HostEntry> entry = LookUpEntry(folder, name, true);
    if (!entry && entry.Error() != DosError::FileNotFound) return entry.Error();
    if (entry) {
      // One entry is looked at by its whole path: opening the folder would cost two calls more.
      const std::string path = JoinHost(folder, entry->hostName);
      const EntryInfo info = Examine(AT_FDCWD, path.c_str(), folder, *entry, root);
      if (Wanted(info.attr, attr)) search.matches.push_back({entry->dosName, info.size, info.attr});
    }
    return Finish(search, false);
  }

  DosResult<FolderListing> listing = ListFolder(folder);
  if (!listing) return listing.Error();
  auto host =
      std::make_shared<SearchFolder>(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (host->open.Fd() < 0) return FolderErrorFromErrno(errno);
  host->listing = *std::move(listing);
  // The entry's kind comes from the listing; its size and read-only bit are looked up only
  // when FindNext hands it out. A link's kind is its target's, so it is examined at once.
  // Sorted by the name zero-filled to 12 bytes, read as two numbers from its first byte on,
  // which order as the names do.
  struct Match {
    std::array<char, 12> name{};
    uint64_t high = 0;
    uint32_t low = 0;
    uint32_t place = 0;
    EntryInfo info;
  };
  const std::vector<HostEntry>& entries = *host->listing;
  // Room for every entry, which only the pages a search fills take: growing would copy them.
  std::vector<Match> found;
  found.reserve(entries.size());
  for (uint32_t at = 0; at < entries.size(); ++at) {
    const HostEntry& entry = entries[at];
    if (!FieldsMatch(maskFields, ToFields(entry.dosName))) continue;
    Match match{{}, 0, 0, at, {KindOf(entry), 0}};
    entry.dosName.copy(match.name.data(), match.name.size());
    for (size_t i = 0; i < 8; ++i) match.high = match.high << 8 | uint8_t(match.name[i]);
    for (size_t i = 8; i < 12; ++i) match.low = match.low << 8 | uint8_t(match.name[i]);
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
      match.info = Examine(host->open.Fd(), entry.hostName.c_str(), folder, entry, root);
      match.place = SearchFolder::Examined;
    }
    if (Wanted(match.info.attr, attr)) found.push_back(match);
  }
  std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  search.matches.reserve(search.matches.size() + found.size());
  host->places.reserve(found.size());
  for (const Match& match : found) {
    const size_t length =
        std::find(match.name.begin(), match.name.end(), '\0') - match.name.begin();
    search.matches.push_back(
        {std::string(match.name.data(), length), match.info.size, match.info.attr});
    host->places.push_back(match.place);
  }
  host->first = dotCount;
  search.folder = std::move(host);
  return Finish(search, true);
}

DosError FindNext(SearchRec& search) {
  if (search.next >= search.matches.size()) return DosError::NoMoreFiles;
  FoundEntry& entry = search.matches[search.next];
  if (search.folder && search.next >= search.folder->first) {
    const uint32_t place = search.folder->places[search.next - search.folder->first];
    if (place != SearchFolder::Examined) {
      AddDetails(search.folder->open, (*search.folder->listing)[place].hostName, entry);
    }
  }
  search.found = entry;
  ++search.next;
  return DosError::Ok;
}

std::string GetCurrentDir() {
  return AbsoluteDosPath(CurrentDrive, Drives[CurrentDrive].current);
}

DosError SelectDrive(char letter) {
  if (!IsAsciiLetter(letter) || Drives[AsciiUpper(letter) - 'A'].root.empty())
    return DosError::InvalidDrive;
  CurrentDrive = AsciiUpper(letter) - 'A';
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
  Drives[place->drive].current = std::move(place->levels);
  return DosError::Ok;
}

DosError MakeDir(std::string_view path) {
  const auto host = ResolveDosPath(path);
  if (!host) return host.Error();
  if (host->exists) return DosError::AccessDenied;
  if (mkdir(host->path.c_str(), 0777) != 0) return DosErrorFromErrno(errno);
  return DosError::Ok;
}

DosError EraseFile(std::string_view path) {
  const auto host = ResolveDosPath(path);
  if (!host) return host.Error();
  if (!host->exists) return DosError::FileNotFound;
  struct stat status {};
  if (lstat(host->path.c_str(), &status) != 0) return DosErrorFromErrno(errno);
  if (S_ISDIR(status.st_mode)) return DosError::AccessDenied;
  // DOS refuses to erase a read-only file, whatever its folder allows; a link has no such bit
  // of its own, and what it leads to is not what is erased.
  if (!S_ISLNK(status.st_mode) && access(host->path.c_str(), W_OK) != 0) {
    return DosError::AccessDenied;
  }
  if (unlink(host->path.c_str()) != 0) return DosErrorFromErrno(errno);
  return DosError::Ok;
}

namespace {

// The host folder a host path names its last entry in.
std::string FolderOfHostPath(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Whether a real host path lies below a folder, as the folder resolves now.
bool RealPathBelow(std::string_view realPath, const std::string& hostFolder) {
  const std::unique_ptr<char, decltype(&std::free)> folder(realpath(hostFolder.c_str(), nullptr),
                                                           std::free);
  return folder && realPath != folder.get() && Inside(realPath, folder.get());
}

}  // namespace

bool FileInsideItsFolder(std::string_view dosPath) {
  const auto host = ResolveDosPath(dosPath);
  struct stat status {};
  if (!host || !host->exists || stat(host->path.c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return false;
  }
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(host->path.c_str(), nullptr),
                                                         std::free);
  return real && RealPathBelow(real.get(), FolderOfHostPath(host->path));
}

bool OpenFileInsideItsFolder(int fd, const std::string& hostPath) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // The host names an open file's place through its descriptor's entry in /proc.
  char place[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), place, sizeof place);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof place) return false;
  return RealPathBelow(std::string_view(place, static_cast<size_t>(length)),
                       FolderOfHostPath(hostPath));
}

PathParts SplitPath(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  const size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view file = path.substr(nameStart);
  const size_t dot = file.find('.');
  return PathParts{std::string(path.substr(0, nameStart)), std::string(file.substr(0, dot)),
                   dot == std::string_view::npos ? "" : std::string(file.substr(dot))};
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
