#include "reports/report_file.h"

#include <string>

#include "platform/textfile.h"
#include "toolkit/program_state.h"

namespace {

// Hours and minutes are below 100.
std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

uint8_t ScrambleChar(char mode, int16_t seed, uint8_t ch) {
  uint32_t state = static_cast<uint32_t>(static_cast<int32_t>(seed));
  state = state * ScrambleMultiplier + ScrambleIncrement;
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
  const std::string_view taken = text.substr(0, text.find('\0'));
  // The seed is 16 bits wide, and so is the test for the end of its cycle.
  const auto afterLast = static_cast<int16_t>(last + 1);
  std::string result;
  result.reserve(taken.size());
  int16_t seed = first;
  for (const char ch : taken) {
    result += static_cast<char>(ScrambleChar(mode, seed, static_cast<uint8_t>(ch)));
    seed = static_cast<int16_t>(seed + 1);
    if (seed == afterLast) seed = first;
  }
  return result;
}

ReportTexts MakeReportTexts(const DosDate& date, const DosTime& time, int64_t fileSize,
                            int64_t nonBlankCount, int16_t bytesPerChar) {
  ReportTexts texts;
  texts.DateText =
      std::to_string(date.day) + "/" + std::to_string(date.month) + "/" + std::to_string(date.year);
  texts.TimeText = TwoDigits(time.hour) + TwoDigits(time.minute);
  texts.SizeText = std::to_string(fileSize);
  texts.CharText = std::to_string(nonBlankCount / bytesPerChar);
  return texts;
}

void WriteReportFile(const ReportTexts& texts) {
  const auto scramble = [](std::string_view plain) {
    return ScrambleText('E', ReportSeedFirst, ReportSeedLast, plain);
  };
  TextFile file;
  Assign(file, ReportDir.Str() + FileBaseName.Str() + ".REP");
  Rewrite(file);
  for (const std::string_view heading : ReportHeadings) {
    WriteField(file, scramble(heading), ReportHeadingField);
    WriteLn(file);
  }
  const std::string lines[] = {
      "Date : " + texts.DateText,
      "Time : " + texts.TimeText,
      "Name : " + FileBaseName.Str() + FileExt.Str(),
      "Loc  : " + FileDir.Str(),
      "Size : " + texts.SizeText + " bytes",
      "Char : " + texts.CharText,
  };
  for (const std::string& line : lines) {
    Write(file, scramble(line));
    WriteLn(file);
  }
  Close(file);
}
