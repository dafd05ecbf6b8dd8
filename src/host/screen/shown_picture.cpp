/*
 * Turns the framebuffer's colour indices into the backend's pixels, lays the arrow over them and
 * notes what the frame was made from. Stale compares those notes with the present state, so a
 * caller asks it first and passes Compose the same pointer flag.
 */
#include "host/screen/shown_picture.h"

#include <algorithm>
#include <string_view>

#include "machine/graphics.h"
#include "machine/mouse.h"

namespace {

// The pointer arrow: 'X' black outline, '.' white inside; the hot spot is the top-left.
constexpr std::array<std::string_view, 16> ArrowShape{{
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "      XX",
}};

}  // namespace

bool ShownPicture::Stale(bool pointer) const {
  // The pointer's place counts only while it is drawn, so moving a hidden one calls for no frame.
  return !shownAny_ || FramebufferGeneration() != generation_ || pointer != pointer_ ||
         (pointer && (PointerX() != x_ || PointerY() != y_));
}

void ShownPicture::Compose(std::span<uint32_t> out, const PixelColours& colours, bool pointer) {
  const uint8_t* pixels = FramebufferPixels();
  const size_t count = std::min(out.size(), size_t{ScreenWidth} * ScreenHeight);
  for (size_t i = 0; i < count; ++i) out[i] = colours[pixels[i] & 15];
  const int x = PointerX();
  const int y = PointerY();
  if (pointer) {
    for (size_t row = 0; row < ArrowShape.size(); ++row) {
      for (size_t col = 0; col < ArrowShape[row].size(); ++col) {
        const char c = ArrowShape[row][col];
        const int px = x + static_cast<int>(col);
        const int py = y + static_cast<int>(row);
        // With x at ScreenWidth - 3 only columns 0 to 2 are drawn; without this test the rest
        // would wrap onto the next row's left edge.
        if (c == ' ' || px >= ScreenWidth || py >= ScreenHeight) continue;
        const size_t at = static_cast<size_t>(py) * ScreenWidth + px;
        if (at < count) out[at] = colours[c == 'X' ? 0 : 15];
      }
    }
  }
  shownAny_ = true;
  generation_ = FramebufferGeneration();
  pointer_ = pointer;
  x_ = x;
  y_ = y;
}
