// The host runner: a shell subcommand when the first argument names one, otherwise the
// platform's options and then the program, which reads no command line of its own.
#include "app/main_screen.h"
#include "app/shell_commands.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  if (const auto exitCode = RunShellCommand(argc, argv)) return *exitCode;
  if (const int exitCode = StartHost(argc, argv); exitCode >= 0) return exitCode;
  RunQuillmark();
}
