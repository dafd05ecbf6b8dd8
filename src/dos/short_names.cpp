#include "dos/short_names.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "dos/dosfs.h"
#include "machine/ascii.h"

namespace {

// A name of a few letters is spelt in every case of them, one look-up each, while that costs
// less than listing the folder once would: the look-ups spent on a folder since its last
// listing stay within one for each entry it may hold (its size in bytes grows with its
// entries on the usual file systems). Past that, and for a name of more letters, the folder
// is listed and its names answer.
constexpr size_t FewLetters = 6;
constexpr off_t FolderBytesPerEntry = 32;

// What tells that a folder has changed.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

Stamp StampOf(const struct stat& status) {
  return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The 8.3 names given in one host folder. An entry keeps its name while it exists, so a
// name stays stable for the run even when a later entry would have changed the choice.
struct FolderNames {
  struct Given {
    std::string dosName;
    uint64_t seenIn = 0;  // the listing that last saw the entry
  };
  std::unordered_map<std::string, Given> byHostName;
  // The host name each was given to: byHostName's key.
  std::unordered_map<std::string, const std::string*> byDosName;
  // By "BASE.EXT": the next ~N to try, so that naming many look-alike entries stays linear.
  std::unordered_map<std::string, unsigned> nextTail;
  uint64_t listings = 0;
  FolderListing entries;  // as the last listing found them
  // The folder as that listing found it, while the listing may be taken as the whole folder.
  std::optional<Stamp> whole;
  uint64_t spelt = 0;  // the spellings looked up since that listing
};

// By the folder's real host path, so that two drives over one folder agree on its names. It
// lives as long as the program: giving back every name at exit would only take time.
std::unordered_map<std::string, FolderNames>& NameCache =
    *new std::unordered_map<std::string, FolderNames>;

// The characters of 8.3 names, letters and digits and these, by byte: naming a listing
// asks for every character of every new name.
constexpr std::array<bool, 256> NameChars = [] {
  std::array<bool, 256> chars{};
  for (const unsigned char c : std::string_view("!#$%&'()-@^_`{}~0123456789")) chars[c] = true;
  for (unsigned char c = 'A'; c <= 'Z'; ++c) chars[c] = chars[c + 'a' - 'A'] = true;
  return chars;
}();

bool IsNameChar(char c) {
  return NameChars[static_cast<unsigned char>(c)];
}

unsigned char TypeOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  if (S_ISFIFO(mode)) return DT_FIFO;
  if (S_ISSOCK(mode)) return DT_SOCK;
  if (S_ISCHR(mode)) return DT_CHR;
  return S_ISBLK(mode) ? DT_BLK : DT_UNKNOWN;
}

// The type of the entry of a folder with this host name, when there is one; unsure when
// the host cannot tell (a folder that may not be searched), which a listing then decides.
std::optional<unsigned char> TypeOf(const std::string& folder, std::string_view hostName,
                                    bool& unsure) {
  struct stat status {};
  if (lstat(JoinHost(folder, hostName).c_str(), &status) == 0) return TypeOfMode(status.st_mode);
  if (errno != ENOENT) unsure = true;
  return std::nullopt;
}

// Whether the folder is still as its last listing found it.
bool StillWhole(const std::string& folder, const FolderNames& names) {
  struct stat status {};
  return names.whole && stat(folder.c_str(), &status) == 0 && StampOf(status) == *names.whole;
}

bool WorthSpelling(const std::string& folder, const FolderNames& names, std::string_view name) {
  const auto letters = static_cast<size_t>(std::count_if(name.begin(), name.end(), IsAsciiLetter));
  if (letters > FewLetters) return false;
  const uint64_t spelt = names.spelt + (uint64_t{1} << letters);
  if (spelt <= uint64_t{1} << FewLetters) return true;
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 &&
         spelt <= static_cast<uint64_t>(status.st_size / FolderBytesPerEntry);
}

// The host names of a folder that spell name in some case, tried one spelling after another.
std::vector<std::string> SpellingsThere(const std::string& folder, FolderNames& names,
                                        std::string_view name, bool& unsure) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsAsciiLetter(name[i])) letters.push_back(i);
  }
  names.spelt += uint64_t{1} << letters.size();
  std::vector<std::string> there;
  std::string spelling(name);
  for (size_t cases = 0; cases < (size_t{1} << letters.size()); ++cases) {
    for (size_t bit = 0; bit < letters.size(); ++bit) {
      const char c = AsciiUpper(name[letters[bit]]);
      spelling[letters[bit]] = (cases >> bit) & 1 ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (TypeOf(folder, spelling, unsure)) there.push_back(spelling);
  }
  std::sort(there.begin(), there.end());
  return there;
}

using DosNameSlot = std::unordered_map<std::string, const std::string*>::iterator;

// Generated names follow the rule FAT tools use: the host name without leading dots, its
// base and extension (after the last dot) with each of + , ; = [ ] made "_" and every other
// character DOS refuses dropped (blanks, the other dots, bytes above 126), and a ~N that no
// other entry of the folder has as its 8.3 name or (ignoring case) as its host name. The
// name's slot in byDosName, taken for the entry.
DosNameSlot GeneratedName(FolderNames& names, std::string_view hostName,
                          const std::unordered_map<std::string, int>& hostShortNames) {
  const size_t start = hostName.find_first_not_of('.');
  const std::string_view rest = start == std::string::npos ? "" : hostName.substr(start);
  const size_t dot = rest.rfind('.');
  const auto keep = [](std::string_view part, size_t most) {
    std::string kept;
    for (const char c : part) {
      if (kept.size() == most) break;
      if (IsNameChar(c)) {
        kept += AsciiUpper(c);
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
    if (hostShortNames.contains(name)) continue;
    if (const auto [slot, free] = names.byDosName.try_emplace(name, nullptr); free) return slot;
  }
}

// Gives a new entry the 8.3 name of a slot taken for it; the entry's record stays where it
// is while other entries come and go.
const FolderNames::Given* Give(FolderNames& names, const std::string& hostName,
                               DosNameSlot dosName) {
  const auto given = names.byHostName.try_emplace(hostName).first;
  given->second = FolderNames::Given{dosName->first, names.listings};
  dosName->second = &given->first;
  return &given->second;
}

using Found = std::vector<std::pair<std::string, unsigned char>>;

// Names the entries a listing found for the first time (fresh, their places in found), in
// host-name byte order, and puts each one's record in given. A valid 8.3 name keeps its own
// name (upper-cased) when no other entry has the same name ignoring case and no entry has
// that name already; every other entry gets a generated one.
void NameNewEntries(FolderNames& names, const Found& found, std::vector<size_t> fresh,
                    std::vector<const FolderNames::Given*>& given) {
  std::unordered_map<std::string, int> sameName;  // the upper-cased valid 8.3 host names
  for (const auto& [hostName, type] : found) {
    if (IsShortName(hostName)) ++sameName[AsciiUpperCase(hostName)];
  }
  std::sort(fresh.begin(), fresh.end(),
            [&](size_t a, size_t b) { return found[a].first < found[b].first; });
  names.byHostName.reserve(names.byHostName.size() + fresh.size());
  names.byDosName.reserve(names.byDosName.size() + fresh.size());
  std::vector<size_t> unnamed;
  for (const size_t i : fresh) {
    const std::string& hostName = found[i].first;
    if (IsShortName(hostName)) {
      std::string upper = AsciiUpperCase(hostName);
      if (sameName[upper] == 1) {
        if (const auto [slot, free] = names.byDosName.try_emplace(upper, nullptr); free) {
          given[i] = Give(names, hostName, slot);
          continue;
        }
      }
    }
    unnamed.push_back(i);
  }
  for (const size_t i : unnamed) {
    given[i] = Give(names, found[i].first, GeneratedName(names, found[i].first, sameName));
  }
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The name an entry that is there has or, named now, would have. A valid 8.3 name that no
// other spelling shares and no entry has been given is its own; anything else is decided
// by listing the folder.
DosResult<std::string> NameOf(const std::string& folder, FolderNames& names,
                              const std::string& hostName) {
  if (const auto given = names.byHostName.find(hostName); given != names.byHostName.end()) {
    return given->second.dosName;
  }
  if (IsShortName(hostName) && WorthSpelling(folder, names, hostName)) {
    std::string upper = AsciiUpperCase(hostName);
    bool unsure = false;
    if (!names.byDosName.contains(upper) &&
        SpellingsThere(folder, names, hostName, unsure) == std::vector<std::string>{hostName} &&
        !unsure) {
      Give(names, hostName, names.byDosName.try_emplace(upper, nullptr).first);
      // The last listing no longer holds every entry there is.
      names.whole.reset();
      return upper;
    }
  }
  if (const auto listed = ListFolder(folder); !listed) return listed.Error();
  const auto given = names.byHostName.find(hostName);
  if (given == names.byHostName.end()) return DosError::FileNotFound;
  return given->second.dosName;
}

// The entry a component names among all the entries of a folder.
const HostEntry* FindEntry(const std::vector<HostEntry>& entries, std::string_view part) {
  const HostEntry* exact = nullptr;
  const HostEntry* similar = nullptr;
  for (const HostEntry& entry : entries) {
    if (EqualIgnoringCase(entry.dosName, part)) return &entry;
    if (entry.hostName == part) {
      exact = &entry;
    } else if (EqualIgnoringCase(entry.hostName, part) &&
               (!similar || entry.hostName < similar->hostName)) {
      similar = &entry;
    }
  }
  return exact ? exact : similar;
}

}  // namespace

std::string JoinHost(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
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

DosResult<FolderListing> ListFolder(const std::string& folder) {
  timespec began{};
  clock_gettime(CLOCK_REALTIME_COARSE, &began);
  const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
  if (!dir) return FolderErrorFromErrno(errno);
  struct stat status {};
  const bool stamped = fstat(dirfd(dir.get()), &status) == 0;
  Found found;
  // A folder's size in bytes grows with its entries on the usual file systems.
  if (stamped) found.reserve(std::min<size_t>(status.st_size / FolderBytesPerEntry, 1 << 20));
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") found.emplace_back(name, entry->d_type);
  }
  if (errno != 0) return FolderErrorFromErrno(errno);

  FolderNames& names = NameCache[folder];
  const uint64_t listing = ++names.listings;
  names.spelt = 0;
  std::vector<size_t> fresh;
  std::vector<const FolderNames::Given*> given(found.size(), nullptr);
  for (size_t i = 0; i < found.size(); ++i) {
    const auto known =
        names.byHostName.empty() ? names.byHostName.end() : names.byHostName.find(found[i].first);
    if (known != names.byHostName.end()) {
      known->second.seenIn = listing;
      given[i] = &known->second;
    } else {
      fresh.push_back(i);
    }
  }
  // An entry that has gone gives its name back.
  if (names.byHostName.size() + fresh.size() != found.size()) {
    std::erase_if(names.byHostName, [&](const auto& known) {
      if (known.second.seenIn == listing) return false;
      names.byDosName.erase(known.second.dosName);
      return true;
    });
  }
  if (!fresh.empty()) NameNewEntries(names, found, std::move(fresh), given);

  auto entries = std::make_shared<std::vector<HostEntry>>();
  entries->reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    entries->push_back({std::move(found[i].first), given[i]->dosName, found[i].second});
  }
  names.entries = entries;
  // A folder changed within the clock tick its listing began in may keep the time it had,
  // so such a listing cannot vouch for the folder later.
  names.whole.reset();
  if (stamped && Before(status.st_mtim, began)) names.whole = StampOf(status);
  return names.entries;
}

// Which answer each rule gives is settled with as little host work as it takes:
// - a name given to an entry that is still there answers to it first, as in a listing;
// - a name that exists as it is typed is that entry, unless it has a "~" and could be a
//   generated name that only a listing would give: entries not yet named that spell the
//   typed name in another case would not take it as their own (its own spelling is there),
//   and a generated name is never a name without a "~";
// - a missing valid 8.3 name, where the folder's last listing no longer holds and spelling it
//   in every case costs less than a new one, is the first of its other spellings there, or
//   nothing: a new entry takes it as its own only when it is the one spelling there, and the
//   first spelling answers otherwise;
// - the rest is decided by the folder's entries: its last listing while the folder is as it
//   was then, else a new listing.
DosResult<HostEntry> LookUpEntry(const std::string& folder, std::string_view part, bool withName) {
  FolderNames& names = NameCache[folder];
  const bool isShort = IsShortName(part);
  const std::string upper = AsciiUpperCase(part);
  bool unsure = false;
  if (isShort) {
    if (const auto given = names.byDosName.find(upper); given != names.byDosName.end()) {
      if (const auto type = TypeOf(folder, *given->second, unsure)) {
        return HostEntry{*given->second, upper, *type};
      }
    }
  }
  const bool couldBeGenerated = isShort && part.find('~') != std::string_view::npos;
  std::optional<std::string> chosen;
  std::optional<unsigned char> type;
  if (!couldBeGenerated && (type = TypeOf(folder, part, unsure))) {
    chosen = std::string(part);
  } else if (!couldBeGenerated && !unsure && isShort && !StillWhole(folder, names) &&
             WorthSpelling(folder, names, part)) {
    const std::vector<std::string> there = SpellingsThere(folder, names, part, unsure);
    // Nothing there, in a folder that is there (else its listing gives the error).
    struct stat status {};
    if (!unsure && there.empty() && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      return DosError::FileNotFound;
    }
    if (!unsure && !there.empty() && (type = TypeOf(folder, there.front(), unsure))) {
      chosen = there.front();
    }
  }
  if (chosen) {
    HostEntry entry{std::move(*chosen), "", *type};
    if (!withName) return entry;
    DosResult<std::string> dosName = NameOf(folder, names, entry.hostName);
    if (dosName) {
      entry.dosName = *std::move(dosName);
      return entry;
    }
    // A file system that ignores case finds a spelling that its listing does not hold.
    if (dosName.Error() != DosError::FileNotFound) return dosName.Error();
  }
  const DosResult<FolderListing> entries =
      StillWhole(folder, names) ? names.entries : ListFolder(folder);
  if (!entries) return entries.Error();
  const HostEntry* entry = FindEntry(**entries, part);
  if (!entry) return DosError::FileNotFound;
  return *entry;
}

std::optional<std::string> DosNameOfHostEntry(const std::string& folder,
                                              std::string_view hostName) {
  bool unsure = false;
  if (!TypeOf(folder, hostName, unsure)) return std::nullopt;
  DosResult<std::string> dosName = NameOf(folder, NameCache[folder], std::string(hostName));
  if (!dosName) return std::nullopt;
  return *std::move(dosName);
}

DosError FolderErrorFromErrno(int hostErrno) {
  return hostErrno == EACCES || hostErrno == EPERM ? DosError::AccessDenied
                                                   : DosError::PathNotFound;
}

void ForgetFolderNames() {
  NameCache.clear();
}
