#include "host/host_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/dosfs.h"
#include "dos/host_fd.h"

namespace {

// A named path must be a regular file or a pipe; standard input is whatever the caller gave.
bool Refused(const struct stat& status, std::string& why) {
  if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) return false;
  why = S_ISDIR(status.st_mode) ? "is a folder" : "is not a regular file or a pipe";
  return true;
}

std::string TooLarge(size_t limitBytes) {
  return "is larger than " + std::to_string(limitBytes / (1024 * 1024)) + " MiB";
}

constexpr const char* NotRegular = "Not a regular file";
constexpr const char* OutOfItsFolder = "a link out of its folder";

// 0 when fd was read to its end into bytes, EFBIG past limitBytes, or the failed read's error.
int ReadAll(int fd, size_t limitBytes, std::string& bytes) {
  char block[65536];
  while (true) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (static_cast<size_t>(got) > limitBytes - bytes.size()) return EFBIG;
    bytes.append(block, static_cast<size_t>(got));
  }
}

// fd's bytes to its end, or nothing and why in the C library's words.
std::optional<std::string> ReadWhole(int fd, size_t limitBytes, std::string& why) {
  std::string bytes;
  const int error = ReadAll(fd, limitBytes, bytes);
  if (error == 0) return bytes;
  why = std::strerror(error);
  return std::nullopt;
}

// The descriptor of the regular file at path opened for reading, or -1 with why set. Looked
// at before it is opened, since opening a device can do something, and again after, since the
// path may have been replaced between the two.
int OpenRegular(const std::string& path, std::string& why) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    why = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : NotRegular;
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    why = NotRegular;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> ReadHostInput(const std::string& path, size_t limitBytes,
                                         std::string& why) {
  const bool standardInput = path == "-";
  struct stat status {};
  // Looked at before it is opened: opening a device can do something.
  if (!standardInput) {
    if (stat(path.c_str(), &status) != 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (Refused(status, why)) return std::nullopt;
  }
  const HostFd owned(standardInput ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standardInput ? STDIN_FILENO : owned.Fd();
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The path may have been replaced between the look and the open.
  if (!standardInput && (fstat(fd, &status) != 0 || Refused(status, why))) return std::nullopt;
  if (!standardInput && S_ISREG(status.st_mode) &&
      static_cast<unsigned long long>(status.st_size) > limitBytes) {
    why = TooLarge(limitBytes);
    return std::nullopt;
  }
  std::string bytes;
  // A file's bytes go where they stay: growing as they come would hold up to twice as many.
  if (!standardInput && S_ISREG(status.st_mode)) bytes.reserve(static_cast<size_t>(status.st_size));
  const int error = ReadAll(fd, limitBytes, bytes);
  if (error == 0) return bytes;
  why = error == EFBIG ? TooLarge(limitBytes)
                       : std::string("cannot be read: ") + std::strerror(error);
  return std::nullopt;
}

std::optional<std::string> RegularFileRefusal(const std::string& path) {
  std::string why;
  const HostFd file(OpenRegular(path, why));
  if (file.Fd() < 0) return why;
  return std::nullopt;
}

std::optional<std::string> ReadFileInsideItsFolder(const std::string& path, size_t limitBytes,
                                                   std::string& why) {
  const HostFd file(OpenRegular(path, why));
  if (file.Fd() < 0) return std::nullopt;
  if (!OpenFileInsideItsFolder(file.Fd(), path)) {
    why = OutOfItsFolder;
    return std::nullopt;
  }
  return ReadWhole(file.Fd(), limitBytes, why);
}

std::optional<std::string> ReadStandardInputWhole(size_t limitBytes, std::string& why) {
  return ReadWhole(STDIN_FILENO, limitBytes, why);
}

std::optional<std::string> FolderRefusal(const std::string& path) {
  DIR* const folder = opendir(path.c_str());
  if (folder == nullptr) return std::string(std::strerror(errno));
  closedir(folder);
  return std::nullopt;
}

bool IsHostStream(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

std::optional<std::string> ReadAsStandardInput(const std::string& path,
                                               const std::function<void()>& read) {
  const HostFd stream(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (stream.Fd() < 0) return std::string(std::strerror(errno));
  // Standard input is always open here (standard_output.h holds a closed one).
  const HostFd given(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
  if (given.Fd() < 0 || dup2(stream.Fd(), STDIN_FILENO) < 0)
    return std::string(std::strerror(errno));
  read();
  dup2(given.Fd(), STDIN_FILENO);
  return std::nullopt;
}

NulSeparatedNames::NulSeparatedNames(const std::string& path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
    return;
  }
  fd_ = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  own_ = fd_ >= 0;
  if (fd_ < 0) openFailure_ = std::strerror(errno);
}

NulSeparatedNames::~NulSeparatedNames() {
  if (own_) close(fd_);
}

std::optional<std::string> NulSeparatedNames::Next() {
  if (!openFailure_.empty() || readError_ != 0) return std::nullopt;
  while (true) {
    const size_t end = pending_.find('\0', taken_);
    if (end != std::string::npos) {
      std::string name = pending_.substr(taken_, end - taken_);
      taken_ = end + 1;
      return name;
    }
    if (ended_) {
      if (taken_ == pending_.size()) return std::nullopt;
      std::string name = pending_.substr(taken_);
      taken_ = pending_.size();
      return name;
    }
    pending_.erase(0, taken_);
    taken_ = 0;
    char block[65536];
    const ssize_t got = read(fd_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // A list on a descriptor that does not wait (a shell's non-blocking pipe) is waited for.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (got < 0) {
      readError_ = errno;
      return std::nullopt;
    }
    ended_ = got == 0;
    pending_.append(block, static_cast<size_t>(got));
  }
}
