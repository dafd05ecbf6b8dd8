// The host runner's options and script lines: a bad one gets one line on standard error
// naming it, and exit code 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "scenario.h"

namespace {

struct BadInvocation {
  std::vector<std::string> args;
  std::string named;  // what the error line must name
};

TEST(HostRunner, BadOptionsEndWith2AndOneLineNamingThem) {
  const std::vector<BadInvocation> cases{
      {{"--frobnicate"}, "--frobnicate"},
      {{"--heap"}, "--heap"},
      {{"--heap", "lots"}, "lots"},
      {{"--scale", "0"}, "--scale"},
      {{"--clock", "1998-13-02T10:00"}, "1998-13-02T10:00"},
      {{"--clock", "yesterday"}, "yesterday"},
      {{"--clock", "2026-02-30T10:00"}, "2026-02-30T10:00"},
      {{"--clock", "2025-02-29T10:00"}, "2025-02-29T10:00"},
      {{"--clock", "2100-02-29T10:00"}, "2100-02-29T10:00"},
      {{"--clock", "1999-04-31T10:00"}, "1999-04-31T10:00"},
      {{"--drive", "Q"}, "Q"},
      {{"--drive", "Q=/no/such/folder"}, "/no/such/folder"},
      {{"--headless", "--script", "/no/such/script"}, "/no/such/script"},
      {{"--headless", "--shots", "/no/such/folder"}, "/no/such/folder"},
      {{"--script", "/dev/null"}, "--headless"},
      {{"stray"}, "stray"},
      {{"--head"}, "--head"},
      {{"--scr", "/dev/null"}, "--scr"},
      {{"--help=yes"}, "--help"},
      {{"-h"}, "-h"},
      {{"--headless", "--", "stray"}, "stray"},
      {{"--headless", "/dev/null", "second"}, "second"},
  };
  Scenario scenario;
  for (const BadInvocation& c : cases) {
    const RunResult result = RunQuillmark(c.args, scenario.Dir());
    EXPECT_EQ(result.exitCode, 2) << c.args[0];
    EXPECT_NE(result.errorText.find(c.named), std::string::npos) << result.errorText;
    EXPECT_EQ(std::count(result.errorText.begin(), result.errorText.end(), '\n'), 1)
        << result.errorText;
  }
}

TEST(HostRunner, BadScriptLinesEndWith2NamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"key esc\nkey banana\n", "line 2"},
      {"key alt+1\n", "alt+1"},
      {"key f11\n", "f11"},
      {"char 256\n", "256"},
      {"scan -1\n", "-1"},
      {"mouse 10\n", "line 1"},
      {"wait soon\n", "soon"},
      {"buttons 4\n", "4"},
      {"buttons 65535\n", "65535"},
      {"shot ../escape\n", "../escape"},
      {"jump 3\n", "jump"},
      {"key a b\n", "b"},
      {"key esc\nshot a/b\n", "line 2"},
      {std::string("shot victim\0\n", 13), "line 1"},
      {"shot bell\x07\n", "line 1"},
      {"shot del\x7f\n", "line 1"},
      {"text ../escape\n", "../escape"},
      {"key esc\ntext\n", "line 2"},
      {"text main extra\n", "extra"},
      {"text tab\tname\n", "name"},
  };
  for (const auto& [script, named] : cases) {
    Scenario scenario;
    const RunResult result = scenario.Run(script);
    EXPECT_EQ(result.exitCode, 2) << script;
    EXPECT_NE(result.errorText.find(named), std::string::npos) << script << result.errorText;
  }
}

TEST(HostRunner, AShotNameWithANulNeverWritesTheFileItsStartNames) {
  Scenario scenario;
  scenario.WriteFile(".shots/victim", "keep me");
  const RunResult result = scenario.Run(std::string("key esc\nshot victim\0\nkey alt+q\n", 31));
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errorText.find("victim\\x00"), std::string::npos) << result.errorText;
  EXPECT_EQ(std::count(result.errorText.begin(), result.errorText.end(), '\n'), 1);
  EXPECT_EQ(scenario.ReadFile(".shots/victim"), "keep me");
}

struct RefusedScript {
  std::string name;
  std::string path;  // made by the test in the scenario's folder when it is relative
  std::string says;
};

TEST(HostRunner, AScriptThatIsNoFileOrPipeOrTooLargeEndsWith2AndOneLine) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/folder");
  // Sparse: one byte past the bound costs no disk.
  scenario.WriteFile("huge", "");
  std::filesystem::resize_file(scenario.Dir() + "/huge", 64 * 1024 * 1024 + 1);
  const std::vector<RefusedScript> cases{
      {"a folder", scenario.Dir() + "/folder", "is a folder"},
      {"an endless device", "/dev/zero", "is not a regular file or a pipe"},
      {"a file over 64 MiB", scenario.Dir() + "/huge", "is larger than 64 MiB"},
      {"a missing file", scenario.Dir() + "/none", "cannot be read"},
  };
  for (const RefusedScript& c : cases) {
    const RunResult result = RunQuillmark({"--headless", "--script", c.path}, scenario.Dir());
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_NE(result.errorText.find(c.path + " " + c.says), std::string::npos)
        << c.name << ": " << result.errorText;
    EXPECT_EQ(std::count(result.errorText.begin(), result.errorText.end(), '\n'), 1) << c.name;
  }
}

constexpr const char* QuitScript = "key esc\nwait 200\nkey alt+q\n";

// Whatever has a shot's name in the shots folder, the shot is a new file that takes the name:
// a link there is replaced itself, and what it leads to is never written. A folder under the
// name cannot be replaced: that shot fails in one line, the folder is kept, the run goes on.
TEST(HostRunner, AShotReplacesWhatHasItsNameAndNeverWritesThroughALink) {
  Scenario scenario;
  const std::string shots = scenario.ShotsDir() + "/";
  scenario.WriteFile("victim", "keep me");
  scenario.WriteFile(".shots/plain.png", "an older shot");
  std::filesystem::create_symlink("../victim", shots + "link.png");
  std::filesystem::create_symlink(scenario.Dir() + "/victim", shots + "absolute.png");
  std::filesystem::create_symlink("../made-by-the-shot", shots + "dangling.png");
  std::filesystem::create_directory(shots + "folder.png");
  const RunResult result = scenario.Run(
      "shot link\nshot absolute\nshot dangling\nshot plain\nshot new\nshot folder\n"
      "shot after\n" +
      std::string(QuitScript));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.errorText, "quillmark: cannot write the shot " + shots + "folder.png\n");
  EXPECT_TRUE(scenario.ReadFile("victim") == "keep me") << "the link's target was written";
  EXPECT_FALSE(scenario.Exists("made-by-the-shot"));
  for (const char* name : {"link", "absolute", "dangling", "plain", "new", "after"}) {
    const std::string path = shots + name + ".png";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << name;
    EXPECT_EQ(scenario.LoadShot(name).pixels.size(), 640u * 480u) << name << ": a whole shot";
  }
  EXPECT_TRUE(std::filesystem::is_directory(shots + "folder.png"));
  EXPECT_TRUE(std::filesystem::is_empty(shots + "folder.png"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(shots)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"absolute.png", "after.png", "dangling.png",
                                            "folder.png", "link.png", "new.png", "plain.png"}))
      << "nothing else is left in the folder";
}

TEST(HostRunner, AScriptCanComeFromStandardInput) {
  Scenario scenario;
  const CommandResult result = RunCommand(
      {"--headless", "--script", "-", "--shots", scenario.ShotsDir()}, scenario.Dir(), QuitScript);
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
}

TEST(HostRunner, AScriptCanComeFromANamedPipe) {
  Scenario scenario;
  const std::string fifo = scenario.Dir() + "/script.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer waits for the program to open its end, and gives up after a while so that a
  // program that never opens it fails the test instead of hanging it.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    const std::string script = QuitScript;
    EXPECT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
  });
  const RunResult result = RunQuillmark(
      {"--headless", "--script", fifo, "--shots", scenario.ShotsDir()}, scenario.Dir());
  writer.join();
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
}

TEST(HostRunner, WithoutADisplayTheGraphicsCannotStartAndTheProgramEndsWith1) {
  // The window backend refuses SDL's invisible drivers unless they are asked for.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  Scenario scenario;
  const RunResult result = RunQuillmark({}, scenario.Dir());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorText.find("quillmark: the graphics cannot start"), std::string::npos)
      << result.errorText;
  // SDL said so: the window's module itself loaded, every symbol it takes from the program.
  EXPECT_EQ(result.errorText.find("quillmark-window"), std::string::npos) << result.errorText;
}

// The window system is loaded only when a window is to open, and the image library only
// when a shot is written: where their libraries cannot load, the shell commands and a
// headless run work all the same, the window says why it cannot start in one line and ends
// with 1, and a shot says once why none can be written.
TEST(HostRunner, OnlyAWindowLoadsTheWindowSystemAndOnlyAShotTheImageLibrary) {
  Scenario scenario;
  ASSERT_TRUE(std::filesystem::create_directory(scenario.Dir() + "/broken"));
  // Found before the system's own, and no library at all.
  for (const std::string library : {"libSDL2-2.0.so.0", "libX11.so.6", "libpng16.so.16"}) {
    scenario.WriteFile("broken/" + library, "");
  }
  scenario.WriteFile("a.txt", "Hello, world\r\n");
  setenv("LD_LIBRARY_PATH", (scenario.Dir() + "/broken").c_str(), 1);
  const CommandResult count = RunCommand({"count", "a.txt"}, scenario.Dir());
  const RunResult headless = scenario.Run(QuitScript);
  const RunResult shots = scenario.Run("shot one\nshot two\n" + std::string(QuitScript));
  const RunResult window = RunQuillmark({}, scenario.Dir());
  unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  EXPECT_NE(count.output.find("a.txt"), std::string::npos) << count.output;
  EXPECT_EQ(headless.exitCode, 0) << headless.errorText;
  EXPECT_EQ(headless.errorText, "");
  EXPECT_EQ(shots.exitCode, 0) << shots.errorText;
  EXPECT_TRUE(shots.errorText.starts_with("quillmark: no shot can be written: "))
      << shots.errorText;
  EXPECT_NE(shots.errorText.find("libpng16.so.16"), std::string::npos) << shots.errorText;
  EXPECT_EQ(std::count(shots.errorText.begin(), shots.errorText.end(), '\n'), 3) << shots.errorText;
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_TRUE(window.errorText.starts_with("quillmark: the graphics cannot start: "))
      << window.errorText;
  EXPECT_NE(window.errorText.find("libSDL2-2.0.so.0"), std::string::npos) << window.errorText;
  EXPECT_EQ(std::count(window.errorText.begin(), window.errorText.end(), '\n'), 1)
      << window.errorText;
}

// A module broken in place: cut short, or something that is no file in its place.
enum class Breakage { None, CutTo, OneByteShort, Empty, Fifo, Folder };

struct BrokenModule {
  const char* name;
  Breakage breakage;
  uintmax_t size;   // CutTo: the bytes left
  std::string why;  // how the program's line goes on after the module's path; "": it loads
};

void PrintTo(const BrokenModule& c, std::ostream* out) {
  *out << c.name;
}

// Until done, and after a pause no program of the fix waits that long for, a reader left
// waiting on a FIFO is let go (it meets an empty file), so that a program that waits on
// the FIFO fails the test instead of hanging it.
void ReleaseFifoReaders(const std::string& fifo, const std::atomic<bool>& done) {
  const auto release = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (std::chrono::steady_clock::now() < release) continue;
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
}

// The module put in place of a whole copy's, broken as the case says.
void Break(const std::string& whole, const std::string& module, const BrokenModule& c) {
  std::filesystem::remove_all(module);
  switch (c.breakage) {
    case Breakage::None:
    case Breakage::CutTo:
    case Breakage::OneByteShort:
    case Breakage::Empty: {
      std::filesystem::copy_file(whole, module);
      const uintmax_t size = std::filesystem::file_size(module);
      const uintmax_t left = c.breakage == Breakage::None           ? size
                             : c.breakage == Breakage::CutTo        ? c.size
                             : c.breakage == Breakage::OneByteShort ? size - 1
                                                                    : 0;
      std::filesystem::resize_file(module, left);
      break;
    }
    case Breakage::Fifo:
      ASSERT_EQ(mkfifo(module.c_str(), 0644), 0);
      break;
    case Breakage::Folder:
      std::filesystem::create_directory(module);
      break;
  }
}

class BrokenModules : public testing::TestWithParam<BrokenModule> {};

// The program and its two modules copied into a folder of their own, one module broken: the
// window says in one line why the graphics cannot start and ends with 1; a headless run says
// once why no shot can be written, each shot fails as an unwritable one does, and the run
// goes on to its end. Neither waits on a FIFO.
TEST_P(BrokenModules, AreRefusedInOneLineBeforeTheyAreLoaded) {
  const BrokenModule& c = GetParam();
  Scenario scenario;
  const std::filesystem::path built = std::filesystem::path(QUILLMARK_EXE).parent_path();
  const std::string copy = scenario.Dir() + "/build";
  std::filesystem::create_directory(copy);
  std::filesystem::copy_file(QUILLMARK_EXE, copy + "/quillmark");
  for (const char* file : {"quillmark-window.so", "quillmark-shots.so"}) {
    std::filesystem::copy_file(built / file, copy + "/" + file);
  }
  setenv("SDL_VIDEODRIVER", "nosuch", 1);
  for (const char* file : {"quillmark-window.so", "quillmark-shots.so"}) {
    const bool window = std::string(file) == "quillmark-window.so";
    const std::string module = copy + "/" + file;
    const std::string whole = scenario.Dir() + "/whole.so";
    std::filesystem::rename(module, whole);
    Break(whole, module, c);
    std::filesystem::remove_all(scenario.ShotsDir());
    std::filesystem::create_directory(scenario.ShotsDir());
    scenario.WriteFile("script", "shot a\nshot b\n" + std::string(QuitScript));
    std::atomic<bool> done = false;
    std::thread releaser(ReleaseFifoReaders, module, std::cref(done));
    const CommandResult result =
        window ? RunProgram(copy + "/quillmark", {}, scenario.Dir())
               : RunProgram(copy + "/quillmark",
                            {"--headless", "--script", "script", "--shots", scenario.ShotsDir()},
                            scenario.Dir());
    done = true;
    releaser.join();
    const std::string said = result.errorText;
    const auto lines = std::count(said.begin(), said.end(), '\n');
    if (window) {
      EXPECT_EQ(result.exitCode, 1) << c.name << ": " << said;
      EXPECT_EQ(lines, 1) << c.name << ": " << said;
      const std::string start = "quillmark: the graphics cannot start: ";
      if (c.why.empty()) {
        EXPECT_TRUE(said.starts_with(start) && said.find("nosuch") != std::string::npos &&
                    said.find(module) == std::string::npos)
            << c.name << ": SDL's own words, the module loaded: " << said;
      } else {
        EXPECT_TRUE(said.starts_with(start + module + ": " + c.why)) << c.name << ": " << said;
      }
    } else {
      EXPECT_EQ(result.exitCode, 0) << c.name << ": " << said;
      EXPECT_EQ(std::filesystem::exists(scenario.ShotsDir() + "/a.png"), c.why.empty()) << c.name;
      if (c.why.empty()) {
        EXPECT_EQ(said, "") << c.name;
      } else {
        EXPECT_TRUE(said.starts_with("quillmark: no shot can be written: " + module + ": " + c.why))
            << c.name << ": " << said;
        EXPECT_EQ(lines, 3) << c.name << ": once, then each shot: " << said;
        EXPECT_NE(said.find("quillmark: cannot write the shot " + scenario.ShotsDir() + "/b.png\n"),
                  std::string::npos)
            << c.name << ": " << said;
      }
    }
    std::filesystem::remove_all(module);
    std::filesystem::rename(whole, module);
  }
  unsetenv("SDL_VIDEODRIVER");
}

INSTANTIATE_TEST_SUITE_P(
    HostRunner, BrokenModules,
    testing::Values(BrokenModule{"Whole", Breakage::None, 0, ""},
                    BrokenModule{"CutTo1000", Breakage::CutTo, 1000, "cut short (1000 bytes, "},
                    BrokenModule{"CutTo20000", Breakage::CutTo, 20000, "cut short (20000 bytes, "},
                    BrokenModule{"CutTo40000", Breakage::CutTo, 40000, "cut short (40000 bytes, "},
                    // The section header table ends the file, and the loader never reads it.
                    BrokenModule{"OneByteShort", Breakage::OneByteShort, 0, "cut short ("},
                    BrokenModule{"Empty", Breakage::Empty, 0, "cut short (0 bytes, "},
                    BrokenModule{"Fifo", Breakage::Fifo, 0, "Not a regular file\n"},
                    BrokenModule{"Folder", Breakage::Folder, 0, "Is a directory\n"}),
    [](const testing::TestParamInfo<BrokenModule>& tested) {
      return std::string(tested.param.name);
    });

TEST(HostRunner, HelpAndVersionEndWithZero) {
  Scenario scenario;
  EXPECT_EQ(RunQuillmark({"--help"}, scenario.Dir()).exitCode, 0);
  EXPECT_EQ(RunQuillmark({"--version"}, scenario.Dir()).exitCode, 0);
}

// A start-up folder that no drive maps has no DOS path, so no REPORT of its own: the runner
// says so before it writes anything, the log included.
TEST(HostRunner, AStartUpFolderOnNoDriveEndsWith2BeforeAnythingIsWritten) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/drive");
  const std::string scriptPath = scenario.Dir() + "/drive/script";
  scenario.WriteFile("drive/script", QuitScript);
  const RunResult result =
      RunQuillmark({"--headless", "--script", scriptPath, "--log", scenario.Dir() + "/drive/log",
                    "--drive", "C=" + scenario.Dir() + "/drive"},
                   scenario.Dir());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errorText.find(scenario.Dir()), std::string::npos) << result.errorText;
  EXPECT_EQ(std::count(result.errorText.begin(), result.errorText.end(), '\n'), 1)
      << result.errorText;
  EXPECT_FALSE(scenario.Exists("drive/REPORT"));
  EXPECT_FALSE(scenario.Exists("drive/log"));
  EXPECT_FALSE(scenario.Exists("REPORT"));
}

TEST(HostRunner, TheLeapDaysOfLeapYearsAreDatesOfTheClock) {
  for (const char* clock : {"2024-02-29T23:59", "2000-02-29T00:00", "1999-12-31T23:59"}) {
    Scenario scenario;
    const RunResult result = scenario.Run(QuitScript, {"--clock", clock});
    EXPECT_EQ(result.exitCode, 0) << clock << ": " << result.errorText;
  }
}

// The headless backend has no speaker to silence: its log records the invalid path's beep
// with --mute as without it.
TEST(HostRunner, MuteChangesNothingHeadless) {
  Scenario scenario;
  std::vector<std::string> logs;
  for (const char* mute : {"", "--mute"}) {
    const std::string log = scenario.Dir() + "/.tones" + mute;
    std::vector<std::string> options{"--log", log};
    if (*mute != '\0') options.emplace_back(mute);
    const RunResult result = scenario.Run(
        std::string(SkipSplash) + "key f2\ntype zz\nkey enter\nwait 500\nkey x\nkey alt+q\n",
        options);
    EXPECT_EQ(result.exitCode, 0) << mute << result.errorText;
    logs.push_back(scenario.ReadFile(".tones" + std::string(mute)));
  }
  EXPECT_NE(logs[0].find(" tone 500\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[1], logs[0]);
}

TEST(HostRunner, CommentsBlankLinesAndTrailingCommentsAreSkipped) {
  Scenario scenario;
  const RunResult result =
      scenario.Run("# start\n\nkey esc   # ends the splash\n  wait 100\nkey alt+q\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
}

}  // namespace
