// A small tmpfs over a folder of a test, for what a full disk does to the files written.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

// A small tmpfs over a folder, unmounted again when the test ends; Reason() says why none
// could be mounted.
class SmallDisk {
 public:
  SmallDisk(std::string path, const char* size) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      reason_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& Reason() const { return reason_; }
  // Writes a file until the disk has no room left.
  void Fill() const {
    std::ofstream filler(path_ + "/FILLER.BIN", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string reason_;
};
