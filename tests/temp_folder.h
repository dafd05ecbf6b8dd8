// Real host folders for file-system tests, made fresh by each test and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "dos/dosfs.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    // Open to everyone, so that a test can look at it as an ordinary user too.
    chmod(root_.c_str(), 0755);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(std::string_view relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }
  void File(std::string_view relative, std::string_view bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  void Folder(std::string_view relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void Link(std::string_view relative, const std::string& target) const {
    std::filesystem::create_symlink(target, Path(relative));
  }
  std::string Read(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::set<std::string> Names(std::string_view relative = "") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  bool Exists(std::string_view relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
  }

 private:
  std::string root_;
};

// Runs check as an ordinary user and returns what it returned, "" when it could not run.
// Root may write a read-only file and read any folder, so a test of what an ordinary user
// meets runs as nobody in a child process when the tests run as root. A check that runs the
// program runs ProgramForEveryone (command_run.h), which nobody can reach.
inline std::string AsOrdinaryUser(const std::function<std::string()>& check) {
  if (geteuid() != 0) return check();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "";
    if (write(pipeFds[1], result.data(), result.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string result;
  char chunk[256];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    result.append(chunk, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

// A test on drive D:, mapped to a fresh folder and current, with nothing else remembered.
class DriveDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDosFs();
    ASSERT_TRUE(MapDrive('D', folder.Path()));
    ASSERT_EQ(SelectDrive('D'), DosError::Ok);
  }
  TempFolder folder;
};
