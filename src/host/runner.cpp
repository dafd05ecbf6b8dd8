#include "host/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/dosfs.h"
#include "dos/printer.h"
#include "host/headless_backend.h"
#include "host/host_input.h"
#include "host/name_quoting.h"
#include "host/script.h"
#include "machine/heap.h"
#include "quillmark_version.h"

namespace {

// A script is a few thousand lines; this bound stops a device or an endless pipe.
constexpr size_t ScriptLimitBytes = 64 * 1024 * 1024;
constexpr int GraphicsCannotStartCode = 1;

int Refuse(const std::string& why) {
  std::fprintf(stderr, "quillmark: %s\n", why.c_str());
  return 2;
}

// The drives, the DOS layer's start, the heap, the printer and the clock; -1 when all is set.
// A start-up folder that no drive holds has no REPORT folder the program could name: that
// is refused before anything is written.
int SetUpMachine(const HostOptions& options) {
  ResetDosFs();
  for (const auto& [letter, dir] : options.drives) {
    if (!MapDrive(letter, dir)) {
      return Refuse(std::string("--drive ") + letter + "=" + QuotedName(dir) + ": not a folder");
    }
  }
  if (StartDosFs() == DosError::InvalidDrive) {
    const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), std::free);
    return Refuse("the start-up folder " + QuotedName(here ? here.get() : ".") +
                  " is on no drive: map one that holds it with --drive");
  }
  SetHeapSize(options.heapBytes);
  SetPrinterTarget(options.printer);
  if (options.clock) SetClock(*options.clock);
  return -1;
}

// The script, the shots folder and the log, read and opened before the program starts.
int InstallHeadlessBackend(const HostOptions& options) {
  Script script;
  if (options.script) {
    std::string why;
    auto text = ReadHostInput(*options.script, ScriptLimitBytes, why);
    if (!text) return Refuse("the script " + QuotedName(*options.script) + " " + why);
    ScriptParse parse = ParseScript(*std::move(text));
    if (!parse.error.empty()) return Refuse(QuotedName(*options.script) + ": " + parse.error);
    script = std::move(parse.script);
  }
  struct stat shots {};
  if (stat(options.shots.c_str(), &shots) != 0 || !S_ISDIR(shots.st_mode)) {
    return Refuse("--shots " + QuotedName(options.shots) + ": not a folder");
  }
  FILE* log = nullptr;
  if (options.log) {
    log = std::fopen(options.log->c_str(), "w");
    if (log == nullptr) return Refuse("cannot write the log " + QuotedName(*options.log));
    std::setvbuf(log, nullptr, _IOLBF, 0);
  }
  InstallBackend(std::make_unique<HeadlessBackend>(std::move(script), options.shots, log));
  return -1;
}

// The DOS path that names FILE, or the refusal of a FILE that the host cannot reach (in the C
// library's words) or no drive reaches. A bare FILE that names nothing may be a mistyped
// subcommand: the refusal then names them.
HostStart FindFileToOpen(const std::string& hostPath, std::string_view subcommands) {
  struct stat status {};
  if (stat(hostPath.c_str(), &status) != 0) {
    const int error = errno;
    std::string why = QuotedName(hostPath) + ": " + std::strerror(error);
    if (error == ENOENT && !subcommands.empty() && hostPath.find('/') == std::string::npos) {
      why += " (subcommands: " + std::string(subcommands) + ")";
    }
    return {Refuse(why), ""};
  }
  std::optional<DosEntry> entry = DosEntryOfHost(hostPath);
  if (!entry) return {Refuse(QuotedName(hostPath) + ": no drive reaches it (see --drive)"), ""};
  return {-1, std::move(entry->dosPath)};
}

int ChooseBackend(const HostOptions& options, WindowMaker makeWindow) {
  if (options.headless) return InstallHeadlessBackend(options);
  if (makeWindow == nullptr) return Refuse("this program has no window: use --headless");
  std::unique_ptr<Backend> window = makeWindow(options.window);
  // The maker has said why.
  if (!window) return GraphicsCannotStartCode;
  InstallBackend(std::move(window));
  return -1;
}

}  // namespace

HostStart StartHost(int argc, char** argv, std::string_view usage, WindowMaker makeWindow,
                    std::string_view subcommands) {
  const OptionsRead read = ReadHostOptions(argc, argv);
  switch (read.outcome) {
    case OptionsRead::Outcome::Help:
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return {0, ""};
    case OptionsRead::Outcome::Version:
      // As GNU tools say it.
      std::printf(
          "quillmark %s\n%s\nLicense %s: <https://spdx.org/licenses/%s.html>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n",
          QuillmarkVersion, QuillmarkCopyright, QuillmarkLicense, QuillmarkLicense);
      return {0, ""};
    case OptionsRead::Outcome::Refused:
      return {Refuse(read.refusal), ""};
    case OptionsRead::Outcome::Run:
      break;
  }
  if (const int code = SetUpMachine(read.options); code >= 0) return {code, ""};
  HostStart start;
  if (read.options.file) {
    start = FindFileToOpen(*read.options.file, subcommands);
    if (start.exitCode >= 0) return start;
  }
  start.exitCode = ChooseBackend(read.options, makeWindow);
  return start;
}

int StartShellHost(const char* clockText) {
  if (clockText != nullptr && !SetClock(clockText)) return Refuse(ClockRefusal(clockText));
  ResetDosFs();
  StartDosFs();
  InstallBackend(std::make_unique<HeadlessBackend>(Script{}, ".", nullptr));
  return -1;
}
