// The window's scale against the display's usable bounds: the default is the largest that
// holds the picture and a window's frame, and a scale asked for is lowered to it.
#include "host/screen/placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ScaleCase {
  int asked;  // 0: the default
  int usableW;
  int usableH;
  int scale;
};

TEST(WindowScale, TheLargestThatFitsTheUsableBoundsAndAtLeastOne) {
  const std::vector<ScaleCase> cases{
      // The default.
      {0, 1920, 1080, 2},
      {0, 1280, 1024, 1},
      {0, 3840, 2160, 4},
      {0, 800, 600, 1},
      {0, 640, 480, 1},
      // The room for the frame: 2 x 640 + 40 wide and 2 x 480 + 80 high hold scale 2.
      {0, 1320, 1040, 2},
      {0, 1319, 1040, 1},
      {0, 1320, 1039, 1},
      // A scale that fits is kept; a larger one is lowered to the largest that fits.
      {1, 1920, 1080, 1},
      {2, 1920, 1080, 2},
      {3, 1920, 1080, 2},
      {3, 1280, 1024, 1},
      {3, 1024, 768, 1},
      {16, 3840, 2160, 4},
      {3, 1920, 1200, 2},
      {3, 2000, 1520, 3},
      // Bounds too small even for scale 1: the window opens at 1 all the same.
      {2, 320, 200, 1},
      {0, 0, 0, 1},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(FitWindowScale(c.asked, c.usableW, c.usableH), c.scale)
        << "--scale " << c.asked << " on " << c.usableW << "x" << c.usableH;
  }
}

}  // namespace
