// The host runner: the quillmark executable's options set up the machine and choose the
// backend the program runs on; and the machine set up for a shell command.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host_options.h"
#include "machine/backend.h"
// The backends and the program end through it; the runner installs the backend there.
#include "machine/program_end.h"

// Makes the window's backend: the runner itself knows no window system. Null, after one line
// on standard error, when the graphics cannot start.
using WindowMaker = std::unique_ptr<Backend> (*)(const WindowOptions& options);

// What the runner leaves the program to do.
struct HostStart {
  // -1 when the program is to run, or the exit code to end with at once.
  int exitCode = -1;
  // The DOS path of the FILE the command line named, whole, for the program to count once
  // the splash has gone; empty when none was named.
  std::string fileToOpen;
};

// Reads the options (ReadHostOptions), sets up the machine they describe and installs the
// backend they choose: headless, or the window that makeWindow makes. The program is to
// run, or is to end at once: with 0 after --help (usage, printed as it is given) or
// --version, with 2 after a bad option or script, a start-up folder that no drive holds, or
// a FILE that does not exist or that no drive reaches, with one line on standard error
// naming it, before anything is written; with 1 when makeWindow makes no window. Without
// makeWindow a run that needs the window is refused. A FILE without a "/" that names nothing
// may be a mistyped subcommand: its line then lists subcommands ("count, report, reports,
// help").
HostStart StartHost(int argc, char** argv, std::string_view usage, WindowMaker makeWindow,
                    std::string_view subcommands = {});

// Sets up the machine for a shell command, which draws nothing and reads no keys: the DOS
// layer at the host's current directory with C: the host root, and a backend whose program
// time stands at 0, so that the date and time are those of clockText (YYYY-MM-DDTHH:MM)
// when it is given and the host's otherwise. Returns -1 when ready, or 2 after one line on
// standard error naming a bad clockText.
int StartShellHost(const char* clockText);
