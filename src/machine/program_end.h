// The backend the program runs on and the one way the program ends.
//
// This unit knows no concrete backend: the host runner (or a test) installs one, and the
// platform's services reach it through ActiveBackend. Upper layers that leave something
// behind while they run register a hook here to tidy it away however the program ends.
#pragma once

#include <memory>

#include "machine/backend.h"

// The installed backend. Using it before one is installed is a fault of the caller: the
// program says so and aborts.
Backend& ActiveBackend();
// Replaces the backend, closing nothing of the earlier one but its object.
void InstallBackend(std::unique_ptr<Backend> backend);

// Registers a hook that EndProgram runs, the latest registered first, for every exit code
// but 124: after a script leaves the program running, what the program had open stays as
// it was for the script's caller to read. A hook registered twice runs once.
void AtProgramEnd(void (*hook)());

// Runs the hooks (see AtProgramEnd), flushes standard output, closes the display and the
// log, and ends the program with the exit code.
[[noreturn]] void EndProgram(int exitCode);
