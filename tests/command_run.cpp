#include "command_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The program the runs start. Tests run as root start some runs as nobody (AsOrdinaryUser),
// who may not enter a build inside a folder that only its owner may enter: those start from a
// link to the program (or a copy, across file systems) in a folder of its own that anyone may
// enter, made while the process is root and removed when it ends. Every other run starts the
// program where it was built, beside its modules.
class ProgramAnyoneReaches {
 public:
  ProgramAnyoneReaches() {
    if (geteuid() != 0) return;
    std::string folder = (std::filesystem::temp_directory_path() / "quillmark-exe-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    const std::string program = folder + "/quillmark";
    std::error_code failed;
    if (chmod(folder.c_str(), 0755) == 0 &&
        (link(QUILLMARK_EXE, program.c_str()) == 0 ||
         std::filesystem::copy_file(QUILLMARK_EXE, program, failed))) {
      linked_ = program;
    }
  }
  ~ProgramAnyoneReaches() {
    std::error_code failed;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, failed);
  }
  ProgramAnyoneReaches(const ProgramAnyoneReaches&) = delete;
  ProgramAnyoneReaches& operator=(const ProgramAnyoneReaches&) = delete;

  // The link once this process, made as root, has become an ordinary user.
  std::string ForThisUser() const {
    return geteuid() != 0 && !linked_.empty() ? linked_ : std::string(QUILLMARK_EXE);
  }

 private:
  std::string folder_;
  std::string linked_;
};
const ProgramAnyoneReaches Program;

// The output is caught outside the work folder, which a test may fill up or look through.
std::string CaptureFile() {
  std::string path = (std::filesystem::temp_directory_path() / "quillmark-output-XXXXXX").string();
  // mkstemp replaces the X's in place, so path then holds the name of the file it created.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// Enters a folder, a part at a time where its path is longer than one call may take.
bool EnterFolder(const std::string& dir) {
  if (chdir(dir.c_str()) == 0) return true;
  // A relative path goes on from the current folder, an absolute one from the root.
  if (errno != ENAMETOOLONG || (dir.starts_with('/') && chdir("/") != 0)) return false;
  for (size_t start = 0; start < dir.size();) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    // Empty parts are skipped: "/a//b" takes the steps "a" and "b".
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

StartedCommand Start(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, OutputTo output) {
  // A program that ends without reading all of its input must not end the test with it.
  std::signal(SIGPIPE, SIG_IGN);
  StartedCommand started;
  started.outputPath = CaptureFile();
  started.errorPath = CaptureFile();
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return started;
  started.child = fork();
  if (started.child == 0) {
    if (!EnterFolder(workDir)) _exit(127);
    dup2(pipeEnds[0], 0);
    dup2(open(started.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 2);
    if (output == OutputTo::Closed) {
      close(1);
    } else {
      const std::string to = output == OutputTo::FullDisk ? "/dev/full" : started.outputPath;
      dup2(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 1);
    }
    std::vector<char*> argv;
    std::string exe = program;
    argv.push_back(exe.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[0]);
  started.input = pipeEnds[1];
  return started;
}

}  // namespace

StartedCommand StartCommand(const std::vector<std::string>& args, const std::string& workDir,
                            OutputTo output) {
  return Start(Program.ForThisUser(), args, workDir, output);
}

CommandResult EndCommand(StartedCommand& started) {
  if (started.input >= 0) close(started.input);
  started.input = -1;
  int status = 0;
  if (started.child > 0) waitpid(started.child, &status, 0);
  CommandResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = TakeFile(started.outputPath);
  result.errorText = TakeFile(started.errorPath);
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& args, const std::string& workDir,
                         const std::string& input, OutputTo output) {
  return RunProgram(Program.ForThisUser(), args, workDir, input, output);
}

CommandResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input, OutputTo output) {
  StartedCommand started = Start(exe, args, workDir, output);
  std::thread writer([&] {
    size_t written = 0;
    while (started.input >= 0 && written < input.size()) {
      const ssize_t n = write(started.input, input.data() + written, input.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    if (started.input >= 0) close(started.input);
    started.input = -1;
  });
  writer.join();
  return EndCommand(started);
}
