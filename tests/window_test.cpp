// The real program in a real window: each test starts an X server of its own (Xvfb), runs
// the program there, drives it with xdotool as a person would, and compares what xwd sees
// with the headless program's shot of the same screen. The time limits only guard against
// a hang, but for WindowTimes, which measures the program's timed waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "disk_audio.h"
#include "machine/palette.h"
#include "scenario.h"
#include "x_server.h"
#include "x_view.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto HangGuard = 60s;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts a program with the display and the further NAME=VALUE environment; standard output
// to outPath and standard error to errorPath ("" for nowhere), standard input empty.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display,
            const std::string& workDir, const std::string& outPath = "",
            const std::string& errorPath = "", const std::vector<std::string>& env = {}) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
  const int null = open("/dev/null", O_RDWR);
  const auto sink = [null](const std::string& path) {
    return path.empty() ? null : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  };
  dup2(null, STDIN_FILENO);
  dup2(sink(outPath), STDOUT_FILENO);
  dup2(sink(errorPath), STDERR_FILENO);
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  // The display libraries keep allocations to the end of the process; the program's own
  // leaks are for the headless scenarios to find.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  for (const std::string& entry : env) {
    const size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  std::vector<char*> argv;
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// The exit code once the process has ended within the limit (128 + the signal that ended
// it), or nothing while it still runs.
std::optional<int> WaitFor(pid_t pid, SteadyClock::duration limit) {
  const auto deadline = SteadyClock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (SteadyClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// What xwd sees of a window, as 8-bit colours.
struct Capture {
  int w = 0;
  int h = 0;
  std::vector<Rgb> pixels;
  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t value = (pixel & mask) >> shift;
  const uint32_t top = mask >> shift;
  return static_cast<uint8_t>(value * 255 / top);
}

// An XWD file of a TrueColor window: a big-endian header, the colour map, then the rows.
std::optional<Capture> ParseXwd(const std::string& bytes) {
  if (bytes.size() < 100) return std::nullopt;
  const auto field = [&bytes](int index) {
    return BigEndian(bytes, static_cast<size_t>(index) * 4);
  };
  const uint32_t headerSize = field(0);
  const int w = static_cast<int>(field(4));
  const int h = static_cast<int>(field(5));
  const bool lsbFirst = field(7) == 0;
  const uint32_t bitsPerPixel = field(11);
  const uint32_t bytesPerLine = field(12);
  const uint32_t masks[3] = {field(14), field(15), field(16)};
  const uint32_t colours = field(19);
  const size_t start = headerSize + size_t{colours} * 12;
  const size_t pixelBytes = bitsPerPixel / 8;
  if ((bitsPerPixel != 24 && bitsPerPixel != 32) ||
      bytes.size() < start + size_t{bytesPerLine} * h) {
    return std::nullopt;
  }
  Capture capture{w, h, std::vector<Rgb>(static_cast<size_t>(w) * h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * pixelBytes;
      uint32_t pixel = 0;
      for (size_t i = 0; i < pixelBytes; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + i]);
        pixel |= lsbFirst ? uint32_t{byte} << (8 * i) : 0;
        if (!lsbFirst) pixel = (pixel << 8) | byte;
      }
      capture.pixels[static_cast<size_t>(y) * w + x] =
          Rgb{Channel(pixel, masks[0]), Channel(pixel, masks[1]), Channel(pixel, masks[2])};
    }
  }
  return capture;
}

bool operator==(const Rgb& a, const Rgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The shot shown whole at the largest whole-number scale, centred on black. Beside the
// picture only the host's pointer, within `spared` pixels of (pointerX, pointerY), may differ.
testing::AssertionResult ShowsShot(const Capture& capture, const Shot& shot, int pointerX,
                                   int pointerY, int spared = 40) {
  const int scale = std::min(capture.w / 640, capture.h / 480);
  if (scale < 1)
    return testing::AssertionFailure() << "a window of " << capture.w << "x" << capture.h;
  const int left = (capture.w - 640 * scale) / 2;
  const int top = (capture.h - 480 * scale) / 2;
  int wrong = 0;
  std::string first;
  for (int y = 0; y < capture.h; ++y) {
    for (int x = 0; x < capture.w; ++x) {
      const bool inside = x >= left && x < left + 640 * scale && y >= top && y < top + 480 * scale;
      const bool nearPointer = std::abs(x - pointerX) < spared && std::abs(y - pointerY) < spared;
      if (!inside && nearPointer) continue;
      const Rgb expected =
          inside ? VgaPalette[shot.At((x - left) / scale, (y - top) / scale) & 15] : Rgb{0, 0, 0};
      if (capture.At(x, y) == expected) continue;
      if (wrong++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << wrong << " pixels differ at scale " << scale << " in a window of " << capture.w << "x"
         << capture.h << ", the first at " << first;
}

// The program in its window on the test's X server, from the scenario's folder.
class WindowSession {
 public:
  WindowSession(const XServer& server, const Scenario& scenario, std::vector<std::string> options,
                const std::vector<std::string>& env = {})
      : display_(server.Display()) {
    // The session's own files stay out of the start-up folder, which the program lists.
    char name[] = "/tmp/qmwinXXXXXX";
    if (mkdtemp(name) != nullptr) dir_ = name;
    options.insert(options.begin(), QUILLMARK_EXE);
    pid_ = Spawn(options, display_, scenario.Dir(), "", ErrorPath(), env);
    window_ = Xdo({"search", "--sync", "--onlyvisible", "--name", "qUiLLmArK"});
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    window_ = window_.substr(window_.rfind('\n') + 1);
  }
  ~WindowSession() {
    if (pid_ > 0) StopProcess(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  bool HasWindow() const { return !window_.empty(); }
  unsigned long WindowId() const { return std::stoul(window_); }
  pid_t Pid() const { return pid_; }
  std::string ErrorText() const { return ReadAll(ErrorPath()); }

  // Runs xdotool with the arguments ("WINDOW" stands for the program's window); its output.
  std::string Xdo(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      if (arg == "WINDOW") arg = window_;
    }
    args.insert(args.begin(), "xdotool");
    return Output(args);
  }
  // Runs a program on the display; what it wrote on standard output.
  std::string Output(const std::vector<std::string>& args) const {
    const std::string out = dir_ + "/output";
    const pid_t tool = Spawn(args, display_, "", out);
    if (!WaitFor(tool, HangGuard)) StopProcess(tool);
    return ReadAll(out);
  }
  // Gives the window the keyboard (there is no window manager to do it) and presses the
  // keys, delayMs apart.
  void Keys(const std::vector<std::string>& keys, int delayMs = 20) const {
    Xdo({"windowfocus", "WINDOW"});
    std::vector<std::string> args{"key", "--delay", std::to_string(delayMs)};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdo(args);
  }
  // Types the text as a fast typist would, a key every delayMs.
  void Type(const std::string& text, int delayMs) const {
    Xdo({"windowfocus", "WINDOW"});
    Xdo({"type", "--delay", std::to_string(delayMs), text});
  }
  // What xprop says of a property of the window, the property's name last.
  std::string Property(std::vector<std::string> args) const {
    args.insert(args.begin(), {"xprop", "-id", window_});
    return Output(args);
  }
  // Moves the host's pointer to the top-left corner of the screen.
  void PointerAway() const { Xdo({"mousemove", "0", "0"}); }

  std::optional<Capture> Grab() const {
    const std::string out = dir_ + "/window.xwd";
    const pid_t xwd = Spawn({"xwd", "-silent", "-id", window_, "-out", out}, display_, "");
    if (!WaitFor(xwd, HangGuard)) StopProcess(xwd);
    return ParseXwd(ReadAll(out));
  }

  // Waits until the window shows the shot, the host's pointer in the screen's corner.
  testing::AssertionResult WaitUntilShows(const Shot& shot) const {
    const std::string geometry = Xdo({"getwindowgeometry", "WINDOW"});
    int windowX = 0;
    int windowY = 0;
    const size_t at = geometry.find("Position: ");
    if (at != std::string::npos)
      std::sscanf(geometry.c_str() + at, "Position: %d,%d", &windowX, &windowY);
    testing::AssertionResult last = testing::AssertionFailure() << "no capture of the window";
    const auto deadline = SteadyClock::now() + HangGuard;
    while (SteadyClock::now() < deadline) {
      if (const std::optional<Capture> capture = Grab()) {
        last = ShowsShot(*capture, shot, -windowX, -windowY);
        if (last) return last;
      }
      std::this_thread::sleep_for(100ms);
    }
    return last;
  }

  std::optional<int> WaitForEnd() {
    const std::optional<int> code = WaitFor(pid_, HangGuard);
    if (code) pid_ = -1;
    return code;
  }

 private:
  std::string ErrorPath() const { return dir_ + "/stderr"; }

  std::string display_;
  std::string dir_;
  pid_t pid_ = -1;
  std::string window_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Started()) GTEST_SKIP() << "Xvfb cannot start here, so there is no window to test";
  }

  // The headless program's shots, from the same folder, after the script.
  std::vector<Shot> HeadlessShots(const std::string& script,
                                  const std::vector<std::string>& names) {
    const RunResult result = scenario_.Run(script + "key alt+q\n");
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    std::vector<Shot> shots;
    for (const std::string& name : names) {
      shots.push_back(scenario_.LoadShot(name));
      EXPECT_FALSE(shots.back().Empty()) << name;
    }
    return shots;
  }

  // Starts the program and waits for the main screen after the splash.
  std::unique_ptr<WindowSession> StartAtMainScreen(const Shot& main,
                                                   std::vector<std::string> options,
                                                   const std::vector<std::string>& env = {}) {
    auto session = std::make_unique<WindowSession>(server_, scenario_, std::move(options), env);
    EXPECT_TRUE(session->HasWindow());
    if (!session->HasWindow()) return nullptr;
    session->PointerAway();
    session->Keys({"Escape"});
    EXPECT_TRUE(session->WaitUntilShows(main)) << "the main screen";
    return session;
  }

  XServer server_;
  Scenario scenario_;
};

TEST_F(WindowTest, AClickWithNoPauseOnReportOpensTheViewer) {
  const std::vector<Shot> shots = HeadlessShots(
      std::string(SkipSplash) + "shot main\nkey alt+r\nwait 1000\nshot viewer\nkey esc\nwait 500\n",
      {"main", "viewer"});
  auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
  ASSERT_TRUE(session);
  // xdotool's click sends the press and the release together.
  session->Xdo({"mousemove", "--window", "WINDOW", "150", "27", "click", "1"});
  session->PointerAway();
  EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the report viewer";
}

TEST_F(WindowTest, ARightDragReleasedOnAPopupItemRunsIt) {
  const std::vector<Shot> shots =
      HeadlessShots(std::string(SkipSplash) +
                        "shot main\nmouse 200 100\nbuttons 2\nwait 50\nmouse 230 150\n"
                        "buttons 0\nwait 1000\nshot listing\nkey esc\nwait 500\n",
                    {"main", "listing"});
  auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
  ASSERT_TRUE(session);
  session->Xdo({"mousemove", "--window", "WINDOW", "200", "100", "mousedown", "3", "mousemove",
                "--window", "WINDOW", "215", "120", "mousemove", "--window", "WINDOW", "230", "150",
                "mouseup", "3"});
  // The menu asks where the pointer is once more after the release, as a person's hand
  // rests there a moment.
  std::this_thread::sleep_for(500ms);
  session->PointerAway();
  EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the listing of all files";
}

// Fullscreen on a bare X server shows the whole picture at scale 2 on a 1400x1000 screen;
// Alt+Enter goes to the window at scale 1 and back, and a window resized by hand shows it
// at the scale that fits.
TEST_F(WindowTest, FullscreenAndAltEnterShowTheWholePictureAtAWholeNumberScale) {
  const Shot main = HeadlessShots(std::string(SkipSplash) + "shot main\n", {"main"})[0];
  auto session = StartAtMainScreen(main, {"--fullscreen"});
  ASSERT_TRUE(session);
  const std::optional<Capture> full = session->Grab();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->w, ScreenW);
  EXPECT_EQ(full->h, ScreenH);
  session->Keys({"alt+Return"});
  session->PointerAway();
  EXPECT_TRUE(session->WaitUntilShows(main)) << "in the window";
  const std::optional<Capture> windowed = session->Grab();
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed->w, 640);
  EXPECT_EQ(windowed->h, 480);
  // A window resized by hand shows the picture as fullscreen does, centred in it.
  session->Xdo({"windowmove", "WINDOW", "0", "0", "windowsize", "WINDOW", "1300", "1000"});
  session->PointerAway();
  EXPECT_TRUE(session->WaitUntilShows(main)) << "in a window resized to 1300x1000";
  const std::optional<Capture> resized = session->Grab();
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->w, 1300);
  session->Keys({"alt+KP_Enter"});
  session->PointerAway();
  EXPECT_TRUE(session->WaitUntilShows(main)) << "fullscreen again";
  const std::optional<Capture> again = session->Grab();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->w, ScreenW);
  session->Keys({"alt+q"});
  EXPECT_EQ(session->WaitForEnd(), 0);
}

// A scale whose window the display cannot hold whole is lowered to the largest that fits,
// with one line saying so; one that fits is kept without a word. On a server without a window
// manager the usable bounds are the whole screen.
TEST_F(WindowTest, AScaleLargerThanTheDisplayIsLoweredToTheLargestThatFits) {
  struct ScaleCase {
    int screenW;
    int screenH;
    int asked;
    int scale;
    std::string said;
  };
  const std::vector<ScaleCase> cases{
      {1024, 768, 3, 1,
       "quillmark: --scale 3 is larger than the display's 1024x768: the window opens at scale 1\n"},
      {1920, 1200, 3, 2,
       "quillmark: --scale 3 is larger than the display's 1920x1200: the window opens at scale "
       "2\n"},
      {1920, 1200, 2, 2, ""},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE("--scale " + std::to_string(c.asked) + " on " + std::to_string(c.screenW) + "x" +
                 std::to_string(c.screenH));
    XServer small(c.screenW, c.screenH);
    ASSERT_TRUE(small.Started());
    WindowSession session(small, scenario_, {"--scale", std::to_string(c.asked)});
    ASSERT_TRUE(session.HasWindow());
    const std::optional<Capture> window = session.Grab();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->w, 640 * c.scale);
    EXPECT_EQ(window->h, 480 * c.scale);
    EXPECT_EQ(session.ErrorText(), c.said);
  }
}

// From the main screen: a path that does not exist, whose panel beeps for 300 ms, long over
// when this returns.
void Beep(const WindowSession& session) {
  session.Keys({"F2", "z", "z", "Return"});
  std::this_thread::sleep_for(1s);
}

// A beep, then back to the main screen and Alt+Q.
void BeepAndQuit(WindowSession& session, const Shot& main) {
  Beep(session);
  session.Keys({"Escape"});
  EXPECT_TRUE(session.WaitUntilShows(main));
  session.Keys({"alt+q"});
  EXPECT_EQ(session.WaitForEnd(), 0);
}

// A normal session, with a beep that opens the audio device on a machine that may have no
// sound card, ends at Alt+Q with nothing on standard error.
TEST_F(WindowTest, AltQEndsAQuietSession) {
  const Shot main = HeadlessShots(std::string(SkipSplash) + "shot main\n", {"main"})[0];
  auto session = StartAtMainScreen(main, {"--scale", "1"});
  ASSERT_TRUE(session);
  BeepAndQuit(*session, main);
  EXPECT_EQ(session->ErrorText(), "");
}

// The beep of an invalid path sounds in the window, caught by SDL's disk audio driver in a
// file; with --mute the window never opens the device, and the beep is silent.
TEST_F(WindowTest, MuteKeepsTheSpeakerSilent) {
  const Shot main = HeadlessShots(std::string(SkipSplash) + "shot main\n", {"main"})[0];
  for (const bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "--mute" : "sound");
    const std::string audio = scenario_.Dir() + (mute ? "/muted.raw" : "/sound.raw");
    std::vector<std::string> options{"--scale", "1"};
    if (mute) options.emplace_back("--mute");
    auto session =
        StartAtMainScreen(main, options, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
    ASSERT_TRUE(session);
    BeepAndQuit(*session, main);
    const size_t sounding = SoundingSamples(ReadAll(audio));
    if (mute) {
      EXPECT_EQ(sounding, 0u);
    } else {
      // The beep lasts 300 ms, some 13,000 samples at 44.1 kHz.
      EXPECT_GT(sounding, 2000u);
    }
  }
}

// The names of a process's threads, seen from outside it.
std::vector<std::string> ThreadNames(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string name = ReadAll(task.path() / "comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

// The window runs on the program's one thread: no GL rasteriser's threads draw its picture,
// and the audio layers' threads live only while a tone sounds, here on SDL's disk audio driver
// as on a working device.
TEST_F(WindowTest, NoThreadButTheProgramsOwnRunsWhileNoToneSounds) {
  const Shot main = HeadlessShots(std::string(SkipSplash) + "shot main\n", {"main"})[0];
  const std::string audio = scenario_.Dir() + "/tone.raw";
  auto session = StartAtMainScreen(main, {"--scale", "1"},
                                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
  ASSERT_TRUE(session);
  std::vector<std::string> threads = ThreadNames(session->Pid());
  EXPECT_EQ(threads.size(), 1u) << "on the main screen: " << testing::PrintToString(threads);
  Beep(*session);
  EXPECT_GT(SoundingSamples(ReadAll(audio)), 2000u) << "the beep sounded";
  threads = ThreadNames(session->Pid());
  EXPECT_EQ(threads.size(), 1u) << "after the beep: " << testing::PrintToString(threads);
}

// The program's timed waits on the real clock, measured from outside the program: what the window
// shows, read from the X server as fast as it answers, the end of the process, and the
// sound that SDL's disk audio driver writes in real time. Nothing is pressed while a time
// runs.
struct Box {
  int x1, y1, x2, y2;  // both corners included
};

// The first time the window shows the shot's pixels in the box, within the hang guard.
std::optional<SteadyClock::time_point> WhenShows(const XView& view, unsigned long window,
                                                 const Box& box, const Shot& shot) {
  std::vector<Rgb> want;
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) want.push_back(VgaPalette[shot.At(x, y) & 15]);
  }
  const auto deadline = SteadyClock::now() + HangGuard;
  while (SteadyClock::now() < deadline) {
    const std::optional<std::vector<Rgb>> seen = view.Grab(window, box.x1, box.y1, box.x2, box.y2);
    const auto at = SteadyClock::now();
    if (seen && std::equal(seen->begin(), seen->end(), want.begin(), want.end(),
                           [](const Rgb& a, const Rgb& b) { return a == b; })) {
      return at;
    }
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// The first time the process is seen ended, leaving it to be waited for.
std::optional<SteadyClock::time_point> WhenEnds(pid_t pid) {
  const auto deadline = SteadyClock::now() + HangGuard;
  while (SteadyClock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return SteadyClock::now();
    }
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Presses the key in the window with xdotool in a process of its own, so that the caller
// watches the window while the key goes in: the program answers a key before xdotool ends.
// The process, to be waited for.
pid_t PressWithoutWaiting(const WindowSession& session, const std::string& display,
                          const std::string& key) {
  session.Xdo({"windowfocus", "WINDOW"});
  return Spawn({"xdotool", "key", key}, display, "");
}

double MsBetween(std::optional<SteadyClock::time_point> from,
                 std::optional<SteadyClock::time_point> to) {
  if (!from || !to) return std::nan("");
  return std::chrono::duration<double, std::milli>(*to - *from).count();
}

bool Differ(const Shot& a, const Shot& b, const Box& box) {
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) {
      if (a.At(x, y) != b.At(x, y)) return true;
    }
  }
  return false;
}

// A tone in the disk audio driver's file: how long it sounded and at what frequency.
struct Heard {
  double ms = 0;
  double hz = 0;
};

Heard HeardTone(const std::string& raw) {
  constexpr double Rate = 44100;
  size_t sounding = 0;
  size_t flips = 0;
  int lastSign = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, raw.data() + i, 2);
    if (sample == 0) continue;
    ++sounding;
    const int sign = sample > 0 ? 1 : -1;
    flips += lastSign != 0 && sign != lastSign;
    lastSign = sign;
  }
  const double seconds = static_cast<double>(sounding) / Rate;
  return Heard{seconds * 1000, seconds > 0 ? static_cast<double>(flips) / 2 / seconds : 0};
}

// One of the program's timed waits: its figure, the range a run on a shared machine may measure,
// and how it is measured (several figures where the time repeats, as the blink's cycles do).
class WindowTimes;
struct TimeCase {
  std::string name;
  double expectedMs;
  double lowestMs;
  double highestMs;
  std::vector<double> (*measure)(WindowTimes&);
};

void PrintTo(const TimeCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowTimes : public WindowTest, public testing::WithParamInterface<TimeCase> {
 public:
  // The splash started with nothing pressed: from its first frame to the main screen.
  std::vector<double> Splash() {
    const Box title{200, 150, 440, 172};
    const std::vector<Shot> shots =
        HeadlessShots("wait 1000\nshot splash\nkey esc\nwait 200\nshot main\n", {"splash", "main"});
    EXPECT_TRUE(Differ(shots[0], shots[1], title));
    XView view(server_.Display());
    EXPECT_TRUE(view.Connected());
    if (!view.Connected()) return {};
    // The pointer stays off the window, which opens in the middle of the screen.
    view.MovePointer(0, 0, 0);
    const pid_t program =
        Spawn({QUILLMARK_EXE, "--scale", "1"}, server_.Display(), scenario_.Dir());
    unsigned long window = 0;
    for (const auto deadline = SteadyClock::now() + HangGuard;
         window == 0 && SteadyClock::now() < deadline; std::this_thread::sleep_for(1ms)) {
      window = view.FindWindow("qUiLLmArK");
    }
    EXPECT_NE(window, 0u) << "no window";
    if (window == 0) {
      StopProcess(program);
      return {};
    }
    const auto shown = WhenShows(view, window, title, shots[0]);
    const auto ended = WhenShows(view, window, title, shots[1]);
    StopProcess(program);
    return {MsBetween(shown, ended)};
  }

  // From the About button drawn pressed to the About lines in their final place.
  std::vector<double> AboutGlide() {
    const Box button{186, 18, 246, 36};
    const Box lines{163, 240, 474, 292};
    auto [session, view, shots] =
        Start("key alt+a\nwait 100\nshot pressed\nwait 3000\nshot about\nkey esc\nwait 300\n",
              {"pressed", "about"});
    if (!session) return {};
    EXPECT_TRUE(Differ(shots[0], shots[1], button));
    EXPECT_TRUE(Differ(shots[0], shots[2], lines));
    const pid_t key = PressWithoutWaiting(*session, server_.Display(), "alt+a");
    const auto pressed = WhenShows(*view, session->WindowId(), button, shots[1]);
    const auto placed = WhenShows(*view, session->WindowId(), lines, shots[2]);
    WaitFor(key, HangGuard);
    return {MsBetween(pressed, placed)};
  }

  // From the Quit button drawn pressed to the end of the process.
  std::vector<double> QuitPause() {
    const Box button{248, 18, 300, 36};
    auto [session, view, shots] = Start("key alt+q\nwait 100\nshot quit\n", {"quit"});
    if (!session) return {};
    EXPECT_TRUE(Differ(shots[0], shots[1], button));
    const pid_t key = PressWithoutWaiting(*session, server_.Display(), "alt+q");
    const auto pressed = WhenShows(*view, session->WindowId(), button, shots[1]);
    const auto ended = WhenEnds(session->Pid());
    WaitFor(key, HangGuard);
    EXPECT_EQ(session->WaitForEnd(), 0);
    return {MsBetween(pressed, ended)};
  }

  // From the report dialog's " ESC " drawn pressed to the main screen shown again.
  std::vector<double> DialogButton() {
    const Box escape{330, 350, 390, 368};
    const Box heading{180, 95, 440, 122};
    scenario_.WriteFile("A.TXT", "abc\r\n");
    auto [session, view, shots] = Start(
        "key alt+f\nwait 400\ntype A.TXT\nkey enter\nwait 500\nshot dialog\nkey esc\nwait 50\n"
        "shot pressed\nwait 300\n",
        {"dialog", "pressed"});
    if (!session) return {};
    EXPECT_TRUE(Differ(shots[1], shots[2], escape));
    EXPECT_TRUE(Differ(shots[0], shots[1], heading));
    session->Keys({"alt+f"});
    std::this_thread::sleep_for(700ms);
    session->Type("A.TXT", 20);
    session->Keys({"Return"});
    EXPECT_TRUE(WhenShows(*view, session->WindowId(), heading, shots[1])) << "the report dialog";
    const pid_t key = PressWithoutWaiting(*session, server_.Display(), "Escape");
    const auto pressed = WhenShows(*view, session->WindowId(), escape, shots[2]);
    const auto closed = WhenShows(*view, session->WindowId(), heading, shots[0]);
    WaitFor(key, HangGuard);
    return {MsBetween(pressed, closed)};
  }

  // The popup's highlight, the pointer moved to the other item just after each move of it:
  // the time from one move of the highlight to the next.
  std::vector<double> PopupPasses() {
    const Box frames{206, 128, 235, 157};
    auto [session, view, shots] = Start(
        "mouse 200 100\nbuttons 2\nwait 300\nmouse 240 136\nwait 300\nshot one\n"
        "mouse 240 151\nwait 300\nshot two\nmouse 400 300\nwait 300\nbuttons 0\nwait 300\n",
        {"one", "two"});
    if (!session) return {};
    EXPECT_TRUE(Differ(shots[1], shots[2], frames));
    const unsigned long window = session->WindowId();
    view->MovePointer(window, 200, 100);
    session->Xdo({"mousedown", "3"});
    view->MovePointer(window, 240, 136);
    std::optional<SteadyClock::time_point> last = WhenShows(*view, window, frames, shots[1]);
    std::vector<double> passes;
    for (int i = 0; i < 8 && last; ++i) {
      std::this_thread::sleep_for(20ms);
      const bool toTwo = i % 2 == 0;
      view->MovePointer(window, 240, toTwo ? 151 : 136);
      const auto moved = WhenShows(*view, window, frames, shots[toTwo ? 2 : 1]);
      passes.push_back(MsBetween(last, moved));
      last = moved;
    }
    view->MovePointer(window, 400, 300);
    session->Xdo({"mouseup", "3"});
    return passes;
  }

  // The file-name field's cursor: the times it starts to show, and those it is erased.
  struct Blinks {
    std::vector<SteadyClock::time_point> shown;
    std::vector<SteadyClock::time_point> erased;
  };
  Blinks Blink() {
    const Box cell{186, 195, 193, 202};
    auto [session, view, shots] = Start(
        "key alt+f\nwait 400\nshot shown\nwait 300\nshot erased\nkey esc\nwait 300\nkey space\n"
        "wait 300\n",
        {"shown", "erased"});
    Blinks blinks;
    if (!session) return blinks;
    EXPECT_TRUE(Differ(shots[1], shots[2], cell));
    session->Keys({"alt+f"});
    for (int i = 0; i < 7; ++i) {
      const auto shown = WhenShows(*view, session->WindowId(), cell, shots[1]);
      const auto erased = WhenShows(*view, session->WindowId(), cell, shots[2]);
      if (!shown || !erased) break;
      blinks.shown.push_back(*shown);
      blinks.erased.push_back(*erased);
    }
    return blinks;
  }
  std::vector<double> BlinkCycles() {
    const Blinks blinks = Blink();
    std::vector<double> cycles;
    for (size_t i = 1; i < blinks.shown.size(); ++i) {
      cycles.push_back(MsBetween(blinks.shown[i - 1], blinks.shown[i]));
    }
    return cycles;
  }
  std::vector<double> CursorShown() {
    const Blinks blinks = Blink();
    std::vector<double> shown;
    // The first blink may have begun before the field was watched.
    for (size_t i = 1; i < blinks.shown.size(); ++i) {
      shown.push_back(MsBetween(blinks.shown[i], blinks.erased[i]));
    }
    return shown;
  }

  // The tone of the panel that the keys lead to, then Alt+Q: how long it sounded, and at
  // what frequency.
  Heard Tone(const std::vector<std::string>& toPanel, const std::string& dismiss) {
    const std::string audio = scenario_.Dir() + "/tone.raw";
    auto [session, view, shots] =
        Start("", {}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
    if (!session) return {};
    session->Keys({toPanel.front()});
    std::this_thread::sleep_for(700ms);
    session->Keys(std::vector<std::string>(toPanel.begin() + 1, toPanel.end()));
    std::this_thread::sleep_for(1s);
    session->Keys({dismiss});
    std::this_thread::sleep_for(500ms);
    session->Keys({"alt+q"});
    EXPECT_EQ(session->WaitForEnd(), 0);
    return HeardTone(ReadAll(audio));
  }
  std::vector<double> FileErrorTone() {
    const Heard heard = Tone({"alt+f", "Escape"}, "space");
    EXPECT_NEAR(heard.hz, 1000, 30) << "\"Error Opening File !\"";
    return {heard.ms};
  }
  std::vector<double> InvalidPathTone() {
    const Heard heard = Tone({"F2", "z", "z", "Return"}, "Escape");
    EXPECT_NEAR(heard.hz, 500, 15) << "\"Invalid path !!\"";
    return {heard.ms};
  }

 private:
  struct Started {
    std::unique_ptr<WindowSession> session;
    std::unique_ptr<XView> view;
    std::vector<Shot> shots;  // the main screen's, then the script's
  };
  // The program at its main screen, and the headless shots of the script after it.
  Started Start(const std::string& script, std::vector<std::string> names,
                const std::vector<std::string>& env = {}) {
    names.insert(names.begin(), "main");
    Started started;
    started.shots = HeadlessShots(std::string(SkipSplash) + "shot main\n" + script, names);
    started.view = std::make_unique<XView>(server_.Display());
    EXPECT_TRUE(started.view->Connected());
    if (!started.view->Connected()) return Started{};
    started.session = StartAtMainScreen(started.shots[0], {"--scale", "1"}, env);
    return started;
  }
};

double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures.empty() ? std::nan("") : figures[figures.size() / 2];
}

TEST_P(WindowTimes, LastAsLongAsTheyShould) {
  const TimeCase& c = GetParam();
  const std::vector<double> figures = c.measure(*this);
  ASSERT_FALSE(figures.empty()) << c.name << ": nothing measured";
  std::string each;
  for (const double figure : figures) each += " " + std::to_string(std::lround(figure));
  const double median = Median(figures);
  std::printf("%s: %.0f ms measured (median of%s), %.0f ms expected\n", c.name.c_str(), median,
              each.c_str(), c.expectedMs);
  EXPECT_GE(median, c.lowestMs) << c.name << ":" << each;
  EXPECT_LE(median, c.highestMs) << c.name << ":" << each;
}

const TimeCase TimeCases[] = {
    {"Splash", 10050, 9800, 12000, [](WindowTimes& t) { return t.Splash(); }},
    // The About button's 300 ms, then 13 steps of 50 + 100 ms.
    {"AboutGlide", 2250, 2150, 2700, [](WindowTimes& t) { return t.AboutGlide(); }},
    // The process's own end takes a moment after the pause.
    {"QuitPause", 300, 280, 650, [](WindowTimes& t) { return t.QuitPause(); }},
    {"DialogButton", 100, 85, 250, [](WindowTimes& t) { return t.DialogButton(); }},
    {"PopupPass", 100, 80, 150, [](WindowTimes& t) { return t.PopupPasses(); }},
    {"BlinkCycle", 550, 500, 610, [](WindowTimes& t) { return t.BlinkCycles(); }},
    {"CursorShown", 250, 200, 310, [](WindowTimes& t) { return t.CursorShown(); }},
    // The audio device hands the tone over in blocks of 11.6 ms.
    {"FileErrorTone", 100, 70, 160, [](WindowTimes& t) { return t.FileErrorTone(); }},
    {"InvalidPathTone", 300, 260, 390, [](WindowTimes& t) { return t.InvalidPathTone(); }},
};

INSTANTIATE_TEST_SUITE_P(OnTheRealClock, WindowTimes, testing::ValuesIn(TimeCases),
                         [](const testing::TestParamInfo<TimeCase>& param) {
                           return param.param.name;
                         });

// Keys typed far faster than the program reads them, while it sleeps in the File button's
// pause and the cursor's blink, all reach the file-name field in order.
struct TypingCase {
  std::string name;
  std::string typed;   // the letters, typed 5 ms apart
  int backspaces = 0;  // then this many Backspaces
  std::string more;    // then these letters
};

TEST_F(WindowTest, FastTypingLosesNoKey) {
  const std::vector<TypingCase> cases{
      {"a field nearly full", "abcdefghijklmnopqrstuvwxyz0123456", 0, ""},
      {"a run of Backspaces", "abcdefghijklmnopqrstuvwxyz", 20, "0123456789"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = std::string(SkipSplash) + "shot main\nkey alt+f\ntype " + c.typed + "\n";
    for (int i = 0; i < c.backspaces; ++i) script += "key backspace\n";
    if (!c.more.empty()) script += "type " + c.more + "\n";
    const std::vector<Shot> shots = HeadlessShots(
        script + "wait 1000\nshot typed\nkey esc\nwait 500\nkey esc\n", {"main", "typed"});
    auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
    ASSERT_TRUE(session);
    session->Keys({"alt+f"});
    session->Type(c.typed, 5);
    if (c.backspaces > 0) {
      session->Keys(std::vector<std::string>(static_cast<size_t>(c.backspaces), "BackSpace"), 5);
    }
    if (!c.more.empty()) session->Type(c.more, 5);
    EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the field holding what was typed";
  }
}

// With NumLock off, as the X server starts, the keypad's arrows move the grid's highlight as
// the grey arrows do.
TEST_F(WindowTest, TheKeypadsArrowsWithNumLockOffAreArrows) {
  for (int n = 1; n <= 20; ++n) scenario_.WriteFile("f" + std::to_string(n) + ".txt", "x");
  const std::vector<Shot> shots = HeadlessShots(
      std::string(SkipSplash) +
          "shot main\nkey f3\nwait 1000\nkey space\nwait 300\n"
          "key right\nkey right\nkey down\nkey down\nkey left\nkey up\nwait 300\nshot grid\n"
          "key esc\nwait 500\n",
      {"main", "grid"});
  auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
  ASSERT_TRUE(session);
  session->Keys({"F3"});
  std::this_thread::sleep_for(1s);
  session->Keys({"space", "KP_Right", "KP_Right", "KP_Down", "KP_Down", "KP_Left", "KP_Up"}, 100);
  EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the highlight a column right, a row down";
  session->Keys({"Escape"});
  EXPECT_TRUE(session->WaitUntilShows(shots[0]));
  session->Keys({"alt+q"});
  EXPECT_EQ(session->WaitForEnd(), 0);
}

// An installed icon file as the window's icon property holds one: its width, its height,
// then each pixel as 0xAARRGGBB.
std::vector<uint32_t> IconProperty(int size) {
  const std::string path = std::string(ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/org.example.quillmark.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgba;
  if (png_image_begin_read_from_file(&image, path.c_str()) != 0) {
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) rgba.clear();
  }
  EXPECT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4) << path;
  std::vector<uint32_t> property{static_cast<uint32_t>(size), static_cast<uint32_t>(size)};
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    property.push_back(uint32_t{rgba[i + 3]} << 24 | uint32_t{rgba[i]} << 16 |
                       uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  return property;
}

// The desktop's launcher matches the window to its entry by the window's class, and the
// window shows the installed icon, each size as it was drawn.
TEST_F(WindowTest, TheWindowHasItsDesktopEntrysClassAndIcon) {
  const std::string entry = ReadAll(DESKTOP_ENTRY);
  const size_t at = entry.find("\nStartupWMClass=");
  ASSERT_NE(at, std::string::npos) << entry;
  const size_t start = at + std::string("\nStartupWMClass=").size();
  const std::string wmClass = entry.substr(start, entry.find('\n', start) - start);
  WindowSession session(server_, scenario_, {"--scale", "1"});
  ASSERT_TRUE(session.HasWindow());
  EXPECT_EQ(session.Property({"WM_CLASS"}),
            "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"\n");

  std::vector<uint32_t> expected;
  for (const int size : {16, 32, 48}) {
    const std::vector<uint32_t> icon = IconProperty(size);
    expected.insert(expected.end(), icon.begin(), icon.end());
  }
  std::istringstream listed(session.Property({"-notype", "32c", "_NET_WM_ICON"}));
  std::string name;
  std::string equals;
  listed >> name >> equals;
  EXPECT_EQ(name + " " + equals, "_NET_WM_ICON =");
  std::vector<uint32_t> shown;
  for (unsigned long value = 0; listed >> value;) {
    shown.push_back(static_cast<uint32_t>(value));
    listed.ignore(1);  // the comma
  }
  EXPECT_TRUE(shown == expected) << shown.size() << " values shown, " << expected.size()
                                 << " expected";
}

// Shift+Insert types the clipboard's first line into the file-name field, a tab skipped, as
// if it had been typed there, however large the clipboard is: from 2 MB X sends it in pieces.
// The holder, xclip serving one request, ends once it has handed the whole clipboard over.
TEST_F(WindowTest, ShiftInsertPastesTheClipboardIntoTheField) {
  struct ClipboardCase {
    std::string name;
    std::string clipboard;
    std::string target;  // the one kind of text the holder offers
  };
  const std::vector<ClipboardCase> cases{
      {"a small clipboard", "NO\tTES.TXT\nsecond line\n", "UTF8_STRING"},
      {"3 MB after a short first line", "NOTES.TXT\n" + std::string(3'000'000, 'x'), "UTF8_STRING"},
      {"3 MB of tabs before the name", std::string(3'000'000, '\t') + "NO\tTES.TXT", "UTF8_STRING"},
      {"a holder of Latin-1 text only", "NOTES.TXT\n", "STRING"},
  };
  const std::vector<Shot> shots = HeadlessShots(
      std::string(SkipSplash) +
          "shot main\nkey alt+f\ntype NOTES.TXT\nwait 1000\nshot typed\nkey esc\nkey esc\n",
      {"main", "typed"});
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
    ASSERT_TRUE(session);
    const std::string clipboard = scenario_.Dir() + "/clipboard";
    std::ofstream(clipboard, std::ios::binary) << c.clipboard;
    const pid_t xclip = Spawn({"xclip", "-selection", "clipboard", "-t", c.target, "-loops", "1",
                               "-quiet", "-i", clipboard},
                              server_.Display(), "");
    // Asking what it holds is no request of the text, which xclip counts.
    const auto deadline = SteadyClock::now() + HangGuard;
    while (session->Output({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"})
                   .find(c.target) == std::string::npos &&
           SteadyClock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    session->Keys({"alt+f"});
    std::this_thread::sleep_for(500ms);
    session->Keys({"shift+Insert"});
    EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the field holding the clipboard's name";
    const std::optional<int> holderEnd = WaitFor(xclip, 20s);
    EXPECT_EQ(holderEnd, 0) << "the clipboard's holder was left waiting";
    if (!holderEnd) StopProcess(xclip);
  }
}

// Ctrl+Insert copies the screen's words, as the headless text of the same screen holds them;
// another program reads them from the window while it waits, on the main screen and in the
// file-name dialog.
TEST_F(WindowTest, CtrlInsertCopiesTheScreensWordsForAnotherProgram) {
  const std::vector<Shot> shots = HeadlessShots(
      std::string(SkipSplash) +
          "shot main\ntext main\nkey alt+f\ntype NOTES.TXT\nwait 1000\nshot typed\ntext typed\n"
          "key esc\nkey esc\n",
      {"main", "typed"});
  const std::vector<std::string> words{scenario_.ReadFile(".shots/main.txt"),
                                       scenario_.ReadFile(".shots/typed.txt")};
  ASSERT_NE(words[0].find("File List Report About Quit\n"), std::string::npos) << words[0];
  ASSERT_NE(words[1].find("\nNOTES.TXT\n"), std::string::npos) << words[1];
  auto session = StartAtMainScreen(shots[0], {"--scale", "1"});
  ASSERT_TRUE(session);
  const auto clipboard = [&session] {
    return session->Output({"xclip", "-o", "-selection", "clipboard"});
  };
  session->Keys({"ctrl+Insert"});
  EXPECT_EQ(clipboard(), words[0]);
  session->Keys({"alt+f"});
  std::this_thread::sleep_for(500ms);
  session->Type("NOTES.TXT", 20);
  EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the typed name";
  EXPECT_EQ(clipboard(), words[0]) << "the clipboard is only what was copied";
  session->Keys({"ctrl+Insert"});
  EXPECT_EQ(clipboard(), words[1]);
  EXPECT_TRUE(session->WaitUntilShows(shots[1])) << "the copy typed nothing";
}

// Whatever takes the window away from outside, the program says so in one line that names
// the display, never with Xlib's report of the failed request, and ends with 1.
TEST_F(WindowTest, ALostDisplayOrWindowEndsTheProgramWith1AndOneLineNamingIt) {
  for (const bool killServer : {false, true}) {
    SCOPED_TRACE(killServer ? "the X server killed" : "the window destroyed");
    WindowSession session(server_, scenario_, {"--scale", "1"});
    ASSERT_TRUE(session.HasWindow());
    std::this_thread::sleep_for(1s);
    if (killServer) {
      server_.Kill();
    } else {
      session.Xdo({"windowclose", "WINDOW"});
    }
    EXPECT_EQ(session.WaitForEnd(), 1);
    const std::string said = session.ErrorText();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("display " + server_.Display()), std::string::npos) << said;
  }
}

TEST_F(WindowTest, StopSignalsEndTheProgramWith0) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    WindowSession session(server_, scenario_, {"--scale", "1"});
    ASSERT_TRUE(session.HasWindow());
    std::this_thread::sleep_for(500ms);
    kill(session.Pid(), signalNumber);
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_EQ(session.ErrorText(), "");
  }
}

}  // namespace
