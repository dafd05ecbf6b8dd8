#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/host_fd.h"

namespace {

// As long as the host allows: a path of PATH_MAX with its NUL, a component of NAME_MAX; a
// longer one is refused, never cut.
constexpr size_t MaxDosPathChars = PATH_MAX - 1;
constexpr size_t MaxComponentChars = NAME_MAX;
constexpr int DriveC = 2;

// One folder on the way down from a drive's root: its 8.3 name and its real host path.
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

// The 8.3 names given in one host folder. An entry keeps its name while it exists, so a
// name stays stable for the run even when a later entry would have changed the choice.
struct FolderNames {
  struct Given {
    std::string dosName;
    uint64_t seenIn = 0;  // the listing that last saw the entry
  };
  std::unordered_map<std::string, Given> byHostName;
  std::unordered_set<std::string> taken;
  // By "BASE.EXT": the next ~N to try, so that naming many look-alike entries stays linear.
  std::unordered_map<std::string, unsigned> nextTail;
  uint64_t listings = 0;
};

// By the folder's real host path, so that two drives over one folder agree on its names.
std::unordered_map<std::string, FolderNames> NameCache;

struct HostEntry {
  std::string hostName;
  std::string dosName;
  unsigned char type = DT_UNKNOWN;
};

// Where a path leads: the drive and the folders below its root.
struct Place {
  int drive = DriveC;
  std::vector<Level> levels;
};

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

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

// The characters DOS allows in a name, less those above 127: the host cannot tell which
// code page such a byte would stand for.
bool IsNameChar(char c) {
  if (IsLetter(c) || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool IsShortName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsNameChar) &&
         std::all_of(ext.begin(), ext.end(), IsNameChar);
}

std::string JoinHost(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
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

uint16_t FolderError(int hostErrno) {
  return hostErrno == EACCES || hostErrno == EPERM ? DosAccessDenied : DosPathNotFound;
}

// Generated names follow the rule FAT tools use: the host name without leading dots, its
// base and extension (after the last dot) with each of + , ; = [ ] made "_" and every other
// character DOS refuses dropped (blanks, the other dots, bytes above 126), and a ~N that no
// other entry of the folder has as its 8.3 name or (ignoring case) as its host name.
std::string GeneratedName(FolderNames& names, std::string_view hostName,
                          const std::unordered_map<std::string, int>& hostShortNames) {
  const size_t start = hostName.find_first_not_of('.');
  const std::string_view rest = start == std::string_view::npos ? "" : hostName.substr(start);
  const size_t dot = rest.rfind('.');
  const auto keep = [](std::string_view part, size_t most) {
    std::string kept;
    for (const char c : part) {
      if (kept.size() == most) break;
      if (IsNameChar(c)) {
        kept += Upper(c);
      } else if (std::string_view("+,;=[]").find(c) != std::string_view::npos) {
        kept += '_';
      }
    }
    return kept;
  };
  std::string base = keep(rest.substr(0, dot), 8);
  const std::string ext = dot == std::string_view::npos ? "" : keep(rest.substr(dot + 1), 3);
  if (base.empty()) base.push_back('_');
  std::string stem = base;
  stem += '.';
  stem += ext;
  unsigned& tail = names.nextTail[stem];
  for (;;) {
    const std::string number = std::to_string(++tail);
    std::string name = base.substr(0, 7 - std::min<size_t>(number.size(), 6));
    name += '~';
    name += number;
    if (!ext.empty()) {
      name += '.';
      name += ext;
    }
    if (!hostShortNames.contains(name) && names.taken.insert(name).second) return name;
  }
}

// Names the entries a listing found for the first time, in host-name byte order so that
// the outcome does not hang on the order the host lists them in. A valid 8.3 name keeps
// its own name (upper-cased) when no other entry has the same name ignoring case and no
// entry has that name already; every other entry gets a generated one.
void NameNewEntries(FolderNames& names,
                    const std::vector<std::pair<std::string, unsigned char>>& found,
                    std::vector<std::string> fresh) {
  std::unordered_map<std::string, int> sameName;  // the upper-cased valid 8.3 host names
  for (const auto& [hostName, type] : found) {
    if (IsShortName(hostName)) ++sameName[UpperCase(hostName)];
  }
  std::sort(fresh.begin(), fresh.end());
  std::vector<std::string> unnamed;
  for (std::string& hostName : fresh) {
    std::string upper = UpperCase(hostName);
    if (IsShortName(hostName) && sameName[upper] == 1 && names.taken.insert(upper).second) {
      names.byHostName[std::move(hostName)].dosName = std::move(upper);
    } else {
      unnamed.push_back(std::move(hostName));
    }
  }
  for (std::string& hostName : unnamed) {
    std::string name = GeneratedName(names, hostName, sameName);
    names.byHostName[std::move(hostName)].dosName = std::move(name);
  }
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Every entry of a host folder but "." and "..", with its 8.3 name.
std::optional<std::vector<HostEntry>> ListFolder(const std::string& folder, uint16_t& error) {
  const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
  if (!dir) {
    error = FolderError(errno);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, unsigned char>> found;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") found.emplace_back(name, entry->d_type);
  }
  if (errno != 0) {
    error = FolderError(errno);
    return std::nullopt;
  }

  FolderNames& names = NameCache[folder];
  const uint64_t listing = ++names.listings;
  std::vector<std::string> fresh;
  // Node-based: a name given stays where it is while others come and go.
  std::vector<const FolderNames::Given*> given(found.size(), nullptr);
  for (size_t i = 0; i < found.size(); ++i) {
    const auto known = names.byHostName.find(found[i].first);
    if (known != names.byHostName.end()) {
      known->second.seenIn = listing;
      given[i] = &known->second;
    } else {
      fresh.push_back(found[i].first);
    }
  }
  // An entry that has gone gives its name back.
  if (names.byHostName.size() + fresh.size() != found.size()) {
    std::erase_if(names.byHostName, [&](const auto& known) {
      if (known.second.seenIn == listing) return false;
      names.taken.erase(known.second.dosName);
      return true;
    });
  }
  if (!fresh.empty()) NameNewEntries(names, found, std::move(fresh));

  std::vector<HostEntry> entries;
  entries.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    std::string dosName =
        given[i] ? given[i]->dosName : names.byHostName.at(found[i].first).dosName;
    entries.push_back({std::move(found[i].first), std::move(dosName), found[i].second});
  }
  return entries;
}

// The entry a path component names: the one whose 8.3 name it is, else the one whose host
// name it is, else the first in host-name byte order whose host name it is ignoring case.
const HostEntry* FindEntry(const std::vector<HostEntry>& entries, std::string_view part) {
  const HostEntry* exact = nullptr;
  const HostEntry* similar = nullptr;
  for (const HostEntry& entry : entries) {
    if (SameIgnoringCase(entry.dosName, part)) return &entry;
    if (entry.hostName == part) {
      exact = &entry;
    } else if (SameIgnoringCase(entry.hostName, part) &&
               (!similar || entry.hostName < similar->hostName)) {
      similar = &entry;
    }
  }
  return exact ? exact : similar;
}

// The entry a path component names in a host folder; DosFileNotFound when there is none.
std::optional<HostEntry> LookUp(const std::string& folder, std::string_view part, uint16_t& error) {
  const auto entries = ListFolder(folder, error);
  if (!entries) return std::nullopt;
  const HostEntry* entry = FindEntry(*entries, part);
  if (!entry) {
    error = DosFileNotFound;
    return std::nullopt;
  }
  return *entry;
}

// A broken link or one that leads out of the drive, which no path goes through.
bool LeadsOut(const std::string& folder, const HostEntry& entry, int drive) {
  const std::string path = JoinHost(folder, entry.hostName);
  return IsLink(path, entry.type) && !RealInside(path, Drives[drive].root);
}

// The 8.3 name of the entry of a host folder that has exactly this host name.
std::optional<std::string> DosNameOfHostEntry(const std::string& folder,
                                              std::string_view hostName) {
  uint16_t error = DosOk;
  const auto entries = ListFolder(folder, error);
  if (!entries) return std::nullopt;
  const auto entry = std::find_if(entries->begin(), entries->end(), [hostName](const HostEntry& e) {
    return e.hostName == hostName;
  });
  if (entry == entries->end()) return std::nullopt;
  return entry->dosName;
}

// The folders below a drive's root down to a real host path inside it, each under its own
// host name (a real path has no links in it); as far as the folders can be read.
std::vector<Level> LevelsOfRealPath(int drive, std::string_view realPath, bool& whole) {
  std::vector<Level> levels;
  const std::string_view rest =
      realPath.substr(std::min(realPath.size(), Drives[drive].root.size()));
  whole = false;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const std::string& folder = levels.empty() ? Drives[drive].root : levels.back().hostPath;
    auto dosName = DosNameOfHostEntry(folder, part);
    if (!dosName) return levels;
    levels.push_back({std::move(*dosName), JoinHost(folder, part)});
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
EntryInfo Examine(const HostFd& open, const std::string& folder, const HostEntry& entry,
                  const std::string& root) {
  const char* name = entry.hostName.c_str();
  bool isLink = entry.type == DT_LNK;
  struct stat status {};
  if (entry.type == DT_UNKNOWN) {
    isLink = fstatat(open.Fd(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  }
  const bool usable = (!isLink || RealInside(JoinHost(folder, entry.hostName), root)) &&
                      fstatat(open.Fd(), name, &status, 0) == 0;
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
  if ((info.attr & (DirectoryAttr | ArchiveAttr)) && faccessat(open.Fd(), name, W_OK, 0) != 0) {
    info.attr |= ReadOnlyAttr;
  }
  return info;
}

bool Wanted(uint8_t entryAttr, uint8_t askedAttr) {
  return (entryAttr & (HiddenAttr | SysFileAttr | DirectoryAttr) & ~askedAttr) == 0;
}

std::optional<DosPathParts> ParseDosPath(std::string_view path, uint16_t& error) {
  if (path.size() > MaxDosPathChars || path.find('\0') != std::string_view::npos) {
    error = DosPathNotFound;
    return std::nullopt;
  }
  DosPathParts parsed;
  parsed.drive = CurrentDrive;
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) {
    parsed.drive = Upper(path[0]) - 'A';
    path.remove_prefix(2);
  }
  if (Drives[parsed.drive].root.empty()) {
    error = DosInvalidDrive;
    return std::nullopt;
  }
  parsed.fromRoot = !path.empty() && IsSeparator(path[0]);
  // Two separators in a row count as one.
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i - start > MaxComponentChars) {
      error = DosPathNotFound;
      return std::nullopt;
    }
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
// root; a link to a folder is followed only while it stays inside the drive.
uint16_t EnterFolder(Place& place, std::string_view part) {
  if (part.empty() || part == ".") return DosOk;
  if (part == "..") {
    if (!place.levels.empty()) place.levels.pop_back();
    return DosOk;
  }
  uint16_t error = DosOk;
  const std::string& folder = FolderOf(place);
  const auto entry = LookUp(folder, part, error);
  if (!entry) return error == DosFileNotFound ? uint16_t{DosPathNotFound} : error;
  std::string path = JoinHost(folder, entry->hostName);
  if (entry->type != DT_DIR) {
    if (entry->type != DT_LNK && entry->type != DT_UNKNOWN) return DosPathNotFound;
    const auto real = RealInside(path, Drives[place.drive].root);
    struct stat status {};
    if (!real || stat(real->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return DosPathNotFound;
    }
    path = *real;
  }
  place.levels.push_back({entry->dosName, std::move(path)});
  return DosOk;
}

// Walks every component but the last, which is left for the caller.
std::optional<Place> WalkToLast(const DosPathParts& parsed, uint16_t& error) {
  Place place = StartPlace(parsed);
  for (size_t i = 0; i + 1 < parsed.parts.size(); ++i) {
    error = EnterFolder(place, parsed.parts[i]);
    if (error != DosOk) return std::nullopt;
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
      fields[first + i] = Upper(part[i]);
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

uint16_t Finish(SearchRec& search, bool wildcards) {
  if (search.matches.empty()) return wildcards ? DosNoMoreFiles : DosFileNotFound;
  return FindNext(search);
}

}  // namespace

uint16_t DosErrorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosPathNotFound;
    default:
      return DosAccessDenied;
  }
}

void ResetDosFs() {
  Drives = {};
  Drives[DriveC].root.assign(1, '/');
  CurrentDrive = DriveC;
  NameCache.clear();
}

bool MapDrive(char letter, std::string_view hostDir) {
  if (!IsLetter(letter) || hostDir.empty() || hostDir.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostDir).c_str(), nullptr), std::free);
  struct stat status {};
  if (!real || stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  Drives[Upper(letter) - 'A'] = Drive{real.get(), {}};
  return true;
}

void StartDosFs() {
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), std::free);
  const std::string here = cwd ? cwd.get() : "/";
  const int best = DriveHolding(here);
  // With C: mapped elsewhere the host's directory may lie on no drive: then C:'s root; a
  // folder that cannot be listed ends the walk there.
  CurrentDrive = best < 0 ? DriveC : best;
  bool whole = false;
  Drives[CurrentDrive].current =
      best < 0 ? std::vector<Level>{} : LevelsOfRealPath(best, here, whole);
}

std::optional<std::string> DosPathOfHost(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> real(
      realpath(std::string(hostPath).c_str(), nullptr), std::free);
  if (!real) return std::nullopt;
  const int drive = DriveHolding(real.get());
  if (drive < 0) return std::nullopt;
  bool whole = false;
  const std::vector<Level> levels = LevelsOfRealPath(drive, real.get(), whole);
  if (!whole) return std::nullopt;
  std::string dosPath = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) dosPath += '\\';
    dosPath += levels[i].dosName;
  }
  return dosPath;
}

std::optional<std::string> DosNamesOf(std::string_view dosPath) {
  uint16_t error = DosOk;
  const auto parsed = ParseDosPath(dosPath, error);
  if (!parsed) return std::nullopt;
  Place place = StartPlace(*parsed);
  std::string named;
  size_t copied = 0;
  for (size_t i = 0; i < parsed->parts.size(); ++i) {
    const std::string_view part = parsed->parts[i];
    std::string dosName;
    if (IsFolderItself(part) || i + 1 < parsed->parts.size()) {
      if (EnterFolder(place, part) != DosOk) return std::nullopt;
      if (IsFolderItself(part)) continue;
      dosName = place.levels.back().dosName;
    } else {
      const auto entry = LookUp(FolderOf(place), part, error);
      if (!entry || LeadsOut(FolderOf(place), *entry, place.drive)) return std::nullopt;
      dosName = entry->dosName;
    }
    if (SameIgnoringCase(dosName, part)) continue;
    const size_t at = static_cast<size_t>(part.data() - dosPath.data());
    named.append(dosPath.substr(copied, at - copied));
    named += dosName;
    copied = at + part.size();
  }
  named.append(dosPath.substr(copied));
  return named;
}

std::optional<HostPath> ResolveDosPath(std::string_view dosPath, uint16_t& error) {
  const auto parsed = ParseDosPath(dosPath, error);
  if (!parsed) return std::nullopt;
  auto place = WalkToLast(*parsed, error);
  if (!place) return std::nullopt;
  const std::string_view last = parsed->parts.back();
  if (IsFolderItself(last)) {
    EnterFolder(*place, last);
    return HostPath{FolderOf(*place), true};
  }
  const std::string& folder = FolderOf(*place);
  if (const auto entry = LookUp(folder, last, error)) {
    if (LeadsOut(folder, *entry, place->drive)) {
      error = DosAccessDenied;
      return std::nullopt;
    }
    return HostPath{JoinHost(folder, entry->hostName), true};
  }
  if (error != DosFileNotFound) return std::nullopt;
  if (!IsShortName(last)) {
    error = DosPathNotFound;
    return std::nullopt;
  }
  return HostPath{JoinHost(folder, UpperCase(last)), false};
}

uint16_t FindFirst(std::string_view mask, uint8_t attr, SearchRec& search) {
  search = SearchRec{};
  uint16_t error = DosOk;
  const auto parsed = ParseDosPath(mask, error);
  if (!parsed) return error;
  const auto place = WalkToLast(*parsed, error);
  if (!place) return error;
  const std::string_view name = parsed->parts.back();
  const bool wildcards = HasWildcards(name);
  if (name.empty()) return DosFileNotFound;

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
  const auto entries = ListFolder(folder, error);
  if (!entries) return error;
  // Held open, so that a search looks at its entries without walking its path again.
  const HostFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (open.Fd() < 0) return FolderError(errno);
  const std::string& root = Drives[place->drive].root;
  const auto take = [&](const HostEntry& entry) {
    const EntryInfo info = Examine(open, folder, entry, root);
    if (Wanted(info.attr, attr)) search.matches.push_back({entry.dosName, info.size, info.attr});
  };
  if (!wildcards) {
    if (const HostEntry* entry = FindEntry(*entries, name)) take(*entry);
    return Finish(search, false);
  }
  for (const HostEntry& entry : *entries) {
    if (FieldsMatch(maskFields, ToFields(entry.dosName))) take(entry);
  }
  std::sort(search.matches.begin() + static_cast<ptrdiff_t>(dotCount), search.matches.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  return Finish(search, true);
}

uint16_t FindNext(SearchRec& search) {
  if (search.next >= search.matches.size()) return DosNoMoreFiles;
  search.found = search.matches[search.next++];
  return DosOk;
}

std::string GetCurrentDir() {
  std::string dir = std::string(1, static_cast<char>('A' + CurrentDrive)) + ":\\";
  const std::vector<Level>& levels = Drives[CurrentDrive].current;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) dir += '\\';
    dir += levels[i].dosName;
  }
  return dir;
}

uint16_t SelectDrive(char letter) {
  if (!IsLetter(letter) || Drives[Upper(letter) - 'A'].root.empty()) return DosInvalidDrive;
  CurrentDrive = Upper(letter) - 'A';
  return DosOk;
}

uint16_t ChangeDir(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) {
    if (const uint16_t error = SelectDrive(path[0]); error != DosOk) return error;
  }
  uint16_t error = DosOk;
  const auto parsed = ParseDosPath(path, error);
  if (!parsed) return error;
  auto place = WalkToLast(*parsed, error);
  if (!place) return error;
  error = EnterFolder(*place, parsed->parts.back());
  if (error != DosOk) return error;
  Drives[place->drive].current = std::move(place->levels);
  return DosOk;
}

uint16_t MakeDir(std::string_view path) {
  uint16_t error = DosOk;
  const auto host = ResolveDosPath(path, error);
  if (!host) return error;
  if (host->exists) return DosAccessDenied;
  if (mkdir(host->path.c_str(), 0777) != 0) return DosErrorFromErrno(errno);
  return DosOk;
}

uint16_t EraseFile(std::string_view path) {
  uint16_t error = DosOk;
  const auto host = ResolveDosPath(path, error);
  if (!host) return error;
  if (!host->exists) return DosFileNotFound;
  struct stat status {};
  if (stat(host->path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return DosAccessDenied;
  // DOS refuses to erase a read-only file, whatever its folder allows.
  if (access(host->path.c_str(), W_OK) != 0) return DosAccessDenied;
  if (unlink(host->path.c_str()) != 0) return DosErrorFromErrno(errno);
  return DosOk;
}

PathParts SplitPath(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  const size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view file = path.substr(nameStart);
  const size_t dot = file.find('.');
  return PathParts{std::string(path.substr(0, nameStart)), std::string(file.substr(0, dot)),
                   dot == std::string_view::npos ? "" : std::string(file.substr(dot))};
}
