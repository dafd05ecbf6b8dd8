/*
 * Routes the program's first argument to the code of a subcommand. One table drives this:
 * RunShellCommand searches it to dispatch, Help searches it for a description, and the list of
 * names and the usage text are built by walking it, so a new row reaches all four. A handler gets
 * argc and argv unchanged, and its exit code is passed straight back.
 */
#include "app/shell_commands.h"

#include <array>
#include <string_view>

#include "app/shell_count.h"
#include "app/shell_output.h"
#include "app/shell_reports.h"
#include "host/command_line.h"
#include "host/host_options.h"
#include "host/name_quoting.h"

namespace {

struct Subcommand {
  std::string_view name;
  std::string_view usage;  // its line in the program's usage
  std::string_view help;
  int (*run)(int argc, char** argv);
};

// Declared ahead because the table stores its address while its body searches the table.
int Help(int argc, char** argv);

// The names in parentheses are written by hand; a new row in Subcommands does not change them.
constexpr std::string_view HelpHelp =
    "usage: quillmark help [SUBCOMMAND]\n"
    "Describes a subcommand (count, report, reports, help), or without one the\n"
    "program.\n";

// Const rather than constexpr, since some help texts are defined in other source files.
// Continuation lines of a usage start with 17 blanks, the width of the prefix ProgramUsage puts
// before the first line.
const std::array<Subcommand, 4> Subcommands{{
    {"count",
     "count [--report] [--json] [--chars] [--encoding ENC]\n"
     "                 [--clock YYYY-MM-DDTHH:MM] [--total=WHEN]\n"
     "                 [--files0-from=F] [FILE...]",
     ShellCountHelp, ShellCount},
    {"report", "report [--json] FILE.REP...", ShellReportHelp, ShellReport},
    {"reports", "reports [--json] [DIR]", ShellReportsHelp, ShellReports},
    {"help", "help SUBCOMMAND   what a subcommand does", HelpHelp, Help},
}};

int Help(int argc, char** argv) {
  static constexpr std::array<LongOption, 1> Known{{HelpOption}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  // Known holds --help alone, so an option found here can only be that. Tested before the refusal,
  // so help wins over a bad argument.
  if (!line.options.empty()) {
    Print(HelpHelp);
    return ShellDone;
  }
  if (!line.refusal.empty()) return RefuseArgument("help", line.refusal);
  if (line.operands.empty()) {
    Print(ProgramUsage());
    return ShellDone;
  }
  if (line.operands.size() > 1) return RefuseArgument("help", "one subcommand at most");
  for (const Subcommand& subcommand : Subcommands) {
    if (subcommand.name == line.operands[0]) {
      Print(subcommand.help);
      return ShellDone;
    }
  }
  return RefuseArgument("help", "no subcommand " + QuotedInText(line.operands[0]) +
                                    " (subcommands: " + SubcommandNames() + ")");
}

}  // namespace

std::string SubcommandNames() {
  std::string names;
  for (const Subcommand& subcommand : Subcommands) {
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

std::string ProgramUsage() {
  std::string usage = "usage: quillmark [OPTION...] [FILE]   the counter's screen, counting FILE\n";
  for (const Subcommand& subcommand : Subcommands) {
    usage += "       quillmark ";
    usage += subcommand.usage;
    usage += '\n';
  }
  usage += '\n';
  usage += HostOptionsHelp();
  return usage;
}

// The match is exact: "count" runs the subcommand, while "./count" or "COUNT" falls through to the
// screen.
std::optional<int> RunShellCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (const Subcommand& subcommand : Subcommands) {
    if (subcommand.name == argv[1]) return subcommand.run(argc, argv);
  }
  return std::nullopt;
}
