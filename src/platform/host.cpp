#include "platform/host.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend_headless.h"
#include "platform/backend_sdl.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/heap.h"
#include "platform/printer.h"
#include "platform/script.h"

namespace {

std::unique_ptr<Backend> Active;

constexpr std::string_view Usage =
    "usage: quillmark [options]\n"
    "  --headless              no window and no sound device; a virtual clock\n"
    "  --script FILE           the input script (headless only)\n"
    "  --shots DIR             the folder for the PNG files of 'shot' (default: .)\n"
    "  --log FILE              headless: one line per speaker event\n"
    "  --clock YYYY-MM-DDTHH:MM  the DOS date and time at start-up\n"
    "  --drive L=DIR           map drive letter L to host folder DIR (repeatable)\n"
    "  --printer TARGET        where LPT1 goes: a file or device, or |COMMAND (default |lp)\n"
    "  --heap KB               the size of the saved-region arena (default 1024)\n"
    "  --scale N               the window's size, N times 640x480\n"
    "  --fullscreen            the window fills the screen\n"
    "  --help, --version       this text, the version\n";

struct Options {
  bool headless = false;
  std::optional<std::string> script;
  std::string shots = ".";
  std::optional<std::string> log;
  std::string printer = "|lp";
  size_t heapBytes = DefaultHeapBytes;
  SdlWindowOptions window;
};

std::optional<long> WholeNumber(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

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

int Refuse(const std::string& why) {
  std::fprintf(stderr, "quillmark: %s\n", why.c_str());
  return 2;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Backend& ActiveBackend() {
  // Unit tests draw and read keys without starting the host: they get a script of nothing.
  if (!Active)
    Active = std::make_unique<HeadlessBackend>(std::vector<ScriptCommand>{}, ".", nullptr);
  return *Active;
}

int StartHost(int argc, char** argv) {
  Options options;
  std::vector<std::pair<char, std::string>> drives;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> value;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const bool takesValue = arg == "--script" || arg == "--shots" || arg == "--log" ||
                            arg == "--clock" || arg == "--drive" || arg == "--printer" ||
                            arg == "--heap" || arg == "--scale";
    if (takesValue && !value) {
      if (i + 1 >= argc) return Refuse("option " + arg + " needs a value");
      value = argv[++i];
    } else if (!takesValue && value) {
      return Refuse("option " + arg + " takes no value");
    }
    if (arg == "--help") {
      std::fputs(Usage.data(), stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("quillmark 1.0.0");
      return 0;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--fullscreen") {
      options.window.fullscreen = true;
    } else if (arg == "--script") {
      options.script = *value;
    } else if (arg == "--shots") {
      options.shots = *value;
    } else if (arg == "--log") {
      options.log = *value;
    } else if (arg == "--printer") {
      options.printer = *value;
    } else if (arg == "--clock") {
      if (!SetClock(*value)) return Refuse("--clock " + *value + ": expected YYYY-MM-DDTHH:MM");
    } else if (arg == "--heap") {
      const auto kb = WholeNumber(*value, 1, 1 << 20);
      if (!kb) return Refuse("--heap " + *value + ": expected a size in KB from 1 to 1048576");
      options.heapBytes = static_cast<size_t>(*kb) * 1024;
    } else if (arg == "--scale") {
      const auto scale = WholeNumber(*value, 1, 16);
      if (!scale) return Refuse("--scale " + *value + ": expected a whole number from 1 to 16");
      options.window.scale = static_cast<int>(*scale);
    } else if (arg == "--drive") {
      const char letter = value->empty() ? '\0' : (*value)[0];
      const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
      if (!isLetter || value->size() < 3 || (*value)[1] != '=') {
        return Refuse("--drive " + *value + ": expected L=DIR");
      }
      drives.emplace_back(letter, value->substr(2));
    } else {
      return Refuse("unknown option '" + arg + "'");
    }
  }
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

  if (!options.headless) {
    Active = MakeSdlBackend(options.window);
    return -1;
  }
  std::vector<ScriptCommand> commands;
  if (options.script) {
    const auto text = ReadWhole(*options.script);
    if (!text) return Refuse("cannot read the script " + *options.script);
    ScriptParse parse = ParseScript(*text);
    if (!parse.error.empty()) return Refuse(*options.script + ": " + parse.error);
    commands = std::move(parse.commands);
  }
  struct stat shots {};
  if (stat(options.shots.c_str(), &shots) != 0 || !S_ISDIR(shots.st_mode)) {
    return Refuse("--shots " + options.shots + ": not a folder");
  }
  FILE* log = nullptr;
  if (options.log) {
    log = std::fopen(options.log->c_str(), "w");
    if (log == nullptr) return Refuse("cannot write the log " + *options.log);
    std::setvbuf(log, nullptr, _IOLBF, 0);
  }
  Active = std::make_unique<HeadlessBackend>(std::move(commands), options.shots, log);
  return -1;
}

void EndProgram(int exitCode) {
  std::fflush(stdout);
  if (Active) Active->CloseDisplay();
  std::exit(exitCode);
}
