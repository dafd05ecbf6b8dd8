/*
 * Turns the screen's command line into a prepared platform, or into a message and an exit code.
 * The options are first gathered, then applied in a fixed order: DOS layer, heap, printer and,
 * last, the backend, so a refusal leaves no backend installed. The clock is the exception: it is
 * set while the options are still being read. Shell commands take a shorter path, with no options
 * and an empty headless script. Host paths become DOS paths through the same DOS layer.
 */
#include "platform/host.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/backend_headless.h"
#include "platform/backend_sdl.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dosfs.h"
#include "platform/heap.h"
#include "platform/host_input.h"
#include "platform/printer.h"
#include "platform/program_end.h"
#include "platform/script.h"

namespace {

// The defaults and limits are plain text here, so a change to Options or to a check in StartHost
// has to be made in this text too.
constexpr std::string_view Usage =
    "usage: quillmark [OPTION...]       the counter's screen\n"
    "       quillmark count [--report] [--json] [--clock YYYY-MM-DDTHH:MM] [FILE...]\n"
    "       quillmark report [--json] FILE.REP...\n"
    "       quillmark reports [DIR]\n"
    "       quillmark help SUBCOMMAND   what a subcommand does\n"
    "\n"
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
    "  --help, --version       this text, the version\n"
    "\n"
    "exit codes of the screen: 0 after Alt+Q, a signal or the window closed; 1 the\n"
    "graphics cannot start or the display was lost; 2 a bad option or script line;\n"
    "124 a script left the program running; 203 the saved-region heap ran out.\n"
    "The subcommands: 0 done, 1 a file not counted or not a report, 2 a bad\n"
    "argument.\n";

// What the command line asked for, kept until all of it has been accepted. The optional members
// tell an option that was not given from one given with an empty value.
struct Options {
  bool headless = false;
  std::optional<std::string> script;
  std::string shots = ".";
  std::optional<std::string> log;
  std::string printer = "|lp";
  size_t heapBytes = DefaultHeapBytes;
  SdlWindowOptions window;
};

// Sets nothing unless all five parts pass, so a refused text leaves the clock as it was. The
// length is tested first, which keeps the indexing and the cuts below inside the text.
bool SetClock(std::string_view text) {
  // YYYY-MM-DDTHH:MM
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') {
    return false;
  }
  const auto year = WholeNumber(text.substr(0, 4), 1980, 2099);
  const auto month = WholeNumber(text.substr(5, 2), 1, 12);
  const auto day = WholeNumber(text.substr(8, 2), 1, 31);
  const auto hour = WholeNumber(text.substr(11, 2), 0, 23);
  const auto minute = WholeNumber(text.substr(14, 2), 0, 59);
  if (!year || !month || !day || !hour || !minute) return false;
  SetClockStart(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                static_cast<int>(*hour), static_cast<int>(*minute));
  return true;
}

// Returns the exit code for a bad argument, so that a caller can print and leave in one statement.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "quillmark: %s\n", why.c_str());
  return 2;
}

int RefuseClock(std::string_view text) {
  return Refuse("--clock " + std::string(text) + ": expected YYYY-MM-DDTHH:MM");
}

// A script is a few thousand lines; this bound stops a device or an endless pipe.
constexpr size_t ScriptLimitBytes = 64 * 1024 * 1024;

enum OptionCode {
  HelpOption = 1,
  VersionOption,
  HeadlessOption,
  FullscreenOption,
  ScriptOption,
  ShotsOption,
  LogOption,
  PrinterOption,
  ClockOption,
  HeapOption,
  ScaleOption,
  DriveOption,
};

// The flag is true for the options that take a value. A new option needs an entry and a larger
// array size here, an OptionCode, a case in StartHost and a line in Usage.
constexpr std::array<LongOption, 12> Known{{
    {"help", false, HelpOption},
    {"version", false, VersionOption},
    {"headless", false, HeadlessOption},
    {"fullscreen", false, FullscreenOption},
    {"script", true, ScriptOption},
    {"shots", true, ShotsOption},
    {"log", true, LogOption},
    {"printer", true, PrinterOption},
    {"clock", true, ClockOption},
    {"heap", true, HeapOption},
    {"scale", true, ScaleOption},
    {"drive", true, DriveOption},
}};

}  // namespace

std::string_view HostUsage() {
  return Usage;
}

int StartHost(int argc, char** argv) {
  Options options;
  std::vector<std::pair<char, std::string>> drives;
  const CommandLine line = ReadCommandLine(argc, argv, 1, Known);
  // Options act in the order given: a repeated one replaces the earlier value, so --heap 512
  // --heap 2048 leaves 2097152 bytes, while each --drive adds to the list.
  for (const TakenOption& taken : line.options) {
    const std::string& value = taken.value;
    switch (taken.code) {
      case HelpOption:
        // Usage views a string literal, so its data ends in the NUL that fputs needs.
        std::fputs(Usage.data(), stdout);
        return 0;
      case VersionOption:
        std::puts("quillmark 1.0.0");
        return 0;
      case HeadlessOption:
        options.headless = true;
        break;
      case FullscreenOption:
        options.window.fullscreen = true;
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
        if (!SetClock(value)) return RefuseClock(value);
        break;
      case HeapOption: {
        const auto kb = WholeNumber(value, 1, 1 << 20);
        if (!kb) return Refuse("--heap " + value + ": expected a size in KB from 1 to 1048576");
        options.heapBytes = static_cast<size_t>(*kb) * 1024;
        break;
      }
      case ScaleOption: {
        const auto scale = WholeNumber(value, 1, 16);
        if (!scale) return Refuse("--scale " + value + ": expected a whole number from 1 to 16");
        options.window.scale = static_cast<int>(*scale);
        break;
      }
      case DriveOption: {
        const char letter = value.empty() ? '\0' : value[0];
        const bool isLetter = IsAsciiLetter(letter);
        // The shortest value accepted has three characters: D=/ passes, D= is refused for want of
        // a folder.
        if (!isLetter || value.size() < 3 || value[1] != '=') {
          return Refuse("--drive " + value + ": expected L=DIR");
        }
        // Only noted here, because the mapping has to wait for ResetDosFs, which runs once all
        // options are read.
        drives.emplace_back(letter, value.substr(2));
        break;
      }
    }
  }
  // Looked at after the loop, so a --help or --version among the options taken still ends with 0,
  // and a bad value among them is reported first.
  if (!line.refusal.empty()) return Refuse(line.refusal);
  if (!line.operands.empty()) return Refuse("unexpected argument '" + line.operands[0] + "'");
  if (!options.headless && (options.script || options.log)) {
    return Refuse(options.script ? "--script needs --headless" : "--log needs --headless");
  }

  ResetDosFs();
  for (const auto& [letter, dir] : drives) {
    if (!MapDrive(letter, dir)) {
      return Refuse(std::string("--drive ") + letter + "=" + dir + ": not a folder");
    }
  }
  StartDosFs();
  SetHeapSize(options.heapBytes);
  SetPrinterTarget(options.printer);

  // The window needs none of the steps below: script and log were refused above without
  // --headless.
  if (!options.headless) {
    InstallBackend(MakeSdlBackend(options.window));
    return -1;
  }
  std::vector<ScriptCommand> commands;
  if (options.script) {
    std::string why;
    const auto text = ReadHostInput(*options.script, ScriptLimitBytes, why);
    if (!text) return Refuse("the script " + *options.script + " " + why);
    ScriptParse parse = ParseScript(*text);
    if (!parse.error.empty()) return Refuse(*options.script + ": " + parse.error);
    commands = std::move(parse.commands);
  }
  struct stat shots {};
  // stat follows symbolic links, so a link to a folder is accepted.
  if (stat(options.shots.c_str(), &shots) != 0 || !S_ISDIR(shots.st_mode)) {
    return Refuse("--shots " + options.shots + ": not a folder");
  }
  FILE* log = nullptr;
  if (options.log) {
    // Opening with "w" empties an existing log, so this comes after the script and the shots
    // folder have been accepted: a refusal of either leaves the old log intact.
    log = std::fopen(options.log->c_str(), "w");
    if (log == nullptr) return Refuse("cannot write the log " + *options.log);
    // Line buffering hands each event to the system as its line ends, so the log can be followed
    // during the run.
    std::setvbuf(log, nullptr, _IOLBF, 0);
  }
  InstallBackend(std::make_unique<HeadlessBackend>(std::move(commands), options.shots, log));
  return -1;
}

// The heap size and the printer target are not set here and keep the values they had.
int StartShellHost(const char* clockText) {
  if (clockText != nullptr && !SetClock(clockText)) {
    return RefuseClock(clockText);
  }
  ResetDosFs();
  StartDosFs();
  InstallBackend(std::make_unique<HeadlessBackend>(std::vector<ScriptCommand>{}, ".", nullptr));
  return -1;
}

// Only the folder is resolved to a DOS path; the last part is then searched for in it, which keeps
// a link under its own name. For /srv/books/draft.txt the folder is /srv/books and the name
// searched for is draft.txt.
std::optional<std::string> DosPathOfHostEntry(std::string_view hostPath) {
  std::string path(hostPath);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name that a DOS path could not hold as one plain component: only the whole path,
  // links resolved, names it.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\*?:") != std::string::npos) {
    return DosPathOfHost(path);
  }
  // A bare name lies in the current directory. For an entry of the root, such as /srv, the slash
  // is at 0 and cutting there would leave an empty path, so the root is named outright.
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const auto dosDir = DosPathOfHost(dir);
  if (!dosDir) return std::nullopt;
  // The path of a drive's root already ends in a backslash; a second one must not be added.
  const std::string folder = dosDir->ends_with('\\') ? *dosDir : *dosDir + "\\";
  SearchRec search;
  // A DOS search passes over folders, hidden files and system files unless their attributes are
  // asked for.
  constexpr uint8_t AnyEntry = DirectoryAttr | ArchiveAttr | HiddenAttr | SysFileAttr;
  if (FindFirst(folder + name, AnyEntry, search) != DosOk) return std::nullopt;
  // The name comes from the entry found, not from the host path, so the result has the DOS
  // spelling.
  return folder + search.found.name;
}
