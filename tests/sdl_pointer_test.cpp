// The window's pointer as the mouse driver's queries see it, fed with SDL events that arrive
// together in one batch, as a fast click or a touchpad tap delivers them. SDL's dummy video
// driver stands in for a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "host/runner.h"
#include "host/window/sdl_backend.h"
#include "machine/backend.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"

namespace {

struct Seen {
  uint16_t buttons = 0;
  int x = 0;
  int y = 0;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "buttons " << seen.buttons << " at (" << seen.x << ", " << seen.y << ")";
}

Seen Query() {
  uint16_t func = MouseQuery;
  uint16_t buttons = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  MouseCall(func, buttons, x, y);
  return {buttons, x, y};
}

// One SDL event: a button going down or up, or a move, at window coordinates.
struct Input {
  enum class Kind { Down, Up, Move } kind;
  uint8_t button;
  int x;
  int y;
};

constexpr uint8_t Left = SDL_BUTTON_LEFT;
constexpr uint8_t Right = SDL_BUTTON_RIGHT;

void Push(const Input& input) {
  SDL_Event event{};
  if (input.kind == Input::Kind::Move) {
    event.type = SDL_MOUSEMOTION;
    event.motion.x = input.x;
    event.motion.y = input.y;
  } else {
    event.type = input.kind == Input::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = input.button;
    event.button.state = input.kind == Input::Kind::Down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = input.x;
    event.button.y = input.y;
  }
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

Input Down(uint8_t button, int x, int y) {
  return {Input::Kind::Down, button, x, y};
}
Input Up(uint8_t button, int x, int y) {
  return {Input::Kind::Up, button, x, y};
}
Input Move(int x, int y) {
  return {Input::Kind::Move, 0, x, y};
}

class SdlPointer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char name[] = "quillmark";
    char scale[] = "--scale";
    char one[] = "1";
    char* argv[] = {name, scale, one, nullptr};
    ASSERT_EQ(StartHost(3, argv, "", MakeSdlBackend).exitCode, -1);
    Opened = ActiveBackend().OpenDisplay();
  }
  static void TearDownTestSuite() { ActiveBackend().CloseDisplay(); }

  void SetUp() override {
    ASSERT_TRUE(Opened);
    window_ = SDL_GetWindowFromID(1);
    ASSERT_NE(window_, nullptr);
    Resize(640, 480);
    // Whatever an earlier case left: every button up, nothing waiting.
    for (const uint8_t button : {Left, Right}) Push(Up(button, 0, 0));
    Settle();
  }

  void Resize(int w, int h) {
    SDL_SetWindowSize(window_, w, h);
    Settle();
  }
  // Queries until the pointer stays put with the buttons up.
  static void Settle() {
    Seen last = Query();
    for (int i = 0; i < 10; ++i) {
      const Seen now = Query();
      if (now == last && now.buttons == 0) return;
      last = now;
    }
  }

  static inline bool Opened = false;
  SDL_Window* window_ = nullptr;
};

struct BatchCase {
  std::string name;
  std::vector<Input> batch;
  std::vector<Seen> seen;  // by the queries that follow, in order
};

TEST_F(SdlPointer, EveryTransitionOfABatchIsSeenInOrder) {
  const std::vector<BatchCase> cases{
      {"left click", {Down(Left, 140, 25), Up(Left, 140, 25)}, {{1, 140, 25}, {0, 140, 25}}},
      {"right click", {Down(Right, 300, 200), Up(Right, 300, 200)}, {{2, 300, 200}, {0, 300, 200}}},
      {"both buttons",
       {Down(Left, 10, 10), Down(Right, 10, 10), Up(Right, 10, 10), Up(Left, 10, 10)},
       {{1, 10, 10}, {3, 10, 10}, {1, 10, 10}, {0, 10, 10}}},
      {"double click",
       {Down(Left, 50, 60), Up(Left, 50, 60), Down(Left, 50, 60), Up(Left, 50, 60)},
       {{1, 50, 60}, {0, 50, 60}, {1, 50, 60}, {0, 50, 60}}},
      {"right drag",
       {Move(5, 5), Down(Right, 100, 100), Move(120, 110), Move(130, 150), Up(Right, 131, 152)},
       {{2, 100, 100}, {0, 131, 152}, {0, 131, 152}}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Input& input : c.batch) Push(input);
    for (size_t i = 0; i < c.seen.size(); ++i) EXPECT_EQ(Query(), c.seen[i]) << "query " << i + 1;
    Settle();
  }
}

TEST_F(SdlPointer, APressTakenInByAKeyCheckWaitsForAQuery) {
  Push(Down(Left, 200, 30));
  Push(Up(Left, 200, 30));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(Query(), (Seen{1, 200, 30}));
  EXPECT_EQ(Query(), (Seen{0, 200, 30}));
}

struct MappingCase {
  std::string name;
  int windowW;
  int windowH;
  int x;
  int y;
  Seen seen;
};

// The picture keeps its whole-number scale, centred; beside it the pointer is held at the
// picture's edge, as the driver holds it at the screen's.
TEST_F(SdlPointer, WindowPositionsMapOntoThePicture) {
  const std::vector<MappingCase> cases{
      {"scale 1", 640, 480, 639, 479, {0, 639, 479}},
      {"scale 2, centred", 1300, 1000, 10 + 2 * 100 + 1, 20 + 2 * 50 + 1, {0, 100, 50}},
      {"scale 2, top-left pixel", 1300, 1000, 10, 20, {0, 0, 0}},
      {"scale 2, bottom-right pixel", 1300, 1000, 10 + 1279, 20 + 959, {0, 639, 479}},
      {"scale 2, left of the picture", 1300, 1000, 3, 500, {0, 0, 240}},
      {"scale 2, below the picture", 1300, 1000, 650, 995, {0, 320, 479}},
      {"scale 3 in a wide window", 2500, 1500, 290 + 3 * 7 + 2, 30 + 3 * 9, {0, 7, 9}},
      {"smaller than the picture", 320, 240, 161, 121, {0, 322, 242}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Resize(c.windowW, c.windowH);
    Push(Move(c.x, c.y));
    EXPECT_EQ(Query(), c.seen);
  }
}

}  // namespace
