#include "machine/program_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The runner's code for a script that left the program running.
constexpr int ScriptLeftRunningCode = 124;

std::unique_ptr<Backend> Active;
std::vector<void (*)()> Hooks;

}  // namespace

Backend& ActiveBackend() {
  if (!Active) {
    std::fputs("quillmark: no backend is installed\n", stderr);
    std::abort();
  }
  return *Active;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  Active = std::move(backend);
}

void AtProgramEnd(void (*hook)()) {
  if (std::find(Hooks.begin(), Hooks.end(), hook) == Hooks.end()) Hooks.push_back(hook);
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
