#include "app/shell_reports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_output.h"
#include "dos/dosfs.h"
#include "host/host_input.h"
#include "host/runner.h"
#include "reports/report_state.h"
#include "reports/stored_report.h"

const std::string_view ShellReportHelp =
    "usage: quillmark report [--json] FILE.REP...\n"
    "Prints each stored report unscrambled: its eight lines, or with --json its\n"
    "fields (file, date, time, datetime as ISO 8601, name, location, size, figure).\n"
    "Where FILE.REP is -, reads a report from standard input. Only regular files\n"
    "are read, and no link out of its folder. Nothing is written or deleted.\n"
    "Exit codes: 0 all were reports, 1 a file that is not a report or cannot be\n"
    "read, or a write error, 2 a bad argument.\n";
const std::string_view ShellReportsHelp =
    "usage: quillmark reports [--json] [DIR]\n"
    "Lists the reports in the REPORT folder of DIR (default: the current folder),\n"
    "newest first by their stored date and time: file name, date, time, name, size\n"
    "and figure. A file there that is not a report, or cannot be read, is named on\n"
    "standard error.\n"
    "  --json     one JSON object per report instead, with the fields of report's\n"
    "             (file being the report's file name in the REPORT folder)\n"
    "Exit codes: 0 listed, 1 a file that is not a report or cannot be read, or a\n"
    "write error, 2 a bad argument.\n";
namespace {

// Far more than the longest report the writer makes; a larger file is no report.
constexpr size_t ReportLimitBytes = 1024 * 1024;

// The report at hostPath, or on standard input for "-". A link out of the report's folder is
// refused, as the screen's viewer refuses it: what it leads to may be anyone's file.
std::optional<StoredReport> ReadReportAt(const std::string& hostPath) {
  const bool standardInput = hostPath == "-";
  const auto say = [&](const std::string& why) {
    if (standardInput) {
      Say("standard input: " + why);
    } else {
      SayOf(hostPath, why);
    }
  };
  std::string why;
  const auto bytes = standardInput ? ReadStandardInputWhole(ReportLimitBytes, why)
                                   : ReadFileInsideItsFolder(hostPath, ReportLimitBytes, why);
  if (!bytes) {
    say(why);
    return std::nullopt;
  }
  auto report = ReadStoredReport(*bytes);
  if (!report) say("not a report");
  return report;
}

// Writes one object on one line. Texts go through JsonText for quoting and escaping; size and
// figure stay bare numbers.
void PrintReportJson(const std::string& file, const StoredReport& report) {
  Print("{\"file\":" + JsonText(file) + ",\"date\":" + JsonText(report.date) +
        ",\"time\":" + JsonText(report.time) + ",\"datetime\":" + JsonText(report.dateTime) +
        ",\"name\":" + JsonText(report.name) + ",\"location\":" + JsonText(report.location) +
        ",\"size\":" + std::to_string(report.size) +
        ",\"figure\":" + std::to_string(report.figure) + "}\n");
}

// The file name is kept beside the report because it is both the first column and the tie-break of
// the sort.
struct ListedReport {
  std::string fileName;
  StoredReport report;
};

constexpr std::array<LongOption, 2> JsonAndHelp{{HelpOption, JsonOption}};

// The options of report and reports: nothing once --help has printed help, else whether
// --json was given.
std::optional<bool> JsonAsked(const CommandLine& line, std::string_view help) {
  bool json = false;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOptionCode) {
      Print(help);
      return std::nullopt;
    }
    json = true;
  }
  return json;
}

}  // namespace

int ShellReport(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(argc, argv, 2, JsonAndHelp);
  const auto json = JsonAsked(line, ShellReportHelp);
  if (!json) return ShellDone;
  if (!line.refusal.empty()) return RefuseArgument("report", line.refusal);
  if (line.operands.empty()) return RefuseArgument("report", "which report? give FILE.REP");
  bool all = true;
  bool first = true;
  for (const std::string& file : line.operands) {
    const auto report = ReadReportAt(file);
    if (!report) {
      all = false;
      continue;
    }
    if (*json) {
      PrintReportJson(file, *report);
      continue;
    }
    // Several reports are told apart as head tells files apart.
    if (line.operands.size() > 1) {
      const std::string shown = file == "-" ? "standard input" : Shown(file);
      Print(std::string(first ? "" : "\n") + "==> " + shown + " <==\n");
    }
    first = false;
    for (const std::string& text : report->lines) Print(text + "\n");
  }
  return all ? ShellDone : ShellNotAll;
}

int ShellReports(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(argc, argv, 2, JsonAndHelp);
  const auto json = JsonAsked(line, ShellReportsHelp);
  if (!json) return ShellDone;
  if (!line.refusal.empty()) return RefuseArgument("reports", line.refusal);
  if (line.operands.size() > 1) return RefuseArgument("reports", "one folder at most");
  const std::string dir = line.operands.empty() ? "." : line.operands[0];
  if (StartShellHost(nullptr) >= 0) return ShellBadArgument;
  const auto dosDir = DosPathOfHost(dir);
  SearchRec search;
  if (!dosDir || FindFirst(*dosDir + "\\*.*", DirectoryAttr, search) == DosError::PathNotFound) {
    // No report is written below a folder deeper than a DOS path goes: no path could name its
    // REPORT folder whole.
    const int error = HostPathError(dir);
    if (error == ENAMETOOLONG) {
      SayOf(dir, "no reports are kept here: the folder lies deeper than a DOS path goes");
      return ShellNotAll;
    }
    // What names no folder is named with the system's reason: missing, a file, or refused.
    SayOf(dir,
          error != 0 ? std::strerror(error) : FolderRefusal(dir).value_or(std::strerror(ENOTDIR)));
    return ShellBadArgument;
  }
  const std::string reportDir = ReportDirOf(*dosDir);
  std::vector<ListedReport> listed;
  bool all = true;
  // Pipes and devices are searched for too, to be named as no reports.
  DosError status = FindFirst(reportDir + "*.REP", ArchiveAttr | SysFileAttr, search);
  if (status == DosError::AccessDenied) {
    const auto folder = ResolveDosPath(reportDir);
    const auto why = folder ? FolderRefusal(folder->path) : std::nullopt;
    SayOf(folder ? folder->path : reportDir, why.value_or(std::strerror(EACCES)));
    all = false;
  }
  for (; status == DosError::Ok; status = FindNext(search)) {
    const auto host = ResolveDosPath(reportDir + search.found.name);
    if (!host) {
      // A link that leads nowhere, or out of the drive, which the host itself reaches.
      const int error = HostReachError(reportDir + search.found.name);
      SayOf(reportDir + search.found.name,
            error != 0 ? std::strerror(error) : "a link out of its drive");
      all = false;
      continue;
    }
    auto report = ReadReportAt(host->path);
    if (!report) {
      all = false;
      continue;
    }
    listed.push_back({search.found.name, std::move(*report)});
  }
  std::sort(listed.begin(), listed.end(), [](const ListedReport& a, const ListedReport& b) {
    if (a.report.moment != b.report.moment) return a.report.moment > b.report.moment;
    return a.fileName < b.fileName;
  });
  if (*json) {
    for (const ListedReport& entry : listed) PrintReportJson(entry.fileName, entry.report);
    return all ? ShellDone : ShellNotAll;
  }
  // Columns as wide as their widest entry; numbers to the right.
  std::vector<std::array<std::string, 6>> rows;
  for (const ListedReport& entry : listed) {
    const StoredReport& r = entry.report;
    rows.push_back({Shown(entry.fileName), r.date, r.time, r.name, std::to_string(r.size),
                    std::to_string(r.figure)});
  }
  std::array<size_t, 6> widths{};
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) {
      // The numbers (size and figure, the last) to the right, the texts to the left.
      text += Padded(row[i], widths[i], i >= 4);
      if (i + 1 < row.size()) text += "  ";
    }
    Print(text + "\n");
  }
  return all ? ShellDone : ShellNotAll;
}
