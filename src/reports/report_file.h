// The report file of a count and the line scrambler its lines are stored with.
//
// A report is the counted file's base name followed by ".REP" in ReportDir: eight lines
// ended by CR LF and nothing after them. Lines 1 and 2 are "qUiLLmArK" and "~~~~~~~~~" scrambled
// and right-aligned in 44 columns behind 35 plain blanks; lines 3 to 8 are "Date : ", "Time : ",
// "Name : ", "Loc  : ", "Size : " and "Char : " with their values, each line scrambled from
// its first character. The scrambler sets its generator afresh before every character from a
// seed that cycles from ReportSeedFirst to ReportSeedLast along the line, so any leading
// part of a stored line unscrambles on its own. A report that cannot be written is given up
// silently; nothing else is harmed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "reports/report_state.h"
#include "toolkit/bounded_string.h"

// The scrambler's values, shared by the writer and every reader of reports; changing one
// makes every stored report unreadable. Readers end a line at CR or LF, a file at byte 26
// and the unscrambling at byte 0, and stored lines are not escaped, so no printable
// character (32 to 126) may scramble into 0, 10, 13 or 26 at any seed. A draw is below
// ScrambleBound, and 126 + (ScrambleBound - 1) <= 255: a printable character plus any draw
// stays from 32 to 255 and never wraps around to a control code.
constexpr int16_t ReportSeedFirst = 11;
constexpr int16_t ReportSeedLast = 41;
constexpr uint16_t ScrambleBound = 96;
constexpr uint32_t ScrambleMultiplier = 2654435769u;  // 2^32 / golden ratio: seeds spread out
constexpr uint32_t ScrambleIncrement = 12345u;

// The two heading lines of a report, and of its printouts: each word right-aligned in a field
// of ReportHeadingField characters.
constexpr std::array<std::string_view, 2> ReportHeadings{"qUiLLmArK", "~~~~~~~~~"};
constexpr int ReportHeadingField = 44;

// mode 'E' or 'e' scrambles, 'D' or 'd' unscrambles; any other mode leaves ch as it is.
uint8_t ScrambleChar(char mode, int16_t seed, uint8_t ch);
// The characters of text up to its first byte 0, the one at position i treated with seed
// first + (i mod (last - first + 1)).
std::string ScrambleText(char mode, int16_t first, int16_t last, std::string_view text);

// Every value text of one count, built once by MakeReportTexts: the report dialog, the
// report file and the printout show these and nothing else. Each is printable ASCII (32 to
// 126), so no stored character can scramble into a byte that ends a line, a file or the
// unscrambling: a byte outside that range (of a name no 8.3 form replaced) becomes "?",
// which, being a wildcard, no later check of the stored path can take for another file.
struct ReportTexts {
  std::string DateText;      // day/month/year without leading zeros: 5/3/1998
  std::string TimeText;      // hour and minute, two digits each, no separator: 0905
  std::string NameText;      // the base name and extension: LETTER.DOC
  std::string LocationText;  // the whole directory without a trailing separator: C:\TEXT
  std::string SizeText;      // the file's size in decimal
  std::string CharText;      // the character figure, the count divided by bytesPerChar
  std::string ReportName;    // the report file's name: LETTER.REP
};

// text with every byte outside 32 to 126 made "?": what a value text, and a printout, holds.
std::string PrintableText(std::string_view text);

// The parts of a file's name as a count splits it, each cut to its capacity.
struct FileNameParts {
  // Up to the last "\", "/" or ":", without a trailing separator; the current directory
  // when the name has none.
  BoundedString<PathCapacity> FileDir;
  BoundedString<8> FileBaseName;  // up to the first "." after the directory
  BoundedString<4> FileExt;       // the rest, with its dot
};
FileNameParts SplitFileName(std::string_view name);

// The name parts and values of one count, as SplitFileName and the count give them.
struct CountedFile {
  std::string_view baseName;
  std::string_view ext;
  std::string_view dir;
  int64_t fileSize = 0;
  int64_t nonBlankCount = 0;
  int16_t bytesPerChar = 2;
};
ReportTexts MakeReportTexts(const DosDate& date, const DosTime& time, const CountedFile& file);

// The values of the six report lines in their order (date, time, name, location, size with
// " bytes", figure); each renderer puts its own labels in front.
constexpr size_t ReportLineCount = 6;
std::array<std::string, ReportLineCount> ReportLineValues(const ReportTexts& texts);
// The labels of the six lines as the report file stores them, and the unit behind the size;
// every reader of stored reports takes them from here.
constexpr std::array<std::string_view, ReportLineCount> ReportFileLabels{
    "Date : ", "Time : ", "Name : ", "Loc  : ", "Size : ", "Char : "};
constexpr std::string_view ReportSizeUnit = " bytes";

// text right-aligned in a field of width characters; a longer text is kept whole.
std::string RightAligned(std::string_view text, int width);

// Writes the report into ReportDir as texts.ReportName, replacing an earlier report of the
// same base name only once the new one is written whole; false when it could not be (the
// earlier report, if any, is then as it was). A whole report that another copy of the program
// put under the name while this one was written is replaced as well; anything else that took
// the name meanwhile is left as it is, and the result is false.
bool WriteReportFile(const ReportTexts& texts);

// The report of a file counted as a count does it, as CountAndReport stores it: dosPath
// split into the name parts, the date and time of now, the report file written. stored is
// false when the report file could not be written whole. The shell's count --report stores
// its reports through it too.
struct WrittenReport {
  ReportTexts texts;
  bool stored = false;
};
WrittenReport StoreReport(std::string_view dosPath, int64_t fileSize, int64_t nonBlankCount);
