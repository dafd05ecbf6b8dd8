#include "app/shell_count.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_output.h"
#include "dos/dosfs.h"
#include "dos/textfile.h"
#include "host/runner.h"
#include "reports/count.h"
#include "reports/nonblank_count.h"
#include "reports/report_state.h"

const std::string_view ShellCountHelp =
    "usage: quillmark count [--report] [--json] [--clock YYYY-MM-DDTHH:MM] [FILE...]\n"
    "Prints, for each FILE, its size in bytes, its count of bytes above 32 before\n"
    "the first byte 26, and its figure (the count divided by 2, as on the screen),\n"
    "with a total line for several files. With no FILE, or where FILE is -, reads\n"
    "standard input.\n"
    "  --report   also write each file's report into the REPORT folder of the\n"
    "             current folder, as the screen's count writes it (not for\n"
    "             standard input)\n"
    "  --json     one JSON object per file (name, size, count, figure) instead\n"
    "  --clock YYYY-MM-DDTHH:MM  the date and time that the reports carry\n"
    "Exit codes: 0 all counted, 1 a file not counted, 2 a bad argument.\n";
namespace {

struct Counted {
  std::string name;     // as given; empty for standard input read without a name
  std::string dosPath;  // empty for standard input
  int64_t size = 0;
  int64_t count = 0;
  int64_t figure = 0;
};

bool Readable(const std::string& dosPath) {
  TextFile probe;
  Assign(probe, dosPath);
  Reset(probe);
  const bool readable = IOResult(probe) == DosError::Ok;
  Close(probe);
  return readable;
}

// Counts one host file through the DOS layer as the screen counts the file it names, or
// says why it cannot.
std::optional<Counted> CountHostFile(const std::string& hostPath) {
  const auto entry = DosEntryOfHost(hostPath);
  if (!entry) {
    Say(hostPath + ": no such file");
    return std::nullopt;
  }
  if ((entry->found.attr & DirectoryAttr) != 0) {
    Say(hostPath + ": is a folder");
    return std::nullopt;
  }
  Counted counted{hostPath, entry->dosPath, static_cast<int64_t>(entry->found.size),
                  CountNonBlank(entry->dosPath), 0};
  // A file that was counted was read; only a count of 0 may stand for one that cannot be.
  if (counted.count == 0 && !Readable(entry->dosPath)) {
    Say(hostPath + ": cannot be read");
    return std::nullopt;
  }
  counted.figure = counted.count / BytesPerChar;
  return counted;
}

// Writes the report of a counted file as the screen's count does; false, after saying so,
// when it could not be written whole (the screen gives such a report up without a word).
bool WriteReportOf(const Counted& counted) {
  const WrittenReport report = StoreReport(counted.dosPath, counted.size, counted.count);
  if (report.stored) return true;
  Say(counted.name + ": the report " + report.texts.ReportName + " cannot be written");
  return false;
}

// name is how the columns name it: "-" where it was named among files, else nothing.
std::optional<Counted> CountStandardInput(std::string_view name) {
  const InputCount input = CountNonBlankInput();
  if (!input.ok) {
    Say("standard input cannot be read");
    return std::nullopt;
  }
  Counted counted{std::string(name), "", static_cast<int64_t>(input.bytes), input.nonBlank, 0};
  counted.figure = counted.count / BytesPerChar;
  return counted;
}

// The REPORT folder of the current directory, made when it is missing, as at the screen's
// start-up.
void UseReportFolderHere() {
  SetHomeDir(GetCurrentDir());
  CreateReportFolder();
}

void PrintCountColumns(const std::vector<Counted>& rows, bool withTotal) {
  Counted total{"total", "", 0, 0, 0};
  for (const Counted& row : rows) {
    total.size += row.size;
    total.count += row.count;
    total.figure += row.figure;
  }
  std::vector<Counted> lines = rows;
  if (withTotal) lines.push_back(total);
  size_t width = 1;
  for (const Counted& line : lines) {
    for (const int64_t value : {line.size, line.count, line.figure}) {
      width = std::max(width, std::to_string(value).size());
    }
  }
  for (const Counted& line : lines) {
    std::string text = Padded(std::to_string(line.size), width, true) + " " +
                       Padded(std::to_string(line.count), width, true) + " " +
                       Padded(std::to_string(line.figure), width, true);
    if (!line.name.empty()) text += " " + line.name;
    Print(text + "\n");
  }
}

void PrintCountJson(const Counted& row) {
  Print("{\"name\":" + JsonText(row.name.empty() ? "-" : row.name) +
        ",\"size\":" + std::to_string(row.size) + ",\"count\":" + std::to_string(row.count) +
        ",\"figure\":" + std::to_string(row.figure) + "}\n");
}

}  // namespace

int ShellCount(int argc, char** argv) {
  static constexpr std::array<LongOption, 4> Known{{HelpOption,
                                                    JsonOption,
                                                    {"report", false, ReportOptionCode},
                                                    {"clock", true, ClockOptionCode}}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  bool json = false;
  bool report = false;
  std::optional<std::string> clock;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOptionCode) {
      Print(ShellCountHelp);
      return ShellDone;
    }
    json = json || taken.code == JsonOptionCode;
    report = report || taken.code == ReportOptionCode;
    if (taken.code == ClockOptionCode) clock = taken.value;
  }
  if (!line.refusal.empty()) return Refuse("count", line.refusal);
  std::vector<std::string> files = line.operands;
  const bool named = !files.empty();
  if (!named) files.emplace_back("-");
  if (report && std::find(files.begin(), files.end(), "-") != files.end()) {
    return Refuse("count", "--report needs files: standard input has no report");
  }
  if (StartShellHost(clock ? clock->c_str() : nullptr) >= 0) return ShellBadArgument;
  if (report) UseReportFolderHere();

  std::vector<Counted> rows;
  bool all = true;
  for (const std::string& file : files) {
    std::optional<Counted> counted;
    if (file == "-") {
      counted = CountStandardInput(named ? "-" : "");
    } else {
      counted = CountHostFile(file);
    }
    if (!counted) {
      all = false;
      continue;
    }
    if (report && !WriteReportOf(*counted)) all = false;
    if (json) PrintCountJson(*counted);
    rows.push_back(*counted);
  }
  if (!json) PrintCountColumns(rows, files.size() > 1);
  return all ? ShellDone : ShellNotAll;
}
