// The host runner: a shell subcommand when the first argument names one, otherwise the
// runner's options and then the program, which reads no command line of its own.
#include <string>

#include "app/main_screen.h"
#include "app/shell_commands.h"
#include "host/runner.h"
#include "host/standard_output.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_backend.h"
#else
#include "host/window_module.h"
#endif

namespace {

// The screen this build shows the program on: the browser page's canvas in emscripten's
// build, the window everywhere else.
WindowMaker HostWindow() {
#ifdef __EMSCRIPTEN__
  return MakeWebBackend;
#else
  return LoadWindowBackend;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  HoldStandardStreams();
  if (const auto exitCode = RunShellCommand(argc, argv)) return FinishStandardOutput(*exitCode);
  const std::string usage = ProgramUsage();
  const HostStart start = StartHost(argc, argv, usage, HostWindow(), SubcommandNames());
  if (start.exitCode >= 0) return FinishStandardOutput(start.exitCode);
  RunQuillmark(start.fileToOpen);
}
