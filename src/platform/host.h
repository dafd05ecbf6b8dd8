// The host runner: the quillmark executable's options and the backend they choose, and the
// platform set up for a shell command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The backends and the program end through it; the runner installs the backend there.
#include "platform/program_end.h"

// Reads the options and sets up the platform. Returns -1 when the program is to run, or
// the exit code to end with at once: 0 after --help or --version, 2 after a bad option or
// script (with one line on standard error naming it).
int StartHost(int argc, char** argv);
// The text of --help: the screen's options and the subcommands.
std::string_view HostUsage();

// Sets up the platform for a shell command, which draws nothing and reads no keys: the DOS
// layer at the host's current directory with C: the host root, and a backend whose program
// time stands at 0, so that the date and time are those of clockText (YYYY-MM-DDTHH:MM)
// when it is given and the host's otherwise. Returns -1 when ready, or 2 after one line on
// standard error naming a bad clockText.
int StartShellHost(const char* clockText);

// The absolute DOS path (drive, 8.3 names) of an existing host entry, as the screen names the
// entry when it is typed: a symbolic link at the last part is named as the link, not as its
// target. Nothing when no mapped drive holds it or it does not exist.
std::optional<std::string> DosPathOfHostEntry(std::string_view hostPath);
