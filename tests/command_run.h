// Runs the real program as a shell command: arguments, standard input through a pipe, and
// what it writes to standard output and standard error.
#pragma once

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
// The same with the program at exe.
CommandResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input = "",
                         OutputTo output = OutputTo::Caught);

// A copy of the program that an ordinary user can run, for a test that runs it as one (see
// AsOrdinaryUser): the build folder may lie below a folder that only its owner may enter, as
// root's home is. Made on the first call, which must come before the user changes, in a
// folder open to everyone that goes when the test program ends.
const std::string& ProgramForEveryone();
