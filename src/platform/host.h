// The host runner: the quillmark executable's options, the backend they choose, and the
// end of the program.
#pragma once

// Reads the options and sets up the platform. Returns -1 when the program is to run, or
// the exit code to end with at once: 0 after --help or --version, 2 after a bad option or
// script (with one line on standard error naming it).
int StartHost(int argc, char** argv);

// Ends the program with the exit code, closing the display and the log first.
[[noreturn]] void EndProgram(int exitCode);
