// The window's paste and copy on a real X server (an Xvfb of the suite's own), in this
// process: a copy the window itself holds pastes with no wait on itself, small or large, the
// screen's words that Ctrl+Insert copies are read whole, and a holder that stops answering, or
// never stops sending, ends the read within its time limits.
#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/runner.h"
#include "host/window/sdl_backend.h"
#include "host/window/x11_selection.h"
#include "machine/backend.h"
#include "machine/graphics.h"
#include "sdl_events.h"
#include "x_server.h"

// Xlib defines None and Bool, which gtest's headers must come before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// How the stand-in for another program answers a request of the clipboard's text.
enum class Holding {
  Silent,          // never
  StallAfterIncr,  // with INCR, then sends no chunk
  EndlessChunks,   // with INCR, then a chunk of one byte after each deletion, for ever
};

// Holds the clipboard on a connection of its own and answers when Serve runs, as the
// reader's whileWaiting calls it.
class Holder {
 public:
  Holder(const std::string& display, Holding holding)
      : display_(XOpenDisplay(display.c_str())), holding_(holding) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
  }
  ~Holder() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool Holds() const { return display_ != nullptr; }

  void Serve() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionRequest && holding_ != Holding::Silent) {
        Answer(event.xselectionrequest);
      } else if (event.type == PropertyNotify && event.xproperty.window == requestor_ &&
                 event.xproperty.state == PropertyDelete && holding_ == Holding::EndlessChunks) {
        XChangeProperty(display_, requestor_, property_, target_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("x"), 1);
        XFlush(display_);
      }
    }
  }

 private:
  void Answer(const XSelectionRequestEvent& request) {
    requestor_ = request.requestor;
    property_ = request.property;
    target_ = request.target;
    // The deletions of the property are what ask for each chunk.
    XSelectInput(display_, requestor_, PropertyChangeMask);
    const long lowerBound = 3'000'000;
    XChangeProperty(display_, requestor_, property_, XInternAtom(display_, "INCR", False), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&lowerBound), 1);
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.property = request.property;
    notify.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, 0, &notify);
    XFlush(display_);
  }

  Display* display_;
  Holding holding_;
  Window window_ = None;
  Window requestor_ = None;
  Atom property_ = None;
  Atom target_ = None;
};

// What SDL's X11 start-up allocates, in D-Bus and in libraries that SDL unloads again at its
// end (where no suppression can name them), is kept to the end of the process: it is the
// display libraries', not the window's.
class LeaksIgnored {
 public:
#if defined(__SANITIZE_ADDRESS__)
  LeaksIgnored() {
    __lsan_disable();
  }
  ~LeaksIgnored() {
    __lsan_enable();
  }
#endif
  LeaksIgnored(const LeaksIgnored&) = delete;
  LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

class X11Clipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new XServer;
    if (!Server->Started()) return;
    setenv("DISPLAY", Server->Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    char name[] = "quillmark";
    char scale[] = "--scale";
    char one[] = "1";
    char mute[] = "--mute";
    char* argv[] = {name, scale, one, mute, nullptr};
    ASSERT_EQ(StartHost(4, argv, "", MakeSdlBackend).exitCode, -1);
    const LeaksIgnored ignored;
    Opened = ActiveBackend().OpenDisplay();
    // The first events taken in set up the rest of SDL's X11 input.
    if (Opened) KeysRead();
  }
  static void TearDownTestSuite() {
    const LeaksIgnored ignored;
    if (Opened) ActiveBackend().CloseDisplay();
    delete Server;
  }
  void SetUp() override {
    if (!Server->Started()) GTEST_SKIP() << "Xvfb cannot start here, so there is no clipboard";
    ASSERT_TRUE(Opened);
    KeysRead();
  }

  static inline XServer* Server = nullptr;
  static inline bool Opened = false;
};

// Only the window's own connection can answer for its own copy: a paste that waited on a
// connection of its own alone would end at the time limit with nothing typed.
TEST_F(X11Clipboard, TheWindowsOwnCopyPastesWithNoWaitOnItself) {
  struct CopyCase {
    std::string name;
    std::string copied;
    std::string typed;
  };
  const std::vector<CopyCase> cases{
      {"a small copy", "NO\tTES.TXT\nsecond line", "NOTES.TXT"},
      {"3 MB", "LETTER.TXT\n" + std::string(3'000'000, 'x'), "LETTER.TXT"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SDL_SetClipboardText(c.copied.c_str()), 0) << SDL_GetError();
    PushKey(SDLK_INSERT, KMOD_LSHIFT);
    EXPECT_EQ(KeysRead(), c.typed);
  }
}

// Ctrl+Insert types nothing: the screen's words, one line a row, become the clipboard, which
// the window's own paste and a reader of its own then take from the window.
TEST_F(X11Clipboard, CtrlInsertCopiesTheScreensWordsOneLineARow) {
  ResetGraphicsState();
  SetColor(15);
  OutTextXY(40, 40, "NOTES.TXT");
  OutTextXY(200, 42, "16");
  OutTextXY(40, 60, "second row");
  PushKey(SDLK_INSERT, KMOD_LCTRL);
  EXPECT_EQ(KeysRead(), "");
  std::string read;
  EXPECT_EQ(ReadClipboard(
                Server->Display().c_str(), [&read](std::string_view piece) { read += piece; },
                [] { SDL_PumpEvents(); }),
            ClipboardRead::Whole);
  EXPECT_EQ(read, "NOTES.TXT 16\nsecond row\n");
  PushKey(SDLK_INSERT, KMOD_LSHIFT);
  EXPECT_EQ(KeysRead(), "NOTES.TXT 16");

  // Taken from another program, which would never answer, the clipboard is the window's
  // again from the copy on: a paste taken in with it pastes the copy.
  const Holder other(Server->Display(), Holding::Silent);
  ASSERT_TRUE(other.Holds());
  ResetGraphicsState();
  OutTextXY(40, 40, "LETTER.TXT");
  PushKey(SDLK_INSERT, KMOD_LCTRL);
  PushKey(SDLK_INSERT, KMOD_LSHIFT);
  EXPECT_EQ(KeysRead(), "LETTER.TXT");
}

// Measured from outside on the real clock, with room for a shared machine: a read never ends
// before its limit, and not long after it.
TEST_F(X11Clipboard, AHolderThatStopsOrNeverEndsIsLeftAtTheTimeLimit) {
  struct HoldingCase {
    std::string name;
    Holding holding;
    uint32_t limitMs;
  };
  const std::vector<HoldingCase> cases{
      {"no answer", Holding::Silent, ClipboardStepLimitMs},
      {"no chunk after INCR", Holding::StallAfterIncr, ClipboardStepLimitMs},
      {"chunks for ever", Holding::EndlessChunks, ClipboardWholeLimitMs},
  };
  for (const HoldingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder(Server->Display(), c.holding);
    ASSERT_TRUE(holder.Holds());
    size_t taken = 0;
    const auto started = SteadyClock::now();
    const ClipboardRead read = ReadClipboard(
        Server->Display().c_str(), [&taken](std::string_view piece) { taken += piece.size(); },
        [&holder] { holder.Serve(); });
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count();
    EXPECT_EQ(read, ClipboardRead::CutShort);
    EXPECT_GE(tookMs, c.limitMs);
    EXPECT_LT(tookMs, c.limitMs + 3000);
    EXPECT_EQ(taken > 0, c.holding == Holding::EndlessChunks) << taken << " bytes taken";
  }
}

}  // namespace
