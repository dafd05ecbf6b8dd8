#include "app/shell_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/stored_report.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dosfs.h"
#include "platform/host.h"
#include "platform/host_input.h"
#include "platform/textfile.h"
#include "reports/count.h"
#include "reports/report_file.h"
#include "toolkit/program_state.h"

namespace {

constexpr int Done = 0;
constexpr int NotAll = 1;
constexpr int BadArgument = 2;

// Far more than the longest report the writer makes; a larger file is no report.
constexpr size_t ReportLimitBytes = 1024 * 1024;

struct Subcommand {
  std::string_view name;
  std::string_view help;
  int (*run)(int argc, char** argv);
};

int Count(int argc, char** argv);
int Report(int argc, char** argv);
int Reports(int argc, char** argv);
int Help(int argc, char** argv);

constexpr std::string_view CountHelp =
    "usage: quillmark count [--report] [--json] [--clock YYYY-MM-DDTHH:MM] [FILE...]\n"
    "Prints, for each FILE, its size in bytes, its count of bytes above 32 before the first\n"
    "byte 26, and its figure (the count divided by 2, as on the screen), with a total line\n"
    "for several files. With no FILE, or where FILE is -, reads standard input.\n"
    "  --report   also write each file's report into the REPORT folder of the current\n"
    "             folder, as the screen's count writes it (not for standard input)\n"
    "  --json     one JSON object per file (name, size, count, figure) instead\n"
    "  --clock YYYY-MM-DDTHH:MM  the date and time that the reports carry\n"
    "Exit codes: 0 all counted, 1 a file not counted, 2 a bad argument.\n";
constexpr std::string_view ReportHelp =
    "usage: quillmark report [--json] FILE.REP...\n"
    "Prints each stored report unscrambled: its eight lines, or with --json its fields\n"
    "(file, date, time, name, location, size, figure). Nothing is written or deleted.\n"
    "Exit codes: 0 all were reports, 1 a file that is not a report, 2 a bad argument.\n";
constexpr std::string_view ReportsHelp =
    "usage: quillmark reports [DIR]\n"
    "Lists the reports in the REPORT folder of DIR (default: the current folder), newest\n"
    "first by their stored date and time: file name, date, time, name, size and figure.\n"
    "Exit codes: 0 listed, 1 a file that is not a report, 2 a bad argument.\n";
constexpr std::string_view HelpHelp =
    "usage: quillmark help [SUBCOMMAND]\n"
    "Describes a subcommand (count, report, reports, help), or without one the program.\n";

constexpr std::array<Subcommand, 4> Subcommands{{
    {"count", CountHelp, Count},
    {"report", ReportHelp, Report},
    {"reports", ReportsHelp, Reports},
    {"help", HelpHelp, Help},
}};

enum ShellOption { HelpOption = 1, JsonOption, ReportOption, ClockOption };
constexpr LongOption HelpLong{"help", false, HelpOption};
constexpr LongOption JsonLong{"json", false, JsonOption};

void Say(const std::string& line) {
  std::fprintf(stderr, "quillmark: %s\n", line.c_str());
}

int Refuse(std::string_view subcommand, const std::string& why) {
  Say(std::string(subcommand) + ": " + why);
  return BadArgument;
}

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte, narrower after some leads
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  }
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

// A JSON string of a text. Host names are bytes: one that is not part of well-formed UTF-8
// becomes U+FFFD, so that the output stays JSON.
std::string JsonText(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    size_t taken = 1;
    if (c == '"' || c == '\\') {
      json += {'\\', c};
    } else if (byte < 32) {
      json += {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 15]};
    } else if (byte < 128) {
      json += c;
    } else if (const size_t length = Utf8Length(text); length > 0) {
      json += text.substr(0, length);
      taken = length;
    } else {
      json += "\\ufffd";
    }
    text.remove_prefix(taken);
  }
  return json + "\"";
}

std::string Padded(std::string_view text, size_t width, bool right) {
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}

// ---- count

struct Counted {
  std::string name;     // as given; empty for standard input read without a name
  std::string dosPath;  // empty for standard input
  int64_t size = 0;
  int64_t count = 0;
  int64_t figure = 0;
};

// Counts one host file through the DOS layer as the screen counts the file it names, or
// says why it cannot.
std::optional<Counted> CountHostFile(const std::string& hostPath) {
  const auto dosPath = DosPathOfHost(hostPath);
  SearchRec search;
  if (!dosPath || FindFirst(*dosPath, DirectoryAttr | ArchiveAttr | HiddenAttr | SysFileAttr,
                            search) != DosOk) {
    Say(hostPath + ": no such file");
    return std::nullopt;
  }
  if ((search.found.attr & DirectoryAttr) != 0) {
    Say(hostPath + ": is a folder");
    return std::nullopt;
  }
  TextFile probe;
  Assign(probe, *dosPath);
  Reset(probe);
  const bool readable = IOResult(probe) == DosOk;
  Close(probe);
  if (!readable) {
    Say(hostPath + ": cannot be read");
    return std::nullopt;
  }
  Counted counted{hostPath, *dosPath, static_cast<int64_t>(search.found.size),
                  CountNonBlank(*dosPath), 0};
  counted.figure = counted.count / BytesPerChar;
  return counted;
}

// Writes the report of a counted file as the screen's count does; false, after saying so,
// when it is not there afterwards (the screen gives such a report up without a word).
bool WriteReportOf(const Counted& counted) {
  SplitFileName(counted.dosPath);
  const ReportTexts texts =
      MakeReportTexts(GetDate(), GetTime(),
                      {FileBaseName, FileExt, FileDir, counted.size, counted.count, BytesPerChar});
  WriteReportFile(texts);
  SearchRec written;
  if (FindFirst(ReportDir.Str() + texts.ReportName, ArchiveAttr, written) == DosOk) return true;
  Say(counted.name + ": the report " + texts.ReportName + " cannot be written");
  return false;
}

// Standard input counted as a file is: its bytes above 32 before the first byte 26.
std::optional<Counted> CountStandardInput() {
  Counted counted;
  bool ended = false;
  const bool read = ReadStandardInput([&](std::span<const uint8_t> bytes) {
    counted.size += static_cast<int64_t>(bytes.size());
    if (ended) return true;
    for (const uint8_t byte : bytes) {
      if (byte == 26) {
        ended = true;
        break;
      }
      counted.count += byte > 32 ? 1 : 0;
    }
    return true;
  });
  if (!read) {
    Say("standard input cannot be read");
    return std::nullopt;
  }
  counted.figure = counted.count / BytesPerChar;
  return counted;
}

// The REPORT folder of the current directory, made when it is missing, as at the screen's
// start-up.
void UseReportFolderHere() {
  HomeDir = GetCurrentDir();
  ReportDir = HomeDir;
  ReportDir += "\\REPORT\\";
  SearchRec search;
  if (FindFirst("REPORT", DirectoryAttr, search) != DosOk) MakeDir("REPORT");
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

int Count(int argc, char** argv) {
  static constexpr std::array<LongOption, 4> Known{
      {HelpLong, JsonLong, {"report", false, ReportOption}, {"clock", true, ClockOption}}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  bool json = false;
  bool report = false;
  std::optional<std::string> clock;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOption) {
      Print(CountHelp);
      return Done;
    }
    json = json || taken.code == JsonOption;
    report = report || taken.code == ReportOption;
    if (taken.code == ClockOption) clock = taken.value;
  }
  if (!line.refusal.empty()) return Refuse("count", line.refusal);
  std::vector<std::string> files = line.operands;
  const bool named = !files.empty();
  if (!named) files.emplace_back("-");
  if (report && std::find(files.begin(), files.end(), "-") != files.end()) {
    return Refuse("count", "--report needs files: standard input has no report");
  }
  if (StartShellHost(clock ? clock->c_str() : nullptr) >= 0) return BadArgument;
  if (report) UseReportFolderHere();

  std::vector<Counted> rows;
  bool all = true;
  for (const std::string& file : files) {
    std::optional<Counted> counted;
    if (file == "-") {
      counted = CountStandardInput();
      if (counted && named) counted->name = "-";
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
  return all ? Done : NotAll;
}

// ---- report

std::optional<StoredReport> ReadReportAt(const std::string& hostPath) {
  std::string why;
  const auto bytes = ReadHostInput(hostPath, ReportLimitBytes, why);
  if (!bytes) {
    Say(hostPath + ": " + why);
    return std::nullopt;
  }
  auto report = ReadStoredReport(*bytes);
  if (!report) Say(hostPath + ": not a report");
  return report;
}

void PrintReportJson(const std::string& file, const StoredReport& report) {
  Print("{\"file\":" + JsonText(file) + ",\"date\":" + JsonText(report.date) +
        ",\"time\":" + JsonText(report.time) + ",\"name\":" + JsonText(report.name) +
        ",\"location\":" + JsonText(report.location) + ",\"size\":" + std::to_string(report.size) +
        ",\"figure\":" + std::to_string(report.figure) + "}\n");
}

int Report(int argc, char** argv) {
  static constexpr std::array<LongOption, 2> Known{{HelpLong, JsonLong}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  bool json = false;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOption) {
      Print(ReportHelp);
      return Done;
    }
    json = true;
  }
  if (!line.refusal.empty()) return Refuse("report", line.refusal);
  if (line.operands.empty()) return Refuse("report", "which report? give FILE.REP");
  bool all = true;
  bool first = true;
  for (const std::string& file : line.operands) {
    const auto report = ReadReportAt(file);
    if (!report) {
      all = false;
      continue;
    }
    if (json) {
      PrintReportJson(file, *report);
      continue;
    }
    // Several reports are told apart as head tells files apart.
    if (line.operands.size() > 1) Print(std::string(first ? "" : "\n") + "==> " + file + " <==\n");
    first = false;
    for (const std::string& text : report->lines) Print(text + "\n");
  }
  return all ? Done : NotAll;
}

// ---- reports

struct ListedReport {
  std::string fileName;
  StoredReport report;
};

int Reports(int argc, char** argv) {
  static constexpr std::array<LongOption, 1> Known{{HelpLong}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  if (!line.options.empty()) {
    Print(ReportsHelp);
    return Done;
  }
  if (!line.refusal.empty()) return Refuse("reports", line.refusal);
  if (line.operands.size() > 1) return Refuse("reports", "one folder at most");
  const std::string dir = line.operands.empty() ? "." : line.operands[0];
  if (StartShellHost(nullptr) >= 0) return BadArgument;
  const auto dosDir = DosPathOfHost(dir);
  SearchRec search;
  if (!dosDir || FindFirst(*dosDir + "\\*.*", DirectoryAttr, search) == DosPathNotFound) {
    return Refuse("reports", dir + ": not a folder");
  }
  // Doubled separators count as one: a drive's root "C:\" needs no care.
  const std::string reportDir = *dosDir + "\\REPORT\\";
  std::vector<ListedReport> listed;
  bool all = true;
  for (uint16_t status = FindFirst(reportDir + "*.REP", ArchiveAttr, search); status == DosOk;
       status = FindNext(search)) {
    uint16_t error = DosOk;
    const auto host = ResolveDosPath(reportDir + search.found.name, error);
    if (!host) continue;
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
  // Columns as wide as their widest entry; numbers to the right.
  std::vector<std::array<std::string, 6>> rows;
  for (const ListedReport& entry : listed) {
    const StoredReport& r = entry.report;
    rows.push_back(
        {entry.fileName, r.date, r.time, r.name, std::to_string(r.size), std::to_string(r.figure)});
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
  return all ? Done : NotAll;
}

// ---- help

int Help(int argc, char** argv) {
  static constexpr std::array<LongOption, 1> Known{{HelpLong}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  if (!line.options.empty()) {
    Print(HelpHelp);
    return Done;
  }
  if (!line.refusal.empty()) return Refuse("help", line.refusal);
  if (line.operands.empty()) {
    Print(HostUsage());
    return Done;
  }
  if (line.operands.size() > 1) return Refuse("help", "one subcommand at most");
  for (const Subcommand& subcommand : Subcommands) {
    if (subcommand.name == line.operands[0]) {
      Print(subcommand.help);
      return Done;
    }
  }
  return Refuse("help", "no subcommand '" + line.operands[0] + "'");
}

}  // namespace

std::optional<int> RunShellCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (const Subcommand& subcommand : Subcommands) {
    if (subcommand.name == argv[1]) {
      const int code = subcommand.run(argc, argv);
      std::fflush(stdout);
      return code;
    }
  }
  return std::nullopt;
}
