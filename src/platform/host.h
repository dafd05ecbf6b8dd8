// The host runner: the quillmark executable's options and the backend they choose.
#pragma once

// The backends and the program end through it; the runner installs the backend there.
#include "platform/program_end.h"

// Reads the options and sets up the platform. Returns -1 when the program is to run, or
// the exit code to end with at once: 0 after --help or --version, 2 after a bad option or
// script (with one line on standard error naming it).
int StartHost(int argc, char** argv);
