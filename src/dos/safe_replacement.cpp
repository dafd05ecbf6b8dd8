#include "dos/safe_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "dos/private/file_commit.h"
#include "dos/private/short_names.h"
#include "machine/ascii.h"

namespace {

constexpr std::string_view TemporaryPrefix = ".quillmark-";
constexpr std::string_view TemporarySuffix = ".tmp";
// A temporary younger than this may belong to a process that has only just started.
constexpr time_t StaleTemporarySeconds = 60;

// A whole number as the program writes one: digits, the first of them not 0.
std::optional<long long> Serial(std::string_view digits) {
  if (digits.empty() || digits.front() == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return WholeNumber(digits, 1, 0x7fffffff);
}

// The process whose temporary the name is, .quillmark-PID-N.tmp; nothing for any other name.
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  if (!name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) return std::nullopt;
  name = name.substr(TemporaryPrefix.size(),
                     name.size() - TemporaryPrefix.size() - TemporarySuffix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto pid = Serial(name.substr(0, dash));
  if (!pid || !Serial(name.substr(dash + 1))) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

// The names in a folder that may be temporaries of other processes: from the folder's last
// listing while the folder is as it was then (a listing has just been taken, most often, to
// choose the file's name), else read from the folder.
std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::string listed = folder;
  if (listed.size() > 1 && listed.back() == '/') listed.pop_back();
  if (const auto listing = WholeListing(listed)) {
    for (const HostEntry& entry : **listing) {
      if (TemporaryOwner(entry.hostName)) names.push_back(entry.hostName);
    }
    return names;
  }
  DIR* const listing = opendir(folder.c_str());
  if (listing == nullptr) return names;
  for (const dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
    if (TemporaryOwner(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(listing);
  return names;
}

// A process killed while it wrote leaves its temporary behind. Once a run, before the first
// write in a folder, the temporaries there of processes that are gone are removed, once
// they are old enough that no process that has just started can own them: plain files of
// that exact name, nothing else.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string> Swept;
  if (!Swept.insert(folder).second) return;
  const std::vector<std::string> names = TemporariesIn(folder);
  if (names.empty()) return;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const time_t now = time(nullptr);
  for (const std::string& name : names) {
    const pid_t owner = *TemporaryOwner(name);
    struct stat status {};
    if (owner == getpid() || fstatat(dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || now - status.st_mtime < StaleTemporarySeconds) {
      continue;
    }
    if (kill(owner, 0) != 0 && errno == ESRCH) unlinkat(dir, name.c_str(), 0);
  }
  close(dir);
}

}  // namespace

HiddenFile CreateHiddenBeside(const std::string& destination, mode_t mode) {
  static unsigned serial = 0;
  const std::string folder = destination.substr(0, destination.rfind('/') + 1);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = folder + std::string(TemporaryPrefix) + std::to_string(getpid()) + "-" +
                       std::to_string(++serial) + std::string(TemporarySuffix);
    // Open for reading too, so that the file can be read back once it is in place.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return {fd, std::move(path)};
  }
  return {};
}

DosResult<Replacement> BeginReplacement(const std::string& hostPath, bool exists) {
  const char* path = hostPath.c_str();
  struct stat entry {};
  exists = exists && lstat(path, &entry) == 0;
  // An existing entry is a plain file or a link to one that the user may write; a link is
  // replaced itself, its target never written. Anything else, a device among them, would
  // take the bytes and keep none.
  mode_t mode = 0666;
  if (exists) {
    struct stat target {};
    const bool plain =
        S_ISREG(entry.st_mode) ||
        (S_ISLNK(entry.st_mode) && stat(path, &target) == 0 && S_ISREG(target.st_mode));
    if (!plain) return DosError::AccessDenied;
    if (access(path, W_OK) != 0) return DosErrorFromErrno(errno);
    if (S_ISREG(entry.st_mode)) mode = entry.st_mode & 07777;
  }
  // Where no temporary can be made nothing is written: in place, a failing write would leave
  // the old file cut short.
  HiddenFile file = CreateHiddenBeside(hostPath, mode);
  if (file.fd < 0) return DosErrorFromErrno(errno);
  // A plain file replaced keeps its permissions and its owner where the host lets it (else
  // it is ours, without the set-user and set-group bits).
  if (exists && S_ISREG(entry.st_mode)) {
    const bool owned = (entry.st_uid == geteuid() && entry.st_gid == getegid()) ||
                       fchown(file.fd, entry.st_uid, entry.st_gid) == 0;
    fchmod(file.fd, owned ? mode : mode & 0777);
  }
  return Replacement{std::move(file), hostPath, exists};
}

DosError FinishReplacement(const Replacement& replacement, bool whole) {
  const char* from = replacement.file.path.c_str();
  const char* to = replacement.destination.c_str();
  DosError result = DosError::DiskWriteError;
  if (whole) {
    const bool placed = replacement.replaces ? rename(from, to) == 0 : RenameToFreeName(from, to);
    if (placed) return DosError::Ok;
    if (errno == EEXIST) result = DosError::FileExists;
  }
  unlink(from);
  return result;
}
