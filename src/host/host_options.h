// The options of the quillmark executable's screen, read and checked before anything is
// set up, in the order given: the first --help or --version, or the first bad option or
// value, ends the reading. One operand may follow, or come among them: the FILE to count
// once the splash has gone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/heap.h"

struct WindowOptions {
  int scale = 0;  // 0: the largest whole number that fits the display
  bool fullscreen = false;
  bool mute = false;  // the speaker stays silent; headless, the log still records every tone
};

struct HostOptions {
  bool headless = false;
  std::optional<std::string> script;
  std::string shots = ".";
  std::optional<std::string> log;
  std::string printer = "|lp";
  std::optional<std::string> clock;  // YYYY-MM-DDTHH:MM, checked
  size_t heapBytes = DefaultHeapBytes;
  std::vector<std::pair<char, std::string>> drives;  // letter, host folder; not yet checked
  WindowOptions window;
  std::optional<std::string> file;  // FILE, a host path; not yet checked
};

struct OptionsRead {
  enum class Outcome { Run, Help, Version, Refused };
  Outcome outcome = Outcome::Run;
  HostOptions options;
  std::string refusal;  // Refused: why, as one line without "quillmark: "
};

OptionsRead ReadHostOptions(int argc, char** argv);

// The screen's options and exit codes, as --help lists them after the usage lines.
std::string_view HostOptionsHelp();

// The date and time at program time 0 from YYYY-MM-DDTHH:MM; false, with nothing set, for
// any other text.
bool SetClock(std::string_view text);
// The refusal of a bad --clock value.
std::string ClockRefusal(std::string_view text);
