#include "platform/program_end.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The runner's code for a script that left the program running.
constexpr int ScriptLeftRunningCode = 124;

std::unique_ptr<Backend> Active;
std::vector<void (*)()> Hooks;
volatile std::sig_atomic_t SignalArrived = 0;

extern "C" void NoteSignal(int) {
  SignalArrived = 1;
}

}  // namespace

Backend& ActiveBackend() {
  if (!Active) {
    std::fputs("quillmark: no backend is installed\n", stderr);
    std::abort();
  }
  if (SignalArrived != 0) EndProgram(0);
  return *Active;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  Active = std::move(backend);
}

void AtProgramEnd(void (*hook)()) {
  if (std::find(Hooks.begin(), Hooks.end(), hook) == Hooks.end()) Hooks.push_back(hook);
}

void EndOnSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void EndProgram(int exitCode) {
  if (exitCode != ScriptLeftRunningCode) {
    // A hook may end up here again (a heap overflow inside one): each runs at most once.
    while (!Hooks.empty()) {
      void (*hook)() = Hooks.back();
      Hooks.pop_back();
      hook();
    }
  }
  std::fflush(stdout);
  if (Active) Active->CloseDisplay();
  std::exit(exitCode);
}
