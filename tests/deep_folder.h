// A start-up folder deeper than a test would meet by chance: levels of "abcdefgh" below a
// base folder, made and removed a level at a time, since a path longer than the host's
// PATH_MAX cannot be named whole. Its files are reached through the deepest folder itself,
// and the base's whole tree can be listed to show what a run changed in it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

class DeepFolder {
 public:
  static constexpr const char* Level = "abcdefgh";

  // base must exist and have a name of 8.3-clean lower-case letters and digits on the way.
  DeepFolder(std::string base, int levels) : base_(std::move(base)), path_(base_) {
    fd_ = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd_ >= 0; ++i) {
      mkdirat(fd_, Level, 0755);
      const int next = openat(fd_, Level, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd_);
      fd_ = next;
      path_ += "/" + std::string(Level);
    }
  }
  ~DeepFolder() {
    if (fd_ >= 0) close(fd_);
    // rm takes a tree deeper than any path a level at a time.
    const std::string remove = "rm -rf '" + base_ + "/" + Level + "'";
    if (std::system(remove.c_str()) != 0) std::perror("rm");
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  bool Made() const { return fd_ >= 0; }
  // The host path of the deepest folder, which may be longer than the host lets a call take.
  const std::string& Path() const { return path_; }
  // Its DOS path where C: is the host root.
  std::string DosPath() const {
    std::string dos = "C:";
    for (const char c : path_) {
      dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return dos;
  }

  // A file in the deepest folder, or below it by a short relative path.
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    const int fd = openat(fd_, relative.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    close(fd);
  }
  std::string ReadFile(const std::string& relative) const {
    const int fd = openat(fd_, relative.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    char block[4096];
    for (ssize_t got; fd >= 0 && (got = read(fd, block, sizeof block)) > 0;) {
      bytes.append(block, static_cast<size_t>(got));
    }
    if (fd >= 0) close(fd);
    return bytes;
  }

  // Every entry below the base, one a line in order: a folder by its path, anything else by
  // its path, kind, size and time of change, so that a file written again shows.
  std::string Tree() const {
    const std::string list = "find '" + base_ +
                             "' -mindepth 1 \\( -type d -printf '%P d\\n' \\) -o "
                             "-printf '%P %y %s %C@\\n' | sort";
    std::string tree;
    FILE* const found = popen(list.c_str(), "r");
    if (found == nullptr) return tree;
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, found)) > 0;) tree.append(block, got);
    pclose(found);
    return tree;
  }

  // What changed between two of Tree()'s listings: "+" and the line of an entry made or
  // changed, "-" and the line of one removed or changed; the levels' own part of the
  // paths is left out.
  static std::vector<std::string> Changes(const std::string& before, const std::string& after) {
    const auto lines = [](const std::string& tree) {
      std::vector<std::string> all;
      std::istringstream in(tree);
      const std::string level = std::string(Level) + "/";
      for (std::string line; std::getline(in, line);) {
        size_t levels = 0;
        while (line.compare(levels * level.size(), level.size(), level) == 0) ++levels;
        all.push_back(std::to_string(levels) + "/" + line.substr(levels * level.size()));
      }
      std::sort(all.begin(), all.end());
      return all;
    };
    const std::vector<std::string> was = lines(before);
    const std::vector<std::string> is = lines(after);
    std::vector<std::string> made;
    std::vector<std::string> gone;
    std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(made));
    std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(gone));
    std::vector<std::string> changes;
    for (const std::string& line : made) changes.push_back("+" + line);
    for (const std::string& line : gone) changes.push_back("-" + line);
    return changes;
  }

 private:
  std::string base_;
  std::string path_;
  int fd_ = -1;
};
