#include "host/host_input.h"

#include <dirent.h>
#include <fcntl.h>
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
  std::string bytes;
  const int error = ReadAll(file.Fd(), limitBytes, bytes);
  if (error == 0) return bytes;
  why = std::strerror(error);
  return std::nullopt;
}

std::optional<std::string> FolderRefusal(const std::string& path) {
  DIR* const folder = opendir(path.c_str());
  if (folder == nullptr) return std::string(std::strerror(errno));
  closedir(folder);
  return std::nullopt;
}
