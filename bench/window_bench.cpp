// Times the real window on the X server of $DISPLAY, driving it through XTest as a person's
// keyboard and mouse would:
//   latency EXE [RUNS]        from a key (Alt+L), a click (List) and a move of the mouse to
//                             the first change of the window's picture
//   quit EXE [RUNS] [beep]    from Alt+Q on the main screen to the end of the process; with
//                             "beep", after an invalid path has sounded the speaker once
//   stop EXE [RUNS]           from SIGTERM on the main screen to the end of the process
// Each figure is printed per run, then the median and the largest; a run that fails ends the
// measure with the figures gathered so far ("no figure" when there are none) and exit code 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

Display* X = nullptr;

double MsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

pid_t StartProgram(const std::string& exe, const std::string& dir) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(exe.c_str(), exe.c_str(), "--scale", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// A program that did not reach its main screen, ended so that the next run starts clean.
void EndProgram(pid_t program) {
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
}

// A window can go away between the list of the root's children and a question about it (the
// program's start-up makes and drops some): such a window is skipped. Any other error ends
// the bench, as Xlib's own handler would.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "window_bench: X error: %s\n", text);
  std::exit(1);
}

std::optional<Window> FindWindow() {
  const auto deadline = SteadyClock::now() + 30s;
  while (SteadyClock::now() < deadline) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(X, DefaultRootWindow(X), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(X, children[i], &name) != 0 && name != nullptr &&
            std::strcmp(name, "qUiLLmArK") == 0 &&
            XGetWindowAttributes(X, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        if (name != nullptr) XFree(name);
      }
      if (children != nullptr) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

struct Box {
  int x;
  int y;
  int w;
  int h;
};

std::string Snapshot(Window window, Box box) {
  XImage* image = XGetImage(X, window, box.x, box.y, static_cast<unsigned>(box.w),
                            static_cast<unsigned>(box.h), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::string bytes(image->data, static_cast<size_t>(image->bytes_per_line) * box.h);
  XDestroyImage(image);
  return bytes;
}

// The moment the box first differs from before, or nothing within the limit.
std::optional<SteadyClock::time_point> WaitForChange(Window window, Box box,
                                                     const std::string& before) {
  const auto deadline = SteadyClock::now() + 5s;
  while (SteadyClock::now() < deadline) {
    if (Snapshot(window, box) != before) return SteadyClock::now();
  }
  return std::nullopt;
}

// Until the box has not changed for quietMs.
void WaitForStill(Window window, Box box, int quietMs) {
  std::string last = Snapshot(window, box);
  auto stillSince = SteadyClock::now();
  while (MsSince(stillSince) < quietMs) {
    std::this_thread::sleep_for(5ms);
    std::string now = Snapshot(window, box);
    if (now != last) {
      last = std::move(now);
      stillSince = SteadyClock::now();
    }
  }
}

void Key(KeySym sym, bool down) {
  XTestFakeKeyEvent(X, XKeysymToKeycode(X, sym), down ? True : False, CurrentTime);
}

void Tap(KeySym sym, bool alt = false) {
  if (alt) Key(XK_Alt_L, true);
  Key(sym, true);
  Key(sym, false);
  if (alt) Key(XK_Alt_L, false);
  XFlush(X);
}

void MoveTo(Window window, int x, int y) {
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(X, window, DefaultRootWindow(X), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(X, DefaultScreen(X), rootX, rootY, CurrentTime);
  XFlush(X);
}

void Click() {
  XTestFakeButtonEvent(X, 1, True, CurrentTime);
  XTestFakeButtonEvent(X, 1, False, CurrentTime);
  XFlush(X);
}

// The main screen after the splash, with the keyboard on the window.
std::optional<Window> ReachMainScreen() {
  const std::optional<Window> window = FindWindow();
  if (!window) return std::nullopt;
  XSetInputFocus(X, *window, RevertToPointerRoot, CurrentTime);
  XTestFakeMotionEvent(X, DefaultScreen(X), 0, 0, CurrentTime);
  Tap(XK_Escape);
  WaitForStill(*window, {0, 0, 640, 480}, 700);
  return window;
}

void Report(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%s: no figure\n", what);
    return;
  }
  std::printf("%s:", what);
  for (const double m : ms) std::printf(" %.1f", m);
  std::sort(ms.begin(), ms.end());
  std::printf("  median %.1f ms, largest %.1f ms\n", ms[ms.size() / 2], ms.back());
}

// The programs' start-up folder, removed when the bench ends.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/qmbenchXXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

constexpr Box MenuBar{0, 0, 640, 40};

int Latency(const std::string& exe, int runs) {
  const Folder dir;
  const pid_t program = StartProgram(exe, dir.Path());
  std::vector<double> keys;
  std::vector<double> clicks;
  std::vector<double> moves;
  const std::optional<Window> window = ReachMainScreen();
  if (!window) {
    EndProgram(program);
    Report("key to picture", keys);
    Report("click to picture", clicks);
    Report("move to picture", moves);
    return 1;
  }
  const std::string mainScreen = Snapshot(*window, {0, 0, 640, 480});
  // The key and the click open the List's field, whose cursor blinks: 250 ms shown, 300 ms
  // erased, so that the field is never still for longer than that.
  const auto backToMain = [&]() {
    WaitForStill(*window, {0, 0, 640, 480}, 200);
    Tap(XK_Escape);
    const auto deadline = SteadyClock::now() + 5s;
    while (Snapshot(*window, {0, 0, 640, 480}) != mainScreen && SteadyClock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
  };
  for (int run = 0; run < runs; ++run) {
    std::string before = Snapshot(*window, MenuBar);
    auto start = SteadyClock::now();
    Tap(XK_l, true);
    if (const auto changed = WaitForChange(*window, MenuBar, before)) {
      keys.push_back(std::chrono::duration<double, std::milli>(*changed - start).count());
    }
    backToMain();

    MoveTo(*window, 88, 27);  // the List button
    WaitForStill(*window, MenuBar, 200);
    before = Snapshot(*window, MenuBar);
    start = SteadyClock::now();
    Click();
    if (const auto changed = WaitForChange(*window, MenuBar, before)) {
      clicks.push_back(std::chrono::duration<double, std::milli>(*changed - start).count());
    }
    XTestFakeMotionEvent(X, DefaultScreen(X), 0, 0, CurrentTime);
    backToMain();

    const Box around{280, 280, 120, 120};
    MoveTo(*window, 300, 300);
    WaitForStill(*window, around, 200);
    before = Snapshot(*window, around);
    start = SteadyClock::now();
    MoveTo(*window, 340, 340);
    if (const auto changed = WaitForChange(*window, around, before)) {
      moves.push_back(std::chrono::duration<double, std::milli>(*changed - start).count());
    }
    XTestFakeMotionEvent(X, DefaultScreen(X), 0, 0, CurrentTime);
    XFlush(X);
    WaitForStill(*window, {0, 0, 640, 480}, 300);
  }
  Report("key to picture", keys);
  Report("click to picture", clicks);
  Report("move to picture", moves);
  Tap(XK_q, true);
  waitpid(program, nullptr, 0);
  return 0;
}

int Quit(const std::string& exe, int runs, bool beep) {
  std::vector<double> ends;
  const Folder dir;
  for (int run = 0; run < runs; ++run) {
    const pid_t program = StartProgram(exe, dir.Path());
    const std::optional<Window> window = ReachMainScreen();
    if (!window) {
      EndProgram(program);
      break;
    }
    if (beep) {
      for (const KeySym sym : {XK_F2, XK_z, XK_z, XK_Return}) Tap(sym);
      std::this_thread::sleep_for(800ms);
      Tap(XK_Escape);
      WaitForStill(*window, {0, 0, 640, 480}, 500);
    }
    const auto start = SteadyClock::now();
    Tap(XK_q, true);
    waitpid(program, nullptr, 0);
    ends.push_back(MsSince(start));
  }
  Report(beep ? "Alt+Q to the end, after a beep" : "Alt+Q to the end", ends);
  return static_cast<int>(ends.size()) == runs ? 0 : 1;
}

int Stop(const std::string& exe, int runs) {
  std::vector<double> ends;
  const Folder dir;
  for (int run = 0; run < runs; ++run) {
    const pid_t program = StartProgram(exe, dir.Path());
    if (!ReachMainScreen()) {
      EndProgram(program);
      break;
    }
    const auto start = SteadyClock::now();
    kill(program, SIGTERM);
    waitpid(program, nullptr, 0);
    ends.push_back(MsSince(start));
  }
  Report("SIGTERM to the end", ends);
  return static_cast<int>(ends.size()) == runs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_bench latency|quit|stop EXE [RUNS] [beep]\n");
    return 2;
  }
  X = XOpenDisplay(nullptr);
  if (X == nullptr) {
    std::fprintf(stderr, "window_bench: no display\n");
    return 1;
  }
  XSetErrorHandler(OnXError);
  const std::string mode = argv[1];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (mode == "latency") return Latency(argv[2], runs);
  if (mode == "quit") return Quit(argv[2], runs, argc > 4 && std::strcmp(argv[4], "beep") == 0);
  if (mode == "stop") return Stop(argv[2], runs);
  std::fprintf(stderr, "window_bench: unknown mode %s\n", mode.c_str());
  return 2;
}
