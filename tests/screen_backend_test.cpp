// The input checks, key waits and delays that the window and the page share, on a screen of
// the test's own: its clock moves only while it waits, input comes at set times, and every
// wait first checks that the picture the program drew has been shown.
#include "host/screen/screen_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "host/headless_backend.h"
#include "host/screen/shown_picture.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/program_end.h"

namespace {

// A keystroke, or else a pointer state, that comes at atMs on the screen's clock.
struct Arrival {
  uint64_t atMs = 0;
  std::optional<Keystroke> key;
  int x = 0;
  int y = 0;
  uint16_t buttons = 0;
};

class TestScreen : public ScreenBackend {
 public:
  TestScreen(std::deque<Arrival> arrivals, std::vector<uint32_t>& waits)
      : arrivals_(std::move(arrivals)), waits_(waits) {}

  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  uint64_t NowMs() override { return nowMs_; }
  void Tone(uint16_t) override {}
  void Quiet() override {}

 private:
  bool WaitForInput(uint32_t waitMs) override {
    if (waitMs > 0) {
      EXPECT_FALSE(shown_.Stale(PointerVisible()))
          << "a wait at " << nowMs_ << " ms with the picture drawn not yet shown";
      waits_.push_back(waitMs);
      if (arrivals_.empty() && waitMs == UntilInput) {
        ADD_FAILURE() << "a wait at " << nowMs_ << " ms for input that never comes";
        QueueKeystroke(Keystroke{27, 0});
        return true;
      }
      const uint64_t nextMs = arrivals_.empty() ? UINT64_MAX : arrivals_.front().atMs;
      nowMs_ = std::max(nowMs_, std::min(nextMs, waitMs == UntilInput ? nextMs : nowMs_ + waitMs));
    }
    bool any = false;
    for (; !arrivals_.empty() && arrivals_.front().atMs <= nowMs_; arrivals_.pop_front()) {
      const Arrival& arrival = arrivals_.front();
      if (arrival.key) {
        QueueKeystroke(*arrival.key);
      } else {
        ReportPointer(arrival.x, arrival.y, arrival.buttons);
      }
      any = true;
    }
    return any;
  }

  void PresentIfChanged() override {
    if (shown_.Stale(PointerVisible())) shown_.Compose(frame_, PixelColours{}, PointerVisible());
  }

  std::deque<Arrival> arrivals_;
  std::vector<uint32_t>& waits_;
  uint64_t nowMs_ = 0;
  ShownPicture shown_;
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(size_t{ScreenWidth} * ScreenHeight);
};

class ScreenBackendTest : public ::testing::Test {
 protected:
  void Start(std::deque<Arrival> arrivals) {
    InstallBackend(std::make_unique<TestScreen>(std::move(arrivals), waits_));
  }
  void TearDown() override {
    InstallBackend(std::make_unique<HeadlessBackend>(Script{}, ".", nullptr));
    ClearKeyboard();
    SetPointerPosition(0, 0);
    SetPointerButtons(0);
  }

  std::vector<uint32_t> waits_;  // the length each wait asked for
};

void CallMouse(uint16_t func) {
  uint16_t buttons = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  MouseCall(func, buttons, x, y);
}

Arrival Key(uint64_t atMs, uint8_t ch) {
  return Arrival{atMs, Keystroke{ch, 0}};
}
Arrival Pointer(uint64_t atMs, int x, int y) {
  return Arrival{atMs, std::nullopt, x, y, 0};
}

TEST_F(ScreenBackendTest, ADelayLastsItsLengthAndTakesInWhatComesDuringIt) {
  Start({Pointer(100, 120, 200), Key(150, 'a'), Pointer(250, 300, 50)});
  PutPixel(10, 10, 14);
  Delay(300);
  EXPECT_EQ(ProgramTimeMs(), 300u);
  EXPECT_EQ(PointerX(), 300);
  EXPECT_EQ(PointerY(), 50);
  ASSERT_TRUE(KeyPressed()) << "the key that came during the delay";
  EXPECT_EQ(ReadKey(), 'a');
}

TEST_F(ScreenBackendTest, AKeyReadOnAnEmptyBufferWaitsOnlyForInputUntilAKeyComes) {
  Start({Pointer(1000, 40, 30), Key(5000, 'x')});
  PutPixel(20, 20, 14);
  // The pointer drawn, so that its move changes the picture between the waits.
  CallMouse(MouseShow);
  const uint8_t key = ReadKey();
  CallMouse(MouseHide);
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(ProgramTimeMs(), 5000u);
  // The move that came first was taken in while the read went on waiting.
  EXPECT_EQ(PointerX(), 40);
  EXPECT_EQ(PointerY(), 30);
  // Waits with no end of their own: an idle page sleeps until input, never waking to look.
  EXPECT_EQ(waits_, std::vector<uint32_t>(2, UntilInput));
}

}  // namespace
