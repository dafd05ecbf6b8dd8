/*
 * Turns the figures of one count into value texts and stores them as a scrambled report.
 * StoreReport runs the whole path: it splits the name, has MakeReportTexts build the texts and
 * hands them to WriteReportFile, whose lines pass through ScrambleText one by one. ScrambleChar
 * serves both directions, so the code that reads reports back depends on the same arithmetic.
 */
#include "reports/report_file.h"

#include <array>
#include <string>

#include "dos/dosfs.h"
#include "dos/textfile.h"
#include "machine/ascii.h"
#include "reports/report_state.h"
#include "reports/stored_report.h"

namespace {

// Hours and minutes are below 100.
std::string TwoDigits(int value) {
  // Five past nine gives "09" and "05", so a time text keeps its four digits.
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

DosError WriteReportAt(const std::string& dosPath, const ReportTexts& texts) {
  const auto scramble = [](std::string_view plain) {
    return ScrambleText('E', ReportSeedFirst, ReportSeedLast, plain);
  };
  TextFile file;
  Assign(file, dosPath);
  Rewrite(file);
  for (const std::string_view heading : ReportHeadings) {
    // The word is scrambled before it is padded, so the blanks stay plain and the word's first
    // character gets the first seed.
    Write(file, RightAligned(scramble(heading), ReportHeadingField));
    WriteLn(file);
  }
  const std::array<std::string, ReportLineCount> values = ReportLineValues(texts);
  for (size_t line = 0; line < ReportLineCount; ++line) {
    // Label and value are scrambled as one string, because the seeds run on from the label into
    // the value.
    Write(file, scramble(std::string(ReportFileLabels[line]) + values[line]));
    WriteLn(file);
  }
  Close(file);
  return IOResult(file);
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    if (!IsPrintableAscii(static_cast<unsigned char>(c))) c = '?';
  }
  return printable;
}

uint8_t ScrambleChar(char mode, int16_t seed, uint8_t ch) {
  uint32_t state = static_cast<uint32_t>(static_cast<int32_t>(seed));
  state = state * ScrambleMultiplier + ScrambleIncrement;
  // The high half of the product scales the state down to 0 to 95. Seed 11 gives state 3429002028
  // and a draw of 76, so "D" (68) is stored as 144, and mode 'D' takes the same 76 off again.
  const auto draw = static_cast<uint32_t>((uint64_t{state} * ScrambleBound) >> 32);
  switch (mode) {
    case 'E':
    case 'e':
      return static_cast<uint8_t>(ch + draw);
    case 'D':
    case 'd':
      return static_cast<uint8_t>(ch - draw);
    default:
      return ch;
  }
}

std::string ScrambleText(char mode, int16_t first, int16_t last, std::string_view text) {
  // Without a byte 0, find returns npos and substr keeps the whole text.
  const std::string_view taken = text.substr(0, text.find('\0'));
  // The seed is 16 bits wide, and so is the test for the end of its cycle.
  const auto afterLast = static_cast<int16_t>(last + 1);
  std::string result;
  result.reserve(taken.size());
  int16_t seed = first;
  for (const char ch : taken) {
    result += static_cast<char>(ScrambleChar(mode, seed, static_cast<uint8_t>(ch)));
    seed = static_cast<int16_t>(seed + 1);
    // With seeds 11 to 41 the cycle is 31 long: the 32nd character is treated with seed 11 again.
    if (seed == afterLast) seed = first;
  }
  return result;
}

ReportTexts MakeReportTexts(const DosDate& date, const DosTime& time, const CountedFile& file) {
  ReportTexts texts;
  texts.DateText =
      std::to_string(date.day) + "/" + std::to_string(date.month) + "/" + std::to_string(date.year);
  texts.TimeText = TwoDigits(time.hour) + TwoDigits(time.minute);
  texts.NameText = PrintableText(std::string(file.baseName) + std::string(file.ext));
  texts.LocationText = PrintableText(file.dir);
  texts.SizeText = std::to_string(file.fileSize);
  // Whole-number division drops the remainder: 2001 bytes at 2 per character give 1000.
  // bytesPerChar must not be 0.
  texts.CharText = std::to_string(file.nonBlankCount / file.bytesPerChar);
  texts.ReportName = PrintableText(file.baseName) + ".REP";
  return texts;
}

std::array<std::string, ReportLineCount> ReportLineValues(const ReportTexts& texts) {
  return {texts.DateText,
          texts.TimeText,
          texts.NameText,
          texts.LocationText,
          texts.SizeText + std::string(ReportSizeUnit),
          texts.CharText};
}

std::string RightAligned(std::string_view text, int width) {
  const auto fill = static_cast<size_t>(width);
  // The sizes are compared before subtracting, since an unsigned difference would wrap for a text
  // longer than the field.
  std::string field(text.size() < fill ? fill - text.size() : 0, ' ');
  field += text;
  return field;
}

bool WriteReportFile(const ReportTexts& texts) {
  // With an empty ReportDir the path below would shrink to the bare report name, outside the
  // report folder.
  if (ReportDir.Empty()) return false;
  const std::string dosPath = ReportDir.Str() + texts.ReportName;
  DosError written = WriteReportAt(dosPath, texts);
  // Another copy of the program, counting a file of the same base name at the same time, may
  // take a new report's name while this one is written: its report is replaced, as a later
  // count replaces an earlier one. A name taken by anything else is left as it is.
  if (written == DosError::FileExists && HoldsWholeReport(dosPath)) {
    written = WriteReportAt(dosPath, texts);
  }
  return written == DosError::Ok;
}

FileNameParts SplitFileName(std::string_view name) {
  const PathParts path = SplitPath(name);
  FileNameParts parts;
  parts.FileDir = path.dir;
  parts.FileBaseName = path.name;
  parts.FileExt = path.ext;
  if (parts.FileDir.Empty()) parts.FileDir = GetCurrentDir();
  // A "/" is typed for a "\" and leaves the end of a location the same way.
  if (const std::string dir = parts.FileDir.Str(); dir.ends_with('\\') || dir.ends_with('/')) {
    // The view points into the copy dir, not into the FileDir being overwritten. A root such as
    // "C:\" becomes "C:".
    parts.FileDir = std::string_view(dir).substr(0, dir.size() - 1);
  }
  return parts;
}

WrittenReport StoreReport(std::string_view dosPath, int64_t fileSize, int64_t nonBlankCount) {
  const DosDate date = GetDate();
  const DosTime time = GetTime();
  // CountedFile holds only views, so parts must stay alive until MakeReportTexts has copied them
  // into strings.
  const FileNameParts parts = SplitFileName(dosPath);
  WrittenReport report{MakeReportTexts(date, time,
                                       {parts.FileBaseName, parts.FileExt, parts.FileDir, fileSize,
                                        nonBlankCount, BytesPerChar}),
                       false};
  report.stored = WriteReportFile(report.texts);
  return report;
}
