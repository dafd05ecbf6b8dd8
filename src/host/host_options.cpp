/*
 * Turns the argument vector into an OptionsRead that says whether to run, show help or the
 * version, or refuse. ReadCommandLine sorts the arguments by the Known table, and ReadHostOptions
 * then walks the options taken, checking and storing each value. Its early returns decide which
 * outcome wins, and the checks that need the whole line come after the loop. Reading sets no
 * clock: the checked text is kept in the options, and SetClock parses it again when it is to take
 * effect.
 */
#include "host/host_options.h"

#include <array>

#include "host/command_line.h"
#include "host/name_quoting.h"
#include "machine/ascii.h"
#include "machine/clock.h"

namespace {

constexpr std::string_view OptionsHelp =
    "options of the screen:\n"
    "  --headless              no window and no sound device; a virtual clock\n"
    "  --script FILE           the input script (headless only; - standard input)\n"
    "  --shots DIR             the folder for the PNG files of 'shot' (default: .)\n"
    "  --log FILE              headless: one line per speaker event\n"
    "  --clock YYYY-MM-DDTHH:MM  the DOS date and time at start-up\n"
    "  --drive L=DIR           map drive letter L to host folder DIR (repeatable)\n"
    "  --printer TARGET        where LPT1 goes: a file, a device or |COMMAND (|lp)\n"
    "  --heap KB               the size of the saved-region arena (default 1024)\n"
    "  --scale N               the window's size, N times 640x480\n"
    "  --fullscreen            the window fills the screen\n"
    "  --mute                  the window's speaker stays silent\n"
    "  --help, --version       this text; the version, its copyright and licence\n"
    "\n"
    "exit codes of the screen: 0 after Alt+Q, a signal or the window closed; 1 the\n"
    "graphics cannot start or the display was lost; 2 a bad option or script line;\n"
    "124 a script left the program running; 203 the saved-region heap ran out.\n"
    "The subcommands: 0 done, 1 a file not counted or not a report, or a write\n"
    "error, 2 a bad argument.\n";

enum OptionCode {
  HelpOption = 1,
  VersionOption,
  HeadlessOption,
  FullscreenOption,
  MuteOption,
  ScriptOption,
  ShotsOption,
  LogOption,
  PrinterOption,
  ClockOption,
  HeapOption,
  ScaleOption,
  DriveOption,
};

// The flag says whether the option takes a value. A new option needs an entry here, a code, a case
// in ReadHostOptions, a line in OptionsHelp and a larger array size.
constexpr std::array<LongOption, 13> Known{{
    {"help", false, HelpOption},
    {"version", false, VersionOption},
    {"headless", false, HeadlessOption},
    {"fullscreen", false, FullscreenOption},
    {"mute", false, MuteOption},
    {"script", true, ScriptOption},
    {"shots", true, ShotsOption},
    {"log", true, LogOption},
    {"printer", true, PrinterOption},
    {"clock", true, ClockOption},
    {"heap", true, HeapOption},
    {"scale", true, ScaleOption},
    {"drive", true, DriveOption},
}};

struct ClockStart {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// The Gregorian calendar's: a day that a month lacks is no date, not the next month's.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> Days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The index needs a month from 1 to 12; ReadClock has refused any other before it calls.
  return month == 2 && leap ? 29 : Days[static_cast<size_t>(month - 1)];
}

std::optional<ClockStart> ReadClock(std::string_view text) {
  // YYYY-MM-DDTHH:MM
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') {
    return std::nullopt;
  }
  // The length test above keeps these fixed offsets inside the text.
  const auto year = WholeNumber(text.substr(0, 4), 1980, 2099);
  const auto month = WholeNumber(text.substr(5, 2), 1, 12);
  const auto day = WholeNumber(text.substr(8, 2), 1, 31);
  const auto hour = WholeNumber(text.substr(11, 2), 0, 23);
  const auto minute = WholeNumber(text.substr(14, 2), 0, 59);
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  // Comes after the null test, since it dereferences the fields. 2023-02-29 passes the range of 1
  // to 31 and is refused here; 2024-02-29 is accepted.
  if (*day > DaysInMonth(static_cast<int>(*year), static_cast<int>(*month))) return std::nullopt;
  return ClockStart{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                    static_cast<int>(*hour), static_cast<int>(*minute)};
}

// Starts from a fresh OptionsRead, so options stored before the refusal are dropped and the caller
// sees defaults.
OptionsRead Refused(std::string why) {
  OptionsRead read;
  read.outcome = OptionsRead::Outcome::Refused;
  read.refusal = std::move(why);
  return read;
}

}  // namespace

std::string_view HostOptionsHelp() {
  return OptionsHelp;
}

bool SetClock(std::string_view text) {
  const auto start = ReadClock(text);
  if (!start) return false;
  SetClockStart(start->year, start->month, start->day, start->hour, start->minute);
  return true;
}

std::string ClockRefusal(std::string_view text) {
  return "--clock " + std::string(text) + ": expected YYYY-MM-DDTHH:MM";
}

// A repeated option overwrites its earlier value, except --drive, which adds a pair each time,
// even for the same letter.
OptionsRead ReadHostOptions(int argc, char** argv) {
  OptionsRead read;
  HostOptions& options = read.options;
  const CommandLine line = ReadCommandLine(argc, argv, 1, Known);
  for (const TakenOption& taken : line.options) {
    const std::string& value = taken.value;
    switch (taken.code) {
      case HelpOption:
        // Returns before line.refusal and the operands are looked at, so neither can turn a
        // request for help into an error.
        read.outcome = OptionsRead::Outcome::Help;
        return read;
      case VersionOption:
        read.outcome = OptionsRead::Outcome::Version;
        return read;
      case HeadlessOption:
        options.headless = true;
        break;
      case FullscreenOption:
        options.window.fullscreen = true;
        break;
      case MuteOption:
        options.window.mute = true;
        break;
      case ScriptOption:
        options.script = value;
        break;
      case ShotsOption:
        options.shots = value;
        break;
      case LogOption:
        options.log = value;
        break;
      case PrinterOption:
        options.printer = value;
        break;
      case ClockOption:
        // Checked now so that a bad date is refused with the other options; only the text is
        // stored.
        if (!ReadClock(value)) return Refused(ClockRefusal(value));
        options.clock = value;
        break;
      case HeapOption: {
        const auto kb = WholeNumber(value, 1, 1 << 20);
        if (!kb) return Refused("--heap " + value + ": expected a size in KB from 1 to 1048576");
        // Widened before multiplying: the largest value, 1048576 KB, comes to 1073741824 bytes.
        options.heapBytes = static_cast<size_t>(*kb) * 1024;
        break;
      }
      case ScaleOption: {
        // 0 is refused here, though it is the field's default: automatic sizing is had by leaving
        // the option out.
        const auto scale = WholeNumber(value, 1, 16);
        if (!scale) return Refused("--scale " + value + ": expected a whole number from 1 to 16");
        options.window.scale = static_cast<int>(*scale);
        break;
      }
      case DriveOption: {
        const char letter = value.empty() ? '\0' : value[0];
        // The size is tested before value[1] is read. "C=/dos" gives 'C' and "/dos", while "C=" is
        // too short and is refused.
        if (!IsAsciiLetter(letter) || value.size() < 3 || value[1] != '=') {
          return Refused("--drive " + value + ": expected L=DIR");
        }
        options.drives.emplace_back(letter, value.substr(2));
        break;
      }
    }
  }
  // Looked at after the loop, so a bad value among the options taken is reported first.
  if (!line.refusal.empty()) return Refused(line.refusal);
  if (line.operands.size() > 1) {
    return Refused("unexpected argument " + QuotedInText(line.operands[1]));
  }
  if (!line.operands.empty()) options.file = line.operands[0];
  // Waits until every option is read, so --script may stand before --headless. With both --script
  // and --log given, the message names --script.
  if (!options.headless && (options.script || options.log)) {
    return Refused(options.script ? "--script needs --headless" : "--log needs --headless");
  }
  return read;
}
