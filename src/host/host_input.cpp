#include "host/host_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  char block[65536];
  while (true) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      why = std::string("cannot be read: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (static_cast<size_t>(got) > limitBytes - bytes.size()) {
      why = TooLarge(limitBytes);
      return std::nullopt;
    }
    bytes.append(block, static_cast<size_t>(got));
  }
}
