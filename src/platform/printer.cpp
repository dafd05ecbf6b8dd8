#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/dosfs.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The I/O result a DOS program sees when a device fails a write.
constexpr uint16_t DeviceWriteFault = 160;

std::string Target = "|lp";
bool IsOpen = false;
int Fd = -1;         // the file or device, or the pipe to the started command
pid_t Command = -1;  // the started command; none until the first bytes are written
uint16_t Pending = 0;

void Fail(uint16_t error) {
  if (Pending == 0) Pending = error;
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
    pollfd room{Fd, POLLOUT, 0};
    const int left = MsLeft(deadline);
    if (left == 0) return false;
    if (poll(&room, 1, left) == 0) return false;
  }
  return true;
}

bool StartCommand() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  const std::string command = CommandText();
  const pid_t child = fork();
  if (child == 0) {
    // Its own process group, so that giving up on it stops whatever the shell started too.
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);
    if (ends[0] == STDIN_FILENO) {
      fcntl(STDIN_FILENO, F_SETFD, 0);
    } else {
      dup2(ends[0], STDIN_FILENO);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  if (child < 0) {
    close(ends[1]);
    return false;
  }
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
  // A reader that goes away must fail the write, not end the program.
  signal(SIGPIPE, SIG_IGN);
  if (IsCommandTarget()) {
    if (CommandText().find_first_not_of(" \t") == std::string::npos) {
      Fail(DosFileNotFound);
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
  if (Fd >= 0 && close(Fd) != 0) Fail(DeviceWriteFault);
  Fd = -1;
  if (Command > 0) {
    // After a failed write the printout is lost anyway: no reason to wait for the command.
    if (!AwaitCommand(Pending != 0 ? 0 : PrinterCommandWaitMs)) Fail(DeviceWriteFault);
    Command = -1;
  }
}

void PrinterWrite(std::string_view text) {
  if (Pending != 0 || text.empty()) return;
  if (!IsOpen) {
    Fail(DosFileNotOpen);
    return;
  }
  if (Fd < 0 && !StartCommand()) {
    Fail(DeviceWriteFault);
    return;
  }
  if (!WriteAll(text)) Fail(DeviceWriteFault);
}

void PrinterWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  PrinterWrite(line);
}

uint16_t PrinterError() {
  return std::exchange(Pending, 0);
}
