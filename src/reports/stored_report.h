// Stored report files read back, in the one place that knows how the writer's lines are
// laid out: leniently, as the report viewer reads a report a line's start at a time, and
// strictly, for the shell commands, so that a file which only looks like a report is never
// taken for one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reports/report_file.h"

// The viewer's reading of the report at dosPath: lines 3 to 8 unscrambled, each as far as
// its first maxChars characters. A report that cannot be opened, a link that leads out of its
// folder among them (textfile.h's ResetInsideFolder), or is short, leaves the missing lines
// empty; nothing else is checked.
std::array<std::string, ReportLineCount> ReadReportLines(std::string_view dosPath, int maxChars);
// Line 1 to 8 of a stored report as a printout shows it: the heading lines keep their plain
// blanks and unscramble the heading word behind them, the others unscramble whole; a byte
// that is not printable, as a damaged report gives, prints as "?", so that the printer is
// sent text and no control codes.
std::string PlainReportLine(int line, std::string_view stored);

struct StoredReport {
  // The eight lines unscrambled, without their line ends.
  std::array<std::string, 8> lines;
  // The values of lines 3 to 8.
  std::string date;      // 5/3/1998
  std::string time;      // 0905
  std::string dateTime;  // both as ISO 8601: 1998-03-05T09:05
  std::string name;      // the file's 8.3 name
  std::string location;  // its folder, a DOS path
  int64_t size = 0;
  int64_t figure = 0;
  // For ordering: year, month, day, hour and minute as one number.
  int64_t moment = 0;
};

// The strict reading of a report's bytes. Nothing for bytes that are not a report: not exactly
// eight lines each ended by CR LF, a heading that does not unscramble to its word behind the
// blanks, or a line that does not unscramble to its label and a value of its kind.
std::optional<StoredReport> ReadStoredReport(std::string_view bytes);
// Whether the regular file at dosPath holds a whole report, as ReadStoredReport reads one.
bool HoldsWholeReport(std::string_view dosPath);
