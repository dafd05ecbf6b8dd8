#include "dos/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "dos/dosfs.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string Target = "|lp";
bool IsOpen = false;
int Fd = -1;         // the file or device, or the pipe to the started command
pid_t Command = -1;  // the started command; none until the first bytes are written
int ErrorsFd = -1;   // the command's standard error
std::string ErrorsTail;
bool PrintoutFailed = false;
DosError Pending = DosError::Ok;

// Enough to hold the command's last line of complaint.
constexpr size_t ErrorsTailBytes = 4096;

void Fail(DosError error) {
  if (Pending == DosError::Ok) Pending = error;
  PrintoutFailed = true;
}

// Reads what the command has said so far, so that a talkative one never blocks on a full
// pipe; only the tail is kept.
void DrainErrors() {
  if (ErrorsFd < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(ErrorsFd, buffer, sizeof buffer);
    if (got > 0) {
      ErrorsTail.append(buffer, static_cast<size_t>(got));
      if (ErrorsTail.size() > ErrorsTailBytes) {
        ErrorsTail.erase(0, ErrorsTail.size() - ErrorsTailBytes);
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      close(ErrorsFd);
      ErrorsFd = -1;
    }
    return;
  }
}

// One line on the program's standard error for a failed printout: the command's last
// line of complaint, when it gave one.
void ReportCommandErrors() {
  DrainErrors();
  std::string_view text = ErrorsTail;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  text = text.substr(text.find_last_of("\r\n") + 1);
  if (!text.empty()) {
    std::fprintf(stderr, "quillmark: printer: %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

bool IsCommandTarget() {
  return !Target.empty() && Target.front() == '|';
}

std::string CommandText() {
  return Target.substr(1);
}

SteadyClock::time_point DeadlineAfter(int waitMs) {
  return SteadyClock::now() + std::chrono::milliseconds(waitMs);
}

int MsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The descriptor is non-blocking, so a reader that stops taking bytes costs a bounded wait.
bool WriteAll(std::string_view bytes) {
  const SteadyClock::time_point deadline = DeadlineAfter(PrinterCommandWaitMs);
  while (!bytes.empty()) {
    const ssize_t written = write(Fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd ready[2] = {{Fd, POLLOUT, 0}, {ErrorsFd, POLLIN, 0}};
    const int left = MsLeft(deadline);
    if (left == 0) return false;
    if (poll(ready, ErrorsFd >= 0 ? 2 : 1, left) == 0) return false;
    if (ready[1].revents != 0) DrainErrors();
  }
  return true;
}

// Makes fd the child's descriptor target, also where the two are already the same.
void Install(int fd, int target) {
  if (fd == target) {
    fcntl(target, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

// The command's output goes nowhere; its standard error comes back to the program, which
// says the last line of it only when the printout fails.
bool StartCommand() {
  int ends[2];
  int errors[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  const std::string command = CommandText();
  const pid_t child = fork();
  if (child == 0) {
    // Its own process group, so that giving up on it stops whatever the shell started too.
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Install(ends[0], STDIN_FILENO);
    if (nowhere >= 0) Install(nowhere, STDOUT_FILENO);
    Install(errors[1], STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  close(errors[1]);
  if (child < 0) {
    close(ends[1]);
    close(errors[0]);
    return false;
  }
  fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  ErrorsFd = errors[0];
  ErrorsTail.clear();
  setpgid(child, child);
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  Fd = ends[1];
  Command = child;
  return true;
}

void StopCommand() {
  if (kill(-Command, SIGKILL) != 0) kill(Command, SIGKILL);
  int status = 0;
  while (waitpid(Command, &status, 0) < 0 && errno == EINTR) {
  }
}

// True when the command ended within waitMs with exit status 0; otherwise it is stopped.
bool AwaitCommand(int waitMs) {
  const SteadyClock::time_point deadline = DeadlineAfter(waitMs);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(Command, &status, WNOHANG);
    if (ended == Command) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 && errno != EINTR) return false;
    if (MsLeft(deadline) == 0) break;
    DrainErrors();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  StopCommand();
  return false;
}

}  // namespace

void SetPrinterTarget(std::string_view target) {
  Target = target;
}

void OpenPrinter() {
  ClosePrinter();
  PrintoutFailed = false;
  // A reader that goes away must fail the write, not end the program.
  signal(SIGPIPE, SIG_IGN);
  if (IsCommandTarget()) {
    if (CommandText().find_first_not_of(" \t") == std::string::npos) {
      Fail(DosError::FileNotFound);
      return;
    }
    IsOpen = true;
    return;
  }
  // Non-blocking, so that a FIFO nobody reads fails here instead of waiting for ever.
  Fd =
      open(Target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (Fd < 0) {
    Fail(DosErrorFromErrno(errno));
    return;
  }
  IsOpen = true;
}

void ClosePrinter() {
  if (!IsOpen) return;
  IsOpen = false;
  if (Fd >= 0 && close(Fd) != 0) Fail(DosError::DeviceWriteFault);
  Fd = -1;
  if (Command > 0) {
    // After a failed write the printout is lost anyway: no reason to wait for the command.
    if (!AwaitCommand(Pending != DosError::Ok ? 0 : PrinterCommandWaitMs))
      Fail(DosError::DeviceWriteFault);
    Command = -1;
    if (PrintoutFailed) ReportCommandErrors();
    if (ErrorsFd >= 0) close(ErrorsFd);
    ErrorsFd = -1;
  }
}

void PrinterWrite(std::string_view text) {
  if (Pending != DosError::Ok || text.empty()) return;
  if (!IsOpen) {
    Fail(DosError::FileNotOpen);
    return;
  }
  if (Fd < 0 && !StartCommand()) {
    Fail(DosError::DeviceWriteFault);
    return;
  }
  if (!WriteAll(text)) Fail(DosError::DeviceWriteFault);
}

void PrinterWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  PrinterWrite(line);
}

DosError PrinterError() {
  return std::exchange(Pending, DosError::Ok);
}
