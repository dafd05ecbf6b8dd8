/*
 * Fits the 640x480 picture into a display or an output by whole-number scaling, and maps window
 * places back to picture pixels through the rectangle PlacePicture gives.
 */
#include "host/screen/placement.h"

#include <algorithm>

#include "machine/graphics.h"

namespace {

// Room for a window manager's frame and title bar around the picture.
constexpr int FrameRoomW = 40;
constexpr int FrameRoomH = 80;

// Rounds down for a positive b: plain division would turn -1 / 2 into 0, a pixel on the picture,
// for a place just outside it.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

int FitWindowScale(int asked, int usableW, int usableH) {
  const int fits = std::max(
      1, std::min((usableW - FrameRoomW) / ScreenWidth, (usableH - FrameRoomH) / ScreenHeight));
  return asked > 0 ? std::min(asked, fits) : fits;
}

PixelRect PlacePicture(PixelSize output) {
  const int scale = std::min(output.w / ScreenWidth, output.h / ScreenHeight);
  int w = ScreenWidth * scale;
  int h = ScreenHeight * scale;
  if (scale == 0) {
    // Each side is held to the output and to the other side's proportion: 320x480 gives w =
    // min(320, 640) = 320 and h = min(480, 240) = 240.
    w = std::max(1, std::min(output.w, output.h * ScreenWidth / ScreenHeight));
    h = std::max(1, std::min(output.h, output.w * ScreenHeight / ScreenWidth));
  }
  return PixelRect{(output.w - w) / 2, (output.h - h) / 2, w, h};
}

PicturePoint PointOnPicture(int windowX, int windowY, PixelSize window, PixelSize output) {
  const PixelRect picture = PlacePicture(output);
  const int outputX = windowX * output.w / std::max(1, window.w);
  const int outputY = windowY * output.h / std::max(1, window.h);
  const bool over = outputX >= picture.x && outputX < picture.x + picture.w &&
                    outputY >= picture.y && outputY < picture.y + picture.h;
  return PicturePoint{FloorDiv((outputX - picture.x) * ScreenWidth, picture.w),
                      FloorDiv((outputY - picture.y) * ScreenHeight, picture.h), over};
}
