#include "app/shell_count.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_output.h"
#include "count/char_count.h"
#include "count/nonblank_count.h"
#include "dos/dosfs.h"
#include "host/host_input.h"
#include "host/host_options.h"
#include "host/name_quoting.h"
#include "host/runner.h"
#include "reports/report_file.h"
#include "reports/report_state.h"

const std::string_view ShellCountHelp =
    "usage: quillmark count [--report] [--json] [--chars] [--encoding ENC]\n"
    "                       [--clock YYYY-MM-DDTHH:MM] [--total=WHEN]\n"
    "                       [--files0-from=F] [FILE...]\n"
    "Prints, for each FILE, its size in bytes, its count of bytes above 32 before\n"
    "the first byte 26, and its figure (the count divided by 2, as on the screen),\n"
    "with a total line for several files; the total's figure is the sum of the\n"
    "rows' figures. With no FILE, or where FILE is -, reads standard input; a\n"
    "named pipe or a device is read the same way, to its end. A name shows each\n"
    "byte below 32, and 127, as ?.\n"
    "  --report   also write each file's report into the REPORT folder of the\n"
    "             current folder, as the screen's count writes it (not for\n"
    "             standard input, a pipe or a device)\n"
    "  --json     one JSON object per file (name, size, count, figure, and\n"
    "             characters with --chars) instead\n"
    "  --chars    a fourth number, before the name: the characters of the text\n"
    "             up to its first byte 26 as a writer counts them, without\n"
    "             control characters, white space (the ideographic space among\n"
    "             it) and the byte-order mark; a byte that is no part of a\n"
    "             character counts as one\n"
    "  --encoding ENC  how --chars reads the text, named as iconv names it, in\n"
    "             any case: UTF-8 (the default) or UTF8; SHIFT_JIS, SJIS,\n"
    "             SHIFT-JIS, MS_KANJI or CSSHIFTJIS; CP932 or WINDOWS-31J, whose\n"
    "             lead and trail bytes are Shift-JIS's\n"
    "  --clock YYYY-MM-DDTHH:MM  the date and time that the reports carry\n"
    "  --total=WHEN  the total line: auto (for more than one file, the default),\n"
    "             always, only (the total alone, without its name) or never\n"
    "  --files0-from=F  count the files that F names, each name ended by a NUL\n"
    "             byte (as find -print0 writes them); - reads the names from\n"
    "             standard input; no FILE may be given with it\n"
    "Exit codes: 0 all counted, 1 a file not counted or a write error, 2 a bad\n"
    "argument.\n";
namespace {

struct Counted {
  std::string name;     // as given; empty for standard input read without a name
  std::string dosPath;  // empty for what has no report: standard input, a pipe, a device
  int64_t size = 0;
  int64_t count = 0;
  int64_t figure = 0;
  std::optional<int64_t> characters;  // with --chars
};

// Why the host path names nothing the count takes, in the C library's words: missing, too
// long for the host, a folder, a socket or a block device, or a file that cannot be read.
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

// Standard input counted to its end; named as the columns name it ("-" where it was named
// among files, else nothing). Nothing when its reading failed.
std::optional<Counted> CountInput(std::string_view name, std::optional<TextEncoding> chars,
                                  ReadEnd& end) {
  const InputCount input = CountNonBlankInput(chars);
  end = input.end;
  if (!input.end.whole) return std::nullopt;
  Counted counted;
  counted.name = name;
  counted.size = static_cast<int64_t>(input.bytes);
  counted.count = input.nonBlank;
  counted.figure = counted.count / BytesPerChar;
  if (chars) counted.characters = input.characters;
  return counted;
}

std::optional<Counted> CountStandardInput(std::string_view name,
                                          std::optional<TextEncoding> chars) {
  ReadEnd end;
  auto counted = CountInput(name, chars, end);
  if (!counted) Say("standard input: " + WhyNotWhole(end));
  return counted;
}

// A named pipe or a character device, read to its end as standard input is: a device that
// never ends (/dev/zero) is read until the user stops the program, as wc reads it.
std::optional<Counted> CountHostStream(const std::string& hostPath,
                                       std::optional<TextEncoding> chars) {
  std::optional<Counted> counted;
  ReadEnd end;
  const auto refusal =
      ReadAsStandardInput(hostPath, [&] { counted = CountInput(hostPath, chars, end); });
  if (refusal) {
    SayOf(hostPath, *refusal);
  } else if (!counted) {
    SayOf(hostPath, WhyNotWhole(end));
  }
  return counted;
}

// Counts one host file through the DOS layer as the screen counts the file it names, or
// says why it cannot.
std::optional<Counted> CountHostFile(const std::string& hostPath,
                                     std::optional<TextEncoding> chars) {
  if (IsHostStream(hostPath)) return CountHostStream(hostPath, chars);
  const auto entry = DosEntryOfHost(hostPath);
  if (!entry || (entry->found.attr & (DirectoryAttr | SysFileAttr)) != 0) {
    SayOf(hostPath, WhyNotCounted(hostPath));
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
    SayOf(hostPath, WhyNotWhole(count.end));
    return std::nullopt;
  }
  // A file that was counted was read; only a count of 0 may stand for one that cannot be.
  if (count.nonBlank == 0) {
    if (const auto refusal = RegularFileRefusal(hostPath)) {
      SayOf(hostPath, *refusal);
      return std::nullopt;
    }
  }
  counted.count = count.nonBlank;
  counted.figure = counted.count / BytesPerChar;
  return counted;
}

// Writes the report of a counted file as the screen's count does; false, after saying so,
// when it could not be written whole (the screen gives such a report up without a word), or
// when what was counted has none: the screen's check refuses a pipe or a device.
bool WriteReportOf(const Counted& counted) {
  if (counted.dosPath.empty()) {
    if (counted.name == "-") {
      Say("standard input has no report");
    } else {
      SayOf(counted.name, "a pipe or a device has no report");
    }
    return false;
  }
  const WrittenReport report = StoreReport(counted.dosPath, counted.size, counted.count);
  if (report.stored) return true;
  SayOf(counted.name, "the report " + report.texts.ReportName + " cannot be written");
  return false;
}

// The REPORT folder of the current directory, made when it is missing, as at the screen's
// start-up.
void UseReportFolderHere() {
  SetHomeDir(StartFolder().value_or(""));
  CreateReportFolder();
}

enum class TotalLine { Auto, Always, Only, Never };

constexpr std::array<std::pair<std::string_view, TotalLine>, 4> TotalLines{{
    {"auto", TotalLine::Auto},
    {"always", TotalLine::Always},
    {"only", TotalLine::Only},
    {"never", TotalLine::Never},
}};

// The numbers of a line: size, count, figure, and the characters with --chars.
std::vector<int64_t> Numbers(const Counted& line) {
  std::vector<int64_t> numbers{line.size, line.count, line.figure};
  if (line.characters) numbers.push_back(*line.characters);
  return numbers;
}

// names: how many the count was given, the refused among them, as wc counts them for auto.
void PrintCountColumns(const std::vector<Counted>& rows, TotalLine totalLine, uint64_t names,
                       bool chars) {
  // The figures of the rows added up, as their sizes and counts are: the total's figure is
  // not the total count halved, which may be one more.
  Counted total;
  total.name = totalLine == TotalLine::Only ? "" : "total";
  if (chars) total.characters = 0;
  for (const Counted& row : rows) {
    total.size += row.size;
    total.count += row.count;
    total.figure += row.figure;
    if (chars) *total.characters += row.characters.value_or(0);
  }
  std::vector<Counted> lines;
  if (totalLine != TotalLine::Only) lines = rows;
  if (totalLine == TotalLine::Always || totalLine == TotalLine::Only ||
      (totalLine == TotalLine::Auto && names > 1)) {
    lines.push_back(total);
  }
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

// The names iconv gives the two encodings. Microsoft's Shift-JIS (CP932, WINDOWS-31J) has
// Shift-JIS's lead and trail bytes, which are all that the character count reads.
constexpr std::array<std::pair<std::string_view, TextEncoding>, 9> EncodingNames{{
    {"UTF-8", TextEncoding::Utf8},
    {"UTF8", TextEncoding::Utf8},
    {"SHIFT_JIS", TextEncoding::ShiftJis},
    {"SJIS", TextEncoding::ShiftJis},
    {"SHIFT-JIS", TextEncoding::ShiftJis},
    {"MS_KANJI", TextEncoding::ShiftJis},
    {"CSSHIFTJIS", TextEncoding::ShiftJis},
    {"CP932", TextEncoding::ShiftJis},
    {"WINDOWS-31J", TextEncoding::ShiftJis},
}};

// One of EncodingNames, in any case.
std::optional<TextEncoding> EncodingNamed(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [known, encoding] : EncodingNames) {
    if (known == name) return encoding;
  }
  return std::nullopt;
}

// A refused value of an option that takes one of a few words: it and the words it takes.
template <typename Words>
std::string NotOneOf(std::string_view option, const std::string& value, const Words& words) {
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
    list += words[i].first;
  }
  return std::string(option) + " takes " + list + ", not " + QuotedInText(value);
}

// One name the count takes, or the end of them.
struct TakenName {
  enum class Kind {
    Name,
    UnnamedInput,  // standard input, given no name: there were no operands
    Refused,       // a name of the list that names nothing to count, said already
    End,
  };
  Kind kind = Kind::Name;
  std::string name;
};

// Where the names to count come from: the operands, or the list of --files0-from. Every name
// the count takes comes through Next, one at a time, in the order given.
class InputNames {
 public:
  // No operands: standard input, unnamed.
  explicit InputNames(std::vector<std::string> operands)
      : operands_(std::move(operands)), unnamedInput_(operands_.empty()) {}
  InputNames(const std::string& listPath, NulSeparatedNames& list)
      : listPath_(listPath), list_(&list) {}

  TakenName Next() {
    if (unnamedInput_) {
      unnamedInput_ = false;
      return {TakenName::Kind::UnnamedInput, ""};
    }
    if (list_ == nullptr) {
      if (next_ == operands_.size()) return {TakenName::Kind::End, ""};
      return {TakenName::Kind::Name, operands_[next_++]};
    }
    auto name = list_->Next();
    if (!name) return {TakenName::Kind::End, ""};
    ++entries_;
    if (name->empty()) {
      // As wc says it: the list, and the entry's place in it.
      Say(QuotedName(listPath_) + ":" + std::to_string(entries_) +
          ": invalid zero-length file name");
      return {TakenName::Kind::Refused, ""};
    }
    // Standard input is the list itself.
    if (listPath_ == "-" && *name == "-") {
      Say("when reading file names from standard input, no file name of '-' allowed");
      return {TakenName::Kind::Refused, ""};
    }
    return {TakenName::Kind::Name, *std::move(name)};
  }

 private:
  std::vector<std::string> operands_;
  bool unnamedInput_ = false;
  size_t next_ = 0;
  std::string listPath_;
  NulSeparatedNames* list_ = nullptr;
  uint64_t entries_ = 0;
};

struct CountOptions {
  bool json = false;
  bool report = false;
  std::optional<TextEncoding> chars;
  TotalLine totalLine = TotalLine::Auto;
};

// Counts every name the source gives; false when one was not counted or its report not
// written.
bool CountNames(InputNames& names, const CountOptions& options) {
  std::vector<Counted> rows;
  bool all = true;
  uint64_t taken = 0;
  for (TakenName next = names.Next(); next.kind != TakenName::Kind::End; next = names.Next()) {
    ++taken;
    if (next.kind == TakenName::Kind::Refused) {
      all = false;
      continue;
    }
    std::optional<Counted> counted;
    if (next.kind == TakenName::Kind::UnnamedInput) {
      counted = CountStandardInput("", options.chars);
    } else if (next.name == "-") {
      counted = CountStandardInput("-", options.chars);
    } else {
      counted = CountHostFile(next.name, options.chars);
    }
    if (!counted) {
      all = false;
      continue;
    }
    if (options.report && !WriteReportOf(*counted)) all = false;
    if (options.json) PrintCountJson(*counted);
    rows.push_back(*std::move(counted));
  }
  if (!options.json) PrintCountColumns(rows, options.totalLine, taken, options.chars.has_value());
  return all;
}

// Counts the files that the list at listPath names (--files0-from), as wc says its faults.
int CountListed(const std::string& listPath, const CountOptions& options) {
  NulSeparatedNames list(listPath);
  if (!list.OpenFailure().empty()) {
    Say("cannot open " + QuotedInText(listPath) + " for reading: " + list.OpenFailure());
    return ShellNotAll;
  }
  InputNames names(listPath, list);
  bool all = CountNames(names, options);
  if (list.ReadError() != 0) {
    SayOf(listPath, std::string("read error: ") + std::strerror(list.ReadError()));
    all = false;
  }
  return all ? ShellDone : ShellNotAll;
}

}  // namespace

int ShellCount(int argc, char** argv) {
  static constexpr std::array<LongOption, 8> Known{{HelpOption,
                                                    JsonOption,
                                                    {"report", false, ReportOptionCode},
                                                    {"clock", true, ClockOptionCode},
                                                    {"chars", false, CharsOptionCode},
                                                    {"encoding", true, EncodingOptionCode},
                                                    {"total", true, TotalOptionCode},
                                                    {"files0-from", true, Files0OptionCode}}};
  const CommandLine line = ReadCommandLine(argc, argv, 2, Known);
  CountOptions options;
  bool charsAsked = false;
  std::optional<std::string> clock;
  std::optional<std::string> encodingName;
  std::optional<std::string> totalName;
  std::optional<std::string> listPath;
  for (const TakenOption& taken : line.options) {
    if (taken.code == HelpOptionCode) {
      Print(ShellCountHelp);
      return ShellDone;
    }
    options.json = options.json || taken.code == JsonOptionCode;
    options.report = options.report || taken.code == ReportOptionCode;
    charsAsked = charsAsked || taken.code == CharsOptionCode;
    if (taken.code == ClockOptionCode) clock = taken.value;
    if (taken.code == EncodingOptionCode) encodingName = taken.value;
    if (taken.code == TotalOptionCode) totalName = taken.value;
    if (taken.code == Files0OptionCode) listPath = taken.value;
  }
  if (!line.refusal.empty()) return RefuseArgument("count", line.refusal);
  if (charsAsked) options.chars = TextEncoding::Utf8;
  if (encodingName) {
    options.chars = EncodingNamed(*encodingName);
    if (!options.chars) {
      return RefuseArgument("count", NotOneOf("--encoding", *encodingName, EncodingNames));
    }
    if (!charsAsked) return RefuseArgument("count", "--encoding goes with --chars");
  }
  if (totalName) {
    const auto named = std::find_if(TotalLines.begin(), TotalLines.end(),
                                    [&](const auto& word) { return word.first == *totalName; });
    if (named == TotalLines.end()) {
      return RefuseArgument("count", NotOneOf("--total", *totalName, TotalLines));
    }
    options.totalLine = named->second;
  }
  if (options.json &&
      (options.totalLine == TotalLine::Always || options.totalLine == TotalLine::Only)) {
    return RefuseArgument("count", "--json gives one object a file and no total: --total=" +
                                       *totalName + " goes with the columns");
  }
  if (listPath && !line.operands.empty()) {
    return RefuseArgument("count", "extra operand " + QuotedInText(line.operands[0]) +
                                       ": file operands cannot be combined with --files0-from");
  }
  if (options.report && !listPath &&
      (line.operands.empty() ||
       std::find(line.operands.begin(), line.operands.end(), "-") != line.operands.end())) {
    return RefuseArgument("count", "--report needs files: standard input has no report");
  }
  if (clock && !SetClock(*clock)) return RefuseArgument("count", ClockRefusal(*clock));
  if (StartShellHost(clock ? clock->c_str() : nullptr) >= 0) return ShellBadArgument;
  if (options.report) UseReportFolderHere();

  if (!listPath) {
    InputNames names(line.operands);
    return CountNames(names, options) ? ShellDone : ShellNotAll;
  }
  return CountListed(*listPath, options);
}
