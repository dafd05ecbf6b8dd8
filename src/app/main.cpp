// The host runner: the platform's options first, then the program, which reads no command
// line of its own.
#include "app/main_screen.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  if (const int exitCode = StartHost(argc, argv); exitCode >= 0) return exitCode;
  RunQuillmark();
}
