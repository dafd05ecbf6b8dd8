// The searches of the DOS file system: FindFirst and FindNext.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "dos/dosfs.h"
#include "dos/host_fd.h"
#include "dos/private/drives.h"
#include "dos/private/masks.h"
#include "dos/private/paths.h"
#include "dos/private/short_names.h"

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

struct EntryInfo {
  uint8_t attr = 0;
  uint64_t size = 0;
};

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

DosError Finish(SearchRec& search, bool wildcards) {
  if (search.matches.empty()) return wildcards ? DosError::NoMoreFiles : DosError::FileNotFound;
  return FindNext(search);
}

// "." and ".." stand for the folder and its parent, which a drive's root has not: a search
// with the directory bit yields those that the name matches, first.
void AddDots(std::string_view name, bool wildcards, uint8_t attr, bool atRoot, SearchRec& search) {
  if ((attr & DirectoryAttr) == 0 || atRoot) return;
  const Fields maskFields = ToFields(name);
  for (const std::string_view dots : {".", ".."}) {
    if (wildcards ? FieldsMatch(maskFields, ToFields(dots)) : name == dots) {
      search.matches.push_back({std::string(dots), 0, DirectoryAttr});
    }
  }
}

// A name without wildcards names one entry, as a path component does. It is looked at by its
// whole path: opening the folder would cost two calls more.
DosError FindByName(const std::string& folder, std::string_view name, uint8_t attr,
                    const std::string& root, SearchRec& search) {
  const DosResult<HostEntry> entry = LookUpEntry(folder, name, true);
  if (!entry && entry.Error() != DosError::FileNotFound) return entry.Error();
  if (entry) {
    const std::string path = JoinHost(folder, entry->hostName);
    const EntryInfo info = Examine(AT_FDCWD, path.c_str(), folder, *entry, root);
    if (Wanted(info.attr, attr)) search.matches.push_back({entry->dosName, info.size, info.attr});
  }
  return Finish(search, false);
}

// An entry of the listing that the mask matches, with its name zero-filled to 12 bytes and
// read as two numbers from its first byte on, which order as the names do.
struct Match {
  std::array<char, 12> name{};
  uint64_t high = 0;
  uint32_t low = 0;
  uint32_t place = 0;  // in the listing, or SearchFolder::Examined
  EntryInfo info;
};

// The entries of the folder's listing that the mask and attr match, in the order of their
// 8.3 names. An entry's kind comes from the listing; its size and read-only bit are looked up
// only when FindNext hands it out. A link's kind is its target's, so it is examined at once.
std::vector<Match> SortedMatches(const SearchFolder& host, const Fields& maskFields, uint8_t attr,
                                 const std::string& folder, const std::string& root) {
  const std::vector<HostEntry>& entries = *host.listing;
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
      match.info = Examine(host.open.Fd(), entry.hostName.c_str(), folder, entry, root);
      match.place = SearchFolder::Examined;
    }
    if (Wanted(match.info.attr, attr)) found.push_back(match);
  }
  std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  return found;
}

// A mask with wildcards: the folder is listed and held open for FindNext's look-ups, and its
// matches follow the dots already found.
DosError FindByMask(const std::string& folder, std::string_view mask, uint8_t attr,
                    const std::string& root, SearchRec& search) {
  DosResult<FolderListing> listing = ListFolder(folder);
  if (!listing) return listing.Error();
  auto host =
      std::make_shared<SearchFolder>(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (host->open.Fd() < 0) return FolderErrorFromErrno(errno);
  host->listing = *std::move(listing);
  const std::vector<Match> found = SortedMatches(*host, ToFields(mask), attr, folder, root);
  search.matches.reserve(search.matches.size() + found.size());
  host->places.reserve(found.size());
  for (const Match& match : found) {
    const size_t length =
        std::find(match.name.begin(), match.name.end(), '\0') - match.name.begin();
    search.matches.push_back(
        {std::string(match.name.data(), length), match.info.size, match.info.attr});
    host->places.push_back(match.place);
  }
  host->first = search.matches.size() - found.size();
  search.folder = std::move(host);
  return Finish(search, true);
}

}  // namespace

DosError FindFirst(std::string_view mask, uint8_t attr, SearchRec& search) {
  search = SearchRec{};
  const auto parsed = ParseDosPath(mask);
  if (!parsed) return parsed.Error();
  const auto place = WalkToLast(*parsed);
  if (!place) return place.Error();
  const std::string_view name = parsed->parts.back();
  if (name.empty()) return DosError::FileNotFound;
  const bool wildcards = HasWildcards(name);
  AddDots(name, wildcards, attr, place->levels.empty(), search);
  if (name == "." || name == "..") return Finish(search, false);
  const std::string& folder = FolderOf(*place);
  const std::string& root = DriveRoot(place->drive);
  if (!wildcards) return FindByName(folder, name, attr, root, search);
  return FindByMask(folder, name, attr, root, search);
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

std::vector<std::string> FindNames(std::string_view mask, uint8_t attr, size_t most,
                                   NamesKept kept) {
  std::vector<std::string> names;
  const std::string folder = SplitPath(mask).dir;
  SearchRec search;
  for (DosError status = FindFirst(mask, attr, search);
       status == DosError::Ok && names.size() < most; status = FindNext(search)) {
    if (kept == NamesKept::FilesInsideFolder && !FileInsideItsFolder(folder + search.found.name)) {
      continue;
    }
    names.push_back(search.found.name);
  }
  return names;
}
