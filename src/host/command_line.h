// The options and operands of a command line, read the way Linux tools read them: long
// options only, "--name VALUE" or "--name=VALUE", operands anywhere, "--" ending the
// options. Unlike getopt's habit, only whole option names count: "--head" is no
// abbreviation of "--headless" but an unknown option.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct LongOption {
  std::string_view name;  // without the leading "--"
  bool takesValue = false;
  int code = 0;  // what the reader gives back for it; not 0
};

struct TakenOption {
  int code = 0;
  std::string value;  // empty for an option that takes none
};

struct CommandLine {
  // In the order given, up to the first refused one.
  std::vector<TakenOption> options;
  std::vector<std::string> operands;
  // Why an option was refused, as one line without "quillmark: "; empty when none was.
  std::string refusal;
};

// Reads argv[first] onwards.
CommandLine ReadCommandLine(int argc, char** argv, int first, std::span<const LongOption> known);
