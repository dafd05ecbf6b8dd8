// The subcommands of the quillmark executable, for the shell: count files as the screen
// counts them, print a stored report, list the stored reports.
//
// Each one's exit code: 0 done, 1 a file not counted or not a report (after one line on
// standard error naming it, the others done all the same), 2 a bad argument (one line on
// standard error, nothing done).
#pragma once

#include <optional>
#include <string>

// The exit code when argv[1] names a subcommand (count, report, reports, help); nothing
// otherwise, and the screen starts.
std::optional<int> RunShellCommand(int argc, char** argv);

// "count, report, reports, help".
std::string SubcommandNames();

// The text of --help and of "quillmark help": the usage lines of the screen and of every
// subcommand, then the screen's options.
std::string ProgramUsage();
