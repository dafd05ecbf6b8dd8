#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "dos/private/folder_names.h"
#include "dos/private/short_names.h"
#include "machine/ascii.h"

namespace {

// A name of a few letters is spelt in every case of them, one look-up each, while that costs
// less than listing the folder once would: the look-ups spent on a folder since its last
// listing stay within one for each entry it may hold (its size in bytes grows with its
// entries on the usual file systems). Past that, and for a name of more letters, the folder
// is listed and its names answer.
constexpr size_t FewLetters = 6;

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
  FolderNames& names = NamesOf(folder);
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
  DosResult<std::string> dosName = NameOf(folder, NamesOf(folder), std::string(hostName));
  if (!dosName) return std::nullopt;
  return *std::move(dosName);
}
