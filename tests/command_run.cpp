#include "command_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The output is caught outside the work folder, which a test may fill up or look through.
std::string CaptureFile() {
  std::string path = (std::filesystem::temp_directory_path() / "quillmark-output-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// Enters a folder, a part at a time where its path is longer than one call may take.
bool EnterFolder(const std::string& dir) {
  if (chdir(dir.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG || (dir.starts_with('/') && chdir("/") != 0)) return false;
  for (size_t start = 0; start < dir.size();) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    if (end > start && chdir(dir.substr(start, end - start).c_str()) != 0) return false;
    start = end + 1;
  }
  return true;
}

std::string TakeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

// The folder of ProgramForEveryone's copy, removed with it.
class ProgramCopy {
 public:
  ProgramCopy() {
    namespace fs = std::filesystem;
    constexpr fs::perms OpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;
    std::string pattern = (fs::temp_directory_path() / "quillmark-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    path_ = dir_ + "/quillmark";
    std::error_code failed;
    fs::permissions(dir_, OpenToAll, failed);
    fs::copy_file(QUILLMARK_EXE, path_, failed);
    fs::permissions(path_, OpenToAll, failed);
  }
  ~ProgramCopy() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace

const std::string& ProgramForEveryone() {
  static const ProgramCopy copy;
  return copy.Path();
}

CommandResult RunCommand(const std::vector<std::string>& args, const std::string& workDir,
                         const std::string& input, OutputTo output) {
  return RunProgram(QUILLMARK_EXE, args, workDir, input, output);
}

CommandResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input, OutputTo output) {
  // A program that ends without reading all of its input must not end the test with it.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string outputPath = CaptureFile();
  const std::string errorPath = CaptureFile();
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    if (!EnterFolder(workDir)) _exit(127);
    dup2(pipeEnds[0], 0);
    dup2(open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 2);
    if (output == OutputTo::Closed) {
      close(1);
    } else {
      const std::string to = output == OutputTo::FullDisk ? "/dev/full" : outputPath;
      dup2(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 1);
    }
    std::vector<char*> argv;
    std::string name = exe;
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(name.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[0]);
  std::thread writer([&] {
    size_t written = 0;
    while (written < input.size()) {
      const ssize_t n = write(pipeEnds[1], input.data() + written, input.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(pipeEnds[1]);
  });
  int status = 0;
  waitpid(child, &status, 0);
  writer.join();
  CommandResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = TakeFile(outputPath);
  result.errorText = TakeFile(errorPath);
  return result;
}
