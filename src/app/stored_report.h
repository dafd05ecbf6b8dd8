// A stored report file read back whole, for the shell commands: the writer's format checked
// strictly, so that a file which only looks like a report is never taken for one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct StoredReport {
  // The eight lines unscrambled, without their line ends.
  std::array<std::string, 8> lines;
  // The values of lines 3 to 8.
  std::string date;      // 5/3/1998
  std::string time;      // 0905
  std::string name;      // the file's 8.3 name
  std::string location;  // its folder, a DOS path
  int64_t size = 0;
  int64_t figure = 0;
  // For ordering: year, month, day, hour and minute as one number.
  int64_t moment = 0;
};

// Nothing for bytes that are not a report: not exactly eight lines each ended by CR LF, a
// heading that does not unscramble to its word behind the blanks, or a line that does not
// unscramble to its label and a value of its kind.
std::optional<StoredReport> ReadStoredReport(std::string_view bytes);
