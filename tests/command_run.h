// Runs the real program as a shell command: arguments, standard input through a pipe, and
// what it writes to standard output and standard error.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CommandResult {
  int exitCode = -1;
  std::string output;
  std::string errorText;
};

// Where the program's standard output goes: caught for the result, a full disk (/dev/full),
// or nowhere, closed before the program starts.
enum class OutputTo { Caught, FullDisk, Closed };

// Runs quillmark with the arguments from the folder, which may lie deeper than one host call
// can name; input is what standard input gives.
CommandResult RunCommand(const std::vector<std::string>& args, const std::string& workDir,
                         const std::string& input = "", OutputTo output = OutputTo::Caught);
// The same with another copy of the program, the executable at exe.
CommandResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input = "",
                         OutputTo output = OutputTo::Caught);

// A run of quillmark that has started and goes on meanwhile: several run at once.
struct StartedCommand {
  pid_t child = -1;
  int input = -1;  // the writing end of its standard input
  std::string outputPath;
  std::string errorPath;
};
StartedCommand StartCommand(const std::vector<std::string>& args, const std::string& workDir,
                            OutputTo output = OutputTo::Caught);
// Waits for the run to end; its standard input ends first, if it has not yet.
CommandResult EndCommand(StartedCommand& started);
