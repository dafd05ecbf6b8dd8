#include "host/screen/placement.h"

#include <algorithm>

#include "machine/graphics.h"

namespace {

// Room for a window manager's frame and title bar around the picture.
constexpr int FrameRoomW = 40;
constexpr int FrameRoomH = 80;

}  // namespace

int FitWindowScale(int asked, int usableW, int usableH) {
  const int fits = std::max(
      1, std::min((usableW - FrameRoomW) / ScreenWidth, (usableH - FrameRoomH) / ScreenHeight));
  return asked > 0 ? std::min(asked, fits) : fits;
}
