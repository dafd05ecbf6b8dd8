// A host file descriptor that closes itself, for the platform's own short-lived opens.
#pragma once

#include <unistd.h>

class HostFd {
 public:
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd() {
    if (fd_ >= 0) close(fd_);
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};
