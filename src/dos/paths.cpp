/*
 * Translates DOS paths to host paths one component at a time. ParseDosPath cuts the path into
 * parts, StartPlace picks the root or the drive's current folder, and EnterFolder moves a Place
 * down or up from there. WalkToLast stops before the last part, because its callers differ in what
 * they accept there: ResolveDosPath lets it be missing, so that MakeDir can create it. Links are
 * followed only while they resolve inside the drive's root.
 */
#include "dos/private/paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "dos/dosfs.h"
#include "machine/ascii.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLink(const std::string& path, unsigned char type) {
  // Some file systems leave the entry type unknown, and only then is lstat's extra call needed.
  if (type != DT_UNKNOWN) return type == DT_LNK;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The host folder a host path names its last entry in.
std::string FolderOfHostPath(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  // A bare name lies in the working folder, and "/A" lies in "/", not in an empty path.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Whether a real host path lies below a folder, as the folder resolves now.
bool RealPathBelow(std::string_view realPath, const std::string& hostFolder) {
  // realpath allocates its result with malloc, hence the deleter. A folder that no longer resolves
  // gives false, and so does a path equal to the folder.
  const std::unique_ptr<char, decltype(&std::free)> folder(realpath(hostFolder.c_str(), nullptr),
                                                           std::free);
  return folder && realPath != folder.get() && Inside(realPath, folder.get());
}

}  // namespace

// The parts are views into path, so the caller's characters must outlive the result. There is at
// least one part, which callers of parts.back() rely on.
DosResult<DosPathParts> ParseDosPath(std::string_view path) {
  if (path.size() > MaxDosPathChars || path.find('\0') != std::string_view::npos) {
    return DosError::PathNotFound;
  }
  DosPathParts parsed;
  parsed.drive = CurrentDrive();
  // The drive number counts from A as 0, so "c:" gives 2. "C:A" starts in that drive's current
  // folder, "C:\A" at its root.
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    parsed.drive = AsciiUpper(path[0]) - 'A';
    path.remove_prefix(2);
  }
  if (DriveRoot(parsed.drive).empty()) return DosError::InvalidDrive;
  parsed.fromRoot = !path.empty() && IsSeparator(path[0]);
  // Two separators in a row count as one.
  size_t start = 0;
  // The step at i == path.size() acts as a closing separator, so the last part is stored too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i - start > MaxComponentChars) return DosError::PathNotFound;
    if (i > start) parsed.parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  // An empty last part means the folder itself: "A\" gives "A" and "", and "C:" gives just "".
  if (path.empty() || IsSeparator(path.back()) || parsed.parts.empty()) parsed.parts.emplace_back();
  return parsed;
}

Place StartPlace(const DosPathParts& parsed) {
  return Place{parsed.drive, parsed.fromRoot ? std::vector<Level>{} : CurrentLevels(parsed.drive)};
}

// Changes place only on success. ".." at the root stays there, so no path climbs above the drive.
DosError EnterFolder(Place& place, std::string_view part, bool withName) {
  if (part.empty() || part == ".") return DosError::Ok;
  if (part == "..") {
    if (!place.levels.empty()) place.levels.pop_back();
    return DosError::Ok;
  }
  const std::string& folder = FolderOf(place);
  const DosResult<HostEntry> entry = LookUpEntry(folder, part, withName);
  if (!entry) {
    // A missing folder on the way is a path error; a missing file can only be the last part.
    return entry.Error() == DosError::FileNotFound ? DosError::PathNotFound : entry.Error();
  }
  std::string path = JoinHost(folder, entry->hostName);
  if (entry->type != DT_DIR) {
    if (entry->type != DT_LNK && entry->type != DT_UNKNOWN) return DosError::PathNotFound;
    const auto real = RealInside(path, DriveRoot(place.drive));
    struct stat status {};
    if (!real || stat(real->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return DosError::PathNotFound;
    }
    // The level keeps the link's DOS name but the target's real path. As ".." pops a level, it
    // returns to the folder holding the link, not to the target's parent.
    path = *real;
  }
  place.levels.push_back({entry->dosName, std::move(path)});
  return DosError::Ok;
}

// The last part is neither looked up nor checked here.
DosResult<Place> WalkToLast(const DosPathParts& parsed, bool withNames) {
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

bool LeadsOut(const std::string& folder, const HostEntry& entry, int drive) {
  const std::string path = JoinHost(folder, entry.hostName);
  return IsLink(path, entry.type) && !RealInside(path, DriveRoot(drive));
}

// Replaces only the parts whose DOS name differs, keeping drive, separators and dots as written.
// If "Documents" has the DOS name DOCUME~1, "C:\Documents\A.TXT" is copied up to 3, the name is
// added, and copying resumes at 12, giving "C:\DOCUME~1\A.TXT".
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
      // This also keeps the empty part added by ParseDosPath, which does not point into dosPath,
      // from the subtraction below.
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
    // The result can be ignored: these parts always give Ok.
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
  // A new name is made in upper case, and exists is false so that callers can tell it from a found
  // entry.
  return HostPath{JoinHost(folder, AsciiUpperCase(last)), false};
}

// Failures of the DOS lookup all become ENOENT. stat follows links, so a dangling one is reported
// although its entry was found.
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

DosError MakeDir(std::string_view path) {
  const auto host = ResolveDosPath(path);
  if (!host) return host.Error();
  // Any existing entry, file or folder, refuses the new one.
  if (host->exists) return DosError::AccessDenied;
  if (mkdir(host->path.c_str(), 0777) != 0) return DosErrorFromErrno(errno);
  return DosError::Ok;
}

DosError EraseFile(std::string_view path) {
  const auto host = ResolveDosPath(path);
  if (!host) return host.Error();
  if (!host->exists) return DosError::FileNotFound;
  struct stat status {};
  // lstat looks at the link itself, so a link to a folder passes the folder test and unlink
  // removes the link alone.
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

// Both sides are resolved before comparing, so a link in one folder to a file in a sibling folder
// gives false.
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

// Judges the file already open, so renaming or replacing hostPath's last entry afterwards does not
// change which file is tested.
bool OpenFileInsideItsFolder(int fd, const std::string& hostPath) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // The host names an open file's place through its descriptor's entry in /proc.
  char place[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), place, sizeof place);
  // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
  // incomplete and is refused.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof place) return false;
  return RealPathBelow(std::string_view(place, static_cast<size_t>(length)),
                       FolderOfHostPath(hostPath));
}

// The three strings joined give path again: "C:\A\B.C.D" splits into "C:\A\", "B" and ".C.D", cut
// at the first dot.
PathParts SplitPath(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  const size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view file = path.substr(nameStart);
  const size_t dot = file.find('.');
  return PathParts{std::string(path.substr(0, nameStart)), std::string(file.substr(0, dot)),
                   dot == std::string_view::npos ? "" : std::string(file.substr(dot))};
}
