// The host runner: a shell subcommand when the first argument names one, otherwise the
// runner's options and then the program, which reads no command line of its own.
#include <string>

#include "app/main_screen.h"
#include "app/shell_commands.h"
#include "host/runner.h"
#include "host/standard_output.h"
#include "host/window/sdl_backend.h"

int main(int argc, char** argv) {
  HoldStandardStreams();
  if (const auto exitCode = RunShellCommand(argc, argv)) return FinishStandardOutput(*exitCode);
  const std::string usage = ProgramUsage();
  if (const int exitCode = StartHost(argc, argv, usage, MakeSdlBackend); exitCode >= 0) {
    return FinishStandardOutput(exitCode);
  }
  RunQuillmark();
}
