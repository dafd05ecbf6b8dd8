#include "dos/private/short_names.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <functional>
#include <memory>
#include <unordered_map>

#include "dos/private/name_table.h"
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

// Strings found by a string_view as well, with no string made for the look-up.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The 8.3 names given in one host folder. An entry keeps its name while it exists, so a
// name stays stable for the run even when a later entry would have changed the choice.
struct FolderNames {
  NameTable given;
  // By "BASE.EXT": the next ~N to try, so that naming many look-alike entries stays linear.
  TextMap<unsigned> nextTail;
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

// What a generated name keeps of each byte of a host name: a character of 8.3 names
// upper-cased, "_" for each of + , ; = [ ], and nothing (0) for every other.
constexpr std::array<char, 256> KeptChars = [] {
  std::array<char, 256> kept{};
  for (size_t c = 0; c < kept.size(); ++c) {
    if (NameChars[c]) kept[c] = AsciiUpper(static_cast<char>(c));
  }
  for (const unsigned char c : std::string_view("+,;=[]")) kept[c] = '_';
  return kept;
}();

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

// The characters of a part of a host name that a generated name keeps (KeptChars), at most
// Most of them.
template <size_t Most>
std::string_view KeptPart(std::string_view part, std::array<char, Most>& kept) {
  size_t size = 0;
  for (const char c : part) {
    if (size == Most) break;
    if (const char k = KeptChars[static_cast<unsigned char>(c)]; k != 0) kept[size++] = k;
  }
  return {kept.data(), size};
}

// Gives a new entry a generated name, and returns it. Generated names follow the rule FAT
// tools use: the host name without leading dots, its base and extension (after the last dot)
// as KeptPart keeps them, and a ~N that no other entry of the folder has as its 8.3 name or
// (ignoring case) as its host name.
ShortName GiveGeneratedName(FolderNames& names, std::string_view hostName,
                            const TextMap<int>& hostShortNames, uint64_t listing) {
  const size_t start = hostName.find_first_not_of('.');
  const std::string_view rest = start == std::string::npos ? "" : hostName.substr(start);
  const size_t dot = rest.rfind('.');
  std::array<char, 8> baseChars{};
  std::array<char, 3> extChars{};
  std::string_view base = KeptPart(rest.substr(0, dot), baseChars);
  const std::string_view ext =
      dot == std::string_view::npos ? "" : KeptPart(rest.substr(dot + 1), extChars);
  if (base.empty()) base = "_";
  std::array<char, 12> stemChars{};
  std::string_view stem(stemChars.data(), base.size() + 1 + ext.size());
  base.copy(stemChars.data(), base.size());
  stemChars[base.size()] = '.';
  ext.copy(stemChars.data() + base.size() + 1, ext.size());
  auto tail = names.nextTail.find(stem);
  if (tail == names.nextTail.end()) tail = names.nextTail.emplace(std::string(stem), 0).first;
  for (;;) {
    std::array<char, 10> digits{};
    const size_t digitCount =
        std::to_chars(digits.begin(), digits.end(), ++tail->second).ptr - digits.begin();
    std::array<char, ShortName::Capacity> chars{};
    const size_t kept = std::min(base.size(), 7 - std::min<size_t>(digitCount, 6));
    size_t size = base.copy(chars.data(), kept);
    chars[size++] = '~';
    size += std::string_view(digits.data(), digitCount).copy(chars.data() + size, digitCount);
    if (!ext.empty()) {
      chars[size++] = '.';
      size += ext.copy(chars.data() + size, ext.size());
    }
    const std::string_view name(chars.data(), size);
    if (hostShortNames.find(name) == hostShortNames.end() &&
        names.given.AddIfFree(hostName, name, listing)) {
      return ShortName(name);
    }
  }
}

// Sorts places in entries by the entries' host names. Look-alike names share a long start:
// they are told apart by the eight bytes after what all of them share, read as one number
// (a name that ends there reads as zeros beyond its end, and no name holds a zero byte), and
// compared whole only where those are the same.
void SortByHostName(std::vector<size_t>& places, const std::vector<HostEntry>& entries) {
  if (places.size() < 2) return;
  const std::string_view first = entries[places.front()].hostName;
  size_t shared = first.size();
  for (const size_t place : places) {
    const std::string_view name = entries[place].hostName;
    shared =
        std::mismatch(first.begin(), first.begin() + std::min(shared, name.size()), name.begin())
            .first -
        first.begin();
  }
  struct Keyed {
    uint64_t key = 0;
    size_t place = 0;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(places.size());
  for (const size_t place : places) {
    const std::string_view name = entries[place].hostName;
    uint64_t key = 0;
    for (size_t i = shared; i < shared + 8; ++i) {
      key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    }
    keyed.push_back({key, place});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return entries[a.place].hostName < entries[b.place].hostName;
  });
  for (size_t i = 0; i < keyed.size(); ++i) places[i] = keyed[i].place;
}

// Names the entries a listing found for the first time (fresh, their places in found). A
// valid 8.3 name keeps its own name (upper-cased) when no other entry has the same name
// ignoring case and no entry has that name already; every other entry gets a generated one,
// in host-name byte order.
void NameNewEntries(FolderNames& names, std::vector<HostEntry>& found,
                    const std::vector<size_t>& fresh, uint64_t listing) {
  TextMap<int> sameName;  // the upper-cased valid 8.3 host names
  for (const HostEntry& entry : found) {
    if (IsShortName(entry.hostName)) ++sameName[AsciiUpperCase(entry.hostName)];
  }
  size_t hostBytes = 0;
  for (const size_t i : fresh) hostBytes += found[i].hostName.size();
  names.given.Reserve(fresh.size(), hostBytes);
  // No other entry of the listing can take an entry's own name, so the order these are given
  // in changes nothing: they go in the listing's order, the order their names lie in memory.
  std::vector<size_t> unnamed;
  for (const size_t i : fresh) {
    HostEntry& entry = found[i];
    if (IsShortName(entry.hostName)) {
      std::string upper = AsciiUpperCase(entry.hostName);
      if (sameName.find(upper)->second == 1 &&
          names.given.AddIfFree(entry.hostName, upper, listing)) {
        entry.dosName = std::move(upper);
        continue;
      }
    }
    unnamed.push_back(i);
  }
  SortByHostName(unnamed, found);
  // Host-name order is not the order the entries and their names lie in memory: each is
  // fetched some entries ahead, so that naming a large folder does not wait on memory.
  constexpr size_t Ahead = 8;
  for (size_t k = 0; k < unnamed.size(); ++k) {
    if (k + 2 * Ahead < unnamed.size()) __builtin_prefetch(&found[unnamed[k + 2 * Ahead]]);
    if (k + Ahead < unnamed.size()) __builtin_prefetch(found[unnamed[k + Ahead]].hostName.data());
    HostEntry& entry = found[unnamed[k]];
    entry.dosName = GiveGeneratedName(names, entry.hostName, sameName, listing).View();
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
  if (const uint32_t given = names.given.FindHost(hostName); given != NameTable::None) {
    return std::string(names.given.DosName(given));
  }
  if (IsShortName(hostName) && WorthSpelling(folder, names, hostName)) {
    std::string upper = AsciiUpperCase(hostName);
    bool unsure = false;
    if (names.given.FindDos(upper) == NameTable::None &&
        SpellingsThere(folder, names, hostName, unsure) == std::vector<std::string>{hostName} &&
        !unsure) {
      names.given.AddIfFree(hostName, upper, names.listings);
      // The last listing no longer holds every entry there is.
      names.whole.reset();
      return upper;
    }
  }
  if (const auto listed = ListFolder(folder); !listed) return listed.Error();
  const uint32_t given = names.given.FindHost(hostName);
  if (given == NameTable::None) return DosError::FileNotFound;
  return std::string(names.given.DosName(given));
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
  // Eight and three with the dot between, at the most: most names of a large folder are longer.
  if (name.size() > 12) return false;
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
  auto found = std::make_shared<std::vector<HostEntry>>();
  // A folder's size in bytes grows with its entries on the usual file systems.
  if (stamped) {
    found->reserve(
        static_cast<size_t>(std::min<off_t>(status.st_size / FolderBytesPerEntry, off_t{1} << 20)));
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") found->push_back({std::string(name), "", entry->d_type});
  }
  if (errno != 0) return FolderErrorFromErrno(errno);

  FolderNames& names = NameCache[folder];
  const uint64_t listing = ++names.listings;
  names.spelt = 0;
  std::vector<size_t> fresh;
  size_t known = 0;
  for (size_t i = 0; i < found->size(); ++i) {
    HostEntry& entry = (*found)[i];
    const uint32_t given =
        names.given.Size() == 0 ? NameTable::None : names.given.FindHost(entry.hostName);
    if (given != NameTable::None) {
      names.given.MarkSeen(given, listing);
      entry.dosName = names.given.DosName(given);
      ++known;
    } else {
      fresh.push_back(i);
    }
  }
  // An entry that has gone gives its name back.
  if (names.given.Size() != known) names.given.KeepSeenIn(listing);
  if (!fresh.empty()) NameNewEntries(names, *found, fresh, listing);

  names.entries = std::move(found);
  // A folder changed within the clock tick its listing began in may keep the time it had,
  // so such a listing cannot vouch for the folder later.
  names.whole.reset();
  if (stamped && Before(status.st_mtim, began)) names.whole = StampOf(status);
  return names.entries;
}

std::optional<FolderListing> WholeListing(const std::string& folder) {
  const auto names = NameCache.find(folder);
  if (names == NameCache.end() || !StillWhole(folder, names->second)) return std::nullopt;
  return names->second.entries;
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
    if (const uint32_t given = names.given.FindDos(upper); given != NameTable::None) {
      std::string hostName(names.given.HostName(given));
      if (const auto type = TypeOf(folder, hostName, unsure)) {
        return HostEntry{std::move(hostName), upper, *type};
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

void ForgetFolderNames() {
  NameCache.clear();
}
