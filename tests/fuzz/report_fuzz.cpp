// The report scrambler and the stored report. Any byte scrambles and unscrambles back at any
// seed; no printable character scrambles into a byte that ends a line, the file or the
// unscrambling; a scrambled text's leading parts unscramble on their own; and a report
// written from fuzzed names and figures reads back, line by line as the viewer reads it, as
// eight lines of printable text: the lines that went in, with "?" for each byte of a name
// that is not printable.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "dos/dosfs.h"
#include "dos/textfile.h"
#include "fuzz_support.h"
#include "reports/report_file.h"
#include "reports/report_state.h"

namespace {

bool Printable(std::string_view text) {
  for (const char c : text) {
    if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) > 126) return false;
  }
  return true;
}

// A text made printable: as long as the original and the same wherever that was printable.
bool SameWherePrintable(std::string_view made, std::string_view original) {
  if (made.size() != original.size() || !Printable(made)) return false;
  for (size_t i = 0; i < made.size(); ++i) {
    if (Printable(original.substr(i, 1)) && made[i] != original[i]) return false;
  }
  return true;
}

bool EndsSomething(uint8_t byte) {
  return byte == 0 || byte == 10 || byte == 13 || byte == 26;
}

void CheckChars(int16_t seed, std::string_view bytes) {
  for (const char c : bytes) {
    const auto ch = static_cast<uint8_t>(c);
    const uint8_t stored = ScrambleChar('E', seed, ch);
    const std::string at = " (seed " + std::to_string(seed) + ", byte " + std::to_string(ch) + ")";
    Require(ScrambleChar('D', seed, stored) == ch, "a byte unscrambles back" + at);
    Require(ScrambleChar('e', seed, ch) == stored && ScrambleChar('d', seed, stored) == ch,
            "the modes ignore case" + at);
    Require(ScrambleChar('x', seed, ch) == ch, "another mode leaves the byte" + at);
    if (ch >= 32 && ch <= 126) {
      Require(!EndsSomething(stored), "a printable byte stores as a byte a reader keeps" + at);
    }
  }
}

void CheckText(int16_t first, int16_t last, std::string_view text) {
  const std::string_view taken = text.substr(0, text.find('\0'));
  const std::string stored = ScrambleText('E', first, last, text);
  Require(stored.size() == taken.size(), "a text scrambles up to its first byte 0");
  // A stored byte 0 would end the unscrambling there; up to it, every leading part comes back.
  const size_t whole = stored.find('\0') == std::string::npos ? stored.size() : stored.find('\0');
  for (size_t length = 0; length <= whole; length += 1 + length / 4) {
    Require(ScrambleText('D', first, last, std::string_view(stored).substr(0, length)) ==
                taken.substr(0, length),
            "a leading part of a stored text unscrambles on its own: " + Escaped(text));
  }
  if (Printable(taken) && first == ReportSeedFirst && last == ReportSeedLast) {
    for (const char c : stored) {
      Require(!EndsSomething(static_cast<uint8_t>(c)),
              "a printable line stores as bytes a reader keeps: " + Escaped(text));
    }
  }
}

std::string HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void CheckStoredReport(FuzzedDataProvider& input) {
  constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string base;
  for (const char c : input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 8))) {
    base += Letters[static_cast<uint8_t>(c) % Letters.size()];
  }
  if (base.empty()) base = "A";
  // Any byte a host name may hold; a path with a byte 0 never gets this far.
  const auto hostText = [&input](size_t most) {
    std::string text = input.ConsumeRandomLengthString(most);
    std::replace(text.begin(), text.end(), '\0', '\\');
    return text;
  };
  const std::string ext = hostText(6);
  const std::string dir = hostText(80);
  const DosDate date{input.ConsumeIntegral<uint16_t>(),
                     input.ConsumeIntegralInRange<uint8_t>(1, 12),
                     input.ConsumeIntegralInRange<uint8_t>(1, 31), 0};
  const DosTime time{input.ConsumeIntegralInRange<uint8_t>(0, 23),
                     input.ConsumeIntegralInRange<uint8_t>(0, 59), 0, 0};
  CountedFile counted{base, ext, dir};
  counted.fileSize = input.ConsumeIntegralInRange<int64_t>(0, INT64_MAX);
  counted.nonBlankCount = input.ConsumeIntegralInRange<int64_t>(0, INT64_MAX);
  counted.bytesPerChar = input.ConsumeBool() ? 2 : 1;
  const ReportTexts texts = MakeReportTexts(date, time, counted);
  const std::string shown = "extension " + Escaped(ext) + ", folder " + Escaped(dir);
  Require(
      SameWherePrintable(texts.NameText, base + ext) && SameWherePrintable(texts.LocationText, dir),
      "the stored name and location are the counted ones, with '?' for what is not printable: " +
          shown);
  WriteReportFile(texts);

  const std::array<std::string, ReportLineCount> values = ReportLineValues(texts);
  const std::array<std::string, ReportLineCount> plain{
      "Date : " + values[0], "Time : " + values[1], "Name : " + values[2],
      "Loc  : " + values[3], "Size : " + values[4], "Char : " + values[5]};

  // Eight lines ended by CR LF, and within them no byte that ends a line or the file.
  Require(texts.ReportName == base + ".REP", "the report is named after the base name");
  const std::string bytes = HostBytes(ScratchFolder() + "/REPORT/" + texts.ReportName);
  size_t lines = 0;
  for (size_t at = 0; at < bytes.size(); ++lines) {
    const size_t end = bytes.find("\r\n", at);
    Require(end != std::string::npos, "every stored line ends with CR LF: " + shown);
    for (size_t i = at; i < end; ++i) {
      Require(!EndsSomething(static_cast<uint8_t>(bytes[i])),
              "no stored byte ends a line, the file or the unscrambling: " + shown);
    }
    at = end + 2;
  }
  Require(lines == 8, "a report has eight lines: " + shown);
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder() + "/REPORT")) {
    Require(entry.path().extension() == ".REP", "a written report leaves nothing else behind");
  }

  TextFile report;
  Assign(report, "D:\\REPORT\\" + base + ".REP");
  Reset(report);
  for (const std::string_view heading : ReportHeadings) {
    const std::string line = ReadLine(report);
    ReadLn(report);
    Require(line.size() == ReportHeadingField &&
                line.find_first_not_of(' ') == ReportHeadingField - heading.size(),
            "a heading stands right-aligned in its field");
    Require(
        ScrambleText('D', ReportSeedFirst, ReportSeedLast,
                     std::string_view(line).substr(ReportHeadingField - heading.size())) == heading,
        "a heading unscrambles");
  }
  for (const std::string& expected : plain) {
    const std::string line = ScrambleText('D', ReportSeedFirst, ReportSeedLast, ReadLine(report));
    ReadLn(report);
    Require(Printable(line), "a stored line reads back as printable text: " + shown);
    Require(line == expected, "a line reads back as it went in: " + Escaped(expected));
  }
  Require(Eof(report), "nothing follows the eighth line");
  Require(IOResult(report) == DosError::Ok, "the report reads without an error");
  Close(report);
  // One report at a time, so that the folder stays small however long the run.
  std::filesystem::remove(ScratchFolder() + "/REPORT/" + texts.ReportName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ResetDosFs();
  Require(MapDrive('D', ScratchFolder()), "the scratch folder maps to D:");
  Require(SelectDrive('D') == DosError::Ok && MakeDir("D:\\REPORT") == DosError::Ok,
          "D:\\REPORT is made");
  ReportDir = "D:\\REPORT\\";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto seed = input.ConsumeIntegral<int16_t>();
  const auto first = input.ConsumeIntegral<int16_t>();
  const auto last = input.ConsumeIntegral<int16_t>();
  const std::string text = input.ConsumeRandomLengthString(300);
  CheckChars(seed, text);
  CheckText(first, last, text);
  CheckText(ReportSeedFirst, ReportSeedLast, text);
  CheckStoredReport(input);
  return 0;
}
