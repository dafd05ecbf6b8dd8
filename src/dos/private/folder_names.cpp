#include "dos/private/folder_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace {

Stamp StampOf(const struct stat& status) {
  return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// Every folder's names, by its real host path: the cache this module owns, made at its first
// use and given back when the program ends.
std::unordered_map<std::string, FolderNames>& NameCache() {
  static std::unordered_map<std::string, FolderNames> Cache;
  return Cache;
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

FolderNames& NamesOf(const std::string& folder) {
  return NameCache()[folder];
}

bool StillWhole(const std::string& folder, const FolderNames& names) {
  struct stat status {};
  return names.whole && stat(folder.c_str(), &status) == 0 && StampOf(status) == *names.whole;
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

  FolderNames& names = NamesOf(folder);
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
  const auto names = NameCache().find(folder);
  if (names == NameCache().end() || !StillWhole(folder, names->second)) return std::nullopt;
  return names->second.entries;
}

void ForgetFolderNames() {
  NameCache().clear();
}
