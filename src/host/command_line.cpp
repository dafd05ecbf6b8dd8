#include "host/command_line.h"

#include <getopt.h>

#include "host/name_quoting.h"

namespace {

// The option's name as typed, without its "=VALUE".
std::string TypedName(std::string_view typed) {
  return std::string(typed.substr(0, typed.find('=')));
}

// Why getopt refused what was typed: it is unknown (or only the start of a name), or it was
// given a value that it does not take.
std::string RefusalOf(std::string_view typed, bool missingValue,
                      std::span<const LongOption> known) {
  const std::string name = TypedName(typed);
  if (missingValue) return "option " + name + " needs a value";
  for (const LongOption& option : known) {
    if (!option.takesValue && name == "--" + std::string(option.name) &&
        name.size() < typed.size()) {
      return "option " + name + " takes no value";
    }
  }
  return "unknown option " + QuotedInText(name);
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv, int first, std::span<const LongOption> known) {
  std::vector<std::string> names;
  names.reserve(known.size());
  std::vector<option> table;
  for (const LongOption& option : known) names.emplace_back(option.name);
  for (size_t i = 0; i < known.size(); ++i) {
    table.push_back({names[i].c_str(), known[i].takesValue ? required_argument : no_argument,
                     nullptr, known[i].code});
  }
  table.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  // getopt reads from argv[optind]; it starts afresh at 0 and skips argv[0], so the element
  // before the first one stands in for the program name.
  char** const args = argv + first - 1;
  const int count = argc - first + 1;
  // '+': getopt stops at an operand instead of moving it, so the element it looked at is
  // always the one at optind before the call; ':': a missing value is told apart.
  optind = 0;
  opterr = 0;
  while (true) {
    const int at = optind == 0 ? 1 : optind;
    int index = -1;
    const int code = getopt_long(count, args, "+:", table.data(), &index);
    if (code == -1) {
      if (optind >= count) break;
      if (optind > at) {
        // "--": everything after it is an operand.
        for (int i = optind; i < count; ++i) line.operands.emplace_back(args[i]);
        break;
      }
      line.operands.emplace_back(args[optind]);
      ++optind;
      continue;
    }
    const std::string_view typed = args[at];
    if (code == '?' || code == ':') {
      line.refusal = RefusalOf(typed, code == ':', known);
      break;
    }
    if (index < 0 || TypedName(typed) != "--" + names[static_cast<size_t>(index)]) {
      line.refusal = RefusalOf(typed, false, known);
      break;
    }
    line.options.push_back({code, optarg != nullptr ? optarg : ""});
  }
  return line;
}
