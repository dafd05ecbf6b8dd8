// An X server of a test's own (Xvfb), on the first free display, gone with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// The size of its one screen, unless a test asks for another.
inline constexpr int ScreenW = 1400;
inline constexpr int ScreenH = 1000;

inline void StopProcess(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class XServer {
 public:
  explicit XServer(int screenW = ScreenW, int screenH = ScreenH) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(ends[1]);
      const std::string screen = std::to_string(screenW) + "x" + std::to_string(screenH) + "x24";
      // -displayfd: the server takes the first free display and names it on the pipe.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             screen.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    char c = 0;
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1 &&
           read(ends[0], &c, 1) == 1) {
      number += c;
    }
    close(ends[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (pid_ > 0 && !number.empty()) display_ = ":" + number;
  }
  ~XServer() { Kill(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Started() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  void Kill() {
    if (pid_ > 0) StopProcess(pid_);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
