#include "app/shell_count.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_output.h"
#include "dos/dosfs.h"
#include "host/host_input.h"
#include "host/runner.h"
#include "reports/char_count.h"
#include "reports/count.h"
#include "reports/nonblank_count.h"
#include "reports/report_state.h"

const std::string_view ShellCountHelp =
    "usage: quillmark count [--report] [--json] [--chars] [--encoding utf-8|shift-jis]\n"
    "                       [--clock YYYY-MM-DDTHH:MM] [FILE...]\n"
    "Prints, for each FILE, its size in bytes, its count of bytes above 32 before\n"
    "the first byte 26, and its figure (the count divided by 2, as on the screen),\n"
    "with a total line for several files. With no FILE, or where FILE is -, reads\n"
    "standard input. A name shows each byte below 32, and 127, as ?.\n"
    "  --report   also write each file's report into the REPORT folder of the\n"
    "             current folder, as the screen's count writes it (not for\n"
    "             standard input)\n"
    "  --json     one JSON object per file (name, size, count, figure, and\n"
    "             characters with --chars) instead\n"
    "  --chars    a fourth number, before the name: the characters of the text\n"
    "             up to its first byte 26 as a writer counts them, without\n"
    "             control characters, white space (the ideographic space among\n"
    "             it) and the byte-order mark; a byte that is no part of a\n"
    "             character counts as one\n"
    "  --encoding utf-8 (the default) or shift-jis: how --chars reads the text\n"
    "  --clock YYYY-MM-DDTHH:MM  the date and time that the reports carry\n"
    "Exit codes: 0 all counted, 1 a file not counted or a write error, 2 a bad\n"
    "argument.\n";
namespace {

struct Counted {
  std::string name;     // as given; empty for standard input read without a name
  std::string dosPath;  // empty for standard input
  int64_t size = 0;
  int64_t count = 0;
  int64_t figure = 0;
  std::optional<int64_t> characters;  // with --chars
};

// Why the host path names nothing the count takes, in the C library's words: missing, too
// long for the host, a folder, a pipe or a device, or a file that cannot be read.
std::string WhyNotCounted(const std::string& hostPath) {
  if (const auto refusal = RegularFileRefusal(hostPath)) return *refusal;
  // A file the host reaches but no DOS path does, below a folder deeper than DOS paths go,
  // is named with the host's own reason.
  const int error = HostPathError(hostPath);
  return std::strerror(error != 0 ? error : ENOENT);
}

// Why a reading that is not whole could not count: the C library's reason for the read that
// failed, or the program's own words for a file cut short under it.
std::string WhyNotWhole(const ReadEnd& end) {
  return end.error != 0 ? std::strerror(end.error) : "Cut short while it was counted";
}

// Counts one host file through the DOS layer as the screen counts the file it names, or
// says why it cannot.
std::optional<Counted> CountHostFile(const std::string& hostPath,
                                     std::optional<TextEncoding> chars) {
  const auto entry = DosEntryOfHost(hostPath);
  if (!entry || (entry->found.attr & (DirectoryAttr | SysFileAttr)) != 0) {
    Say(hostPath + ": " + WhyNotCounted(hostPath));
    return std::nullopt;
  }
  Counted counted;
  counted.name = hostPath;
  counted.dosPath = entry->dosPath;
  counted.size = static_cast<int64_t>(entry->found.size);
  // With the characters, both figures come from one reading of the file.
  FileCount count;
  if (chars) {
    const TextCount text = CountCharacters(entry->dosPath, *chars);
    count = {text.nonBlank, text.end};
    counted.characters = text.characters;
  } else {
    count = CountNonBlank(entry->dosPath);
  }
  // What was counted of a file whose reading failed tells nothing about what it holds.
  if (!count.end.whole) {
    Say(hostPath + ": " + WhyNotWhole(count.end));
    return std::nullopt;
  }
  // A file that was counted was read; only a count of 0 may stand for one that cannot be.
  if (count.nonBlank == 0) {
    if (const auto refusal = RegularFileRefusal(hostPath)) {
      Say(hostPath + ": " + *refusal);
      return std::nullopt;
    }
  }
  counted.count = count.nonBlank;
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
std::optional<Counted> CountStandardInput(std::string_view name,
                                          std::optional<TextEncoding> chars) {
  const InputCount input = CountNonBlankInput(chars);
  if (!input.end.whole) {
    Say("standard input: " + WhyNotWhole(input.end));
    return std::nullopt;
  }
  Counted counted;
  counted.name = name;
  counted.size = static_cast<int64_t>(input.bytes);
  counted.count = input.nonBlank;
  counted.figure = counted.count / BytesPerChar;
  if (chars) counted.characters = input.characters;
  return counted;
}

// The REPORT folder of the current directory, made when it is missing, as at the screen's
// start-up.
void UseReportFolderHere() {
  SetHomeDir(StartFolder().value_or(""));
  CreateReportFolder();
}

// The numbers of a line: size, count, figure, and the characters with --chars.
std::vector<int64_t> Numbers(const Counted& line) {
  std::vector<int64_t> numbers{line.size, line.count, line.figure};
  if (line.characters) numbers.push_back(*line.characters);
  return numbers;
}

void PrintCountColumns(const std::vector<Counted>& rows, bool withTotal, bool chars) {
  Counted total;
  total.name = "total";
  if (chars) total.characters = 0;
  for (const Counted& row : rows) {
    total.size += row.size;
    total.count += row.count;
    total.figure += row.figure;
    if (chars) *total.characters += row.characters.value_or(0);
  }
  std::vector<Counted> lines = rows;
  if (withTotal) lines.push_back(total);
  size_t width = 1;
  for (const Counted& line : lines) {
    for (const int64_t value : Numbers(line)) {
      width = std::max(width, std::to_string(value).size());
    }
  }
  for (const Counted& line : lines) {
    std::string text;
    for (const int64_t value : Numbers(line)) {
      if (!text.empty()) text += " ";
      text += Padded(std::to_string(value), width, true);
    }
    if (!line.name.empty()) {
      text += ' ';
      text += Shown(line.name);
    }
    Print(text + "\n");
  }
}

void PrintCountJson(const Counted& row) {
  std::string json = "{\"name\":" + JsonText(row.name.empty() ? "-" : row.name) +
                     ",\"size\":" + std::to_string(row.size) +
                     ",\"count\":" + std::to_string(row.count) +
                     ",\"figure\":" + std::to_string(row.figure);
  if (row.characters) json += ",\"characters\":" + std::to_string(*row.characters);
  Print(json + "}\n");
}

// utf-8 or shift-jis, in any case.
std::optional<TextEncoding> EncodingNamed(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "utf-8") return TextEncoding::Utf8;
  if (name == "shift-jis") return TextEncoding::ShiftJis;
  return std::nullopt;
}

}  // namespace

int ShellCount(int argc, char** argv) {
  static constexpr std::array<LongOption, 6> Known{{HelpOption,
                                                    JsonOption,
                                                    {"report", false, ReportOptionCode},
                                                    {"clock", true, ClockOptionCode},
                                                    {"chars", false, CharsOptionCode},
                                                    {"encoding", true, EncodingOptionCode}}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  bool json = false;
  bool report = false;
  bool charsAsked = false;
  std::optional<std::string> clock;
  std::optional<std::string> encodingName;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOptionCode) {
      Print(ShellCountHelp);
      return ShellDone;
    }
    json = json || taken.code == JsonOptionCode;
    report = report || taken.code == ReportOptionCode;
    charsAsked = charsAsked || taken.code == CharsOptionCode;
    if (taken.code == ClockOptionCode) clock = taken.value;
    if (taken.code == EncodingOptionCode) encodingName = taken.value;
  }
  if (!line.refusal.empty()) return Refuse("count", line.refusal);
  std::optional<TextEncoding> chars;
  if (charsAsked) chars = TextEncoding::Utf8;
  if (encodingName) {
    chars = EncodingNamed(*encodingName);
    if (!chars) {
      return Refuse("count", "--encoding takes utf-8 or shift-jis, not '" + *encodingName + "'");
    }
    if (!charsAsked) return Refuse("count", "--encoding goes with --chars");
  }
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
      counted = CountStandardInput(named ? "-" : "", chars);
    } else {
      counted = CountHostFile(file, chars);
    }
    if (!counted) {
      all = false;
      continue;
    }
    if (report && !WriteReportOf(*counted)) all = false;
    if (json) PrintCountJson(*counted);
    rows.push_back(*counted);
  }
  if (!json) PrintCountColumns(rows, files.size() > 1, chars.has_value());
  return all ? ShellDone : ShellNotAll;
}
