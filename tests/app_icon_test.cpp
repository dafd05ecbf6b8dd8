// The program's icon at every size it is installed at: a tile with transparent, smoothed
// corners, holding the title's letters in the splash's light blue over their black copy.
#include "host/screen/app_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

uint32_t Alpha(uint32_t argb) {
  return argb >> 24;
}

TEST(AppIcon, IsATileWithTransparentCornersAndBlueLetters) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(std::to_string(size) + " pixels");
    const std::vector<uint32_t> icon = DrawAppIcon(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size) * size);
    const auto at = [&](int x, int y) { return icon[static_cast<size_t>(y) * size + x]; };
    for (const int x : {0, size - 1}) {
      for (const int y : {0, size - 1}) EXPECT_EQ(Alpha(at(x, y)), 0u) << x << ", " << y;
    }
    EXPECT_EQ(Alpha(at(size / 2, size / 2)), 255u);
    size_t partial = 0;
    size_t blue = 0;
    size_t black = 0;
    for (const uint32_t pixel : icon) {
      partial += Alpha(pixel) > 0 && Alpha(pixel) < 255;
      blue += pixel == 0xFF5555FFu;
      black += pixel == 0xFF000000u;
    }
    EXPECT_GT(partial, 0u) << "smoothed edges";
    // The letters cover a good part of the tile.
    EXPECT_GT(blue, icon.size() / 40) << "light blue letters";
    EXPECT_GT(black, icon.size() / 40) << "their black copy and the outline";
  }
}

}  // namespace
