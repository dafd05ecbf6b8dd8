// Where the picture goes: the window's scale against the display's usable bounds (the default
// is the largest that holds the picture and a window's frame, and a scale asked for is lowered
// to it), the picture's place in outputs of every shape, and the screen pixel under a place of
// a window, worked out by hand for each case.
#include "host/screen/placement.h"

#include <gtest/gtest.h>

#include <string>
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

struct PlaceCase {
  PixelSize output;
  PixelRect picture;
};

TEST(PlacePicture, WholeAtTheLargestWholeScaleThatFitsOrInProportionCentred) {
  const std::vector<PlaceCase> cases{
      {{640, 480}, {0, 0, 640, 480}},
      {{1280, 960}, {0, 0, 1280, 960}},
      // A 1080p display's fullscreen: scale 2, black on every side.
      {{1920, 1080}, {320, 60, 1280, 960}},
      {{1366, 768}, {363, 144, 640, 480}},
      // One pixel short of scale 2 each way; the odd pixel of the margin goes right and below.
      {{1919, 1439}, {319, 239, 1280, 960}},
      {{1279, 960}, {319, 240, 640, 480}},
      // Smaller than the picture: in proportion, as large as the output allows.
      {{320, 240}, {0, 0, 320, 240}},
      {{600, 200}, {167, 0, 266, 200}},
      {{100, 400}, {0, 162, 100, 75}},
      // An output of nothing (a minimised window) still gets a pixel.
      {{0, 0}, {0, 0, 1, 1}},
  };
  for (const PlaceCase& c : cases) {
    const PixelRect got = PlacePicture(c.output);
    EXPECT_EQ(std::vector<int>({got.x, got.y, got.w, got.h}),
              std::vector<int>({c.picture.x, c.picture.y, c.picture.w, c.picture.h}))
        << "output " << c.output.w << "x" << c.output.h;
  }
}

struct PointCase {
  std::string name;
  PixelSize window;
  PixelSize output;
  int windowX;
  int windowY;
  PicturePoint point;
};

TEST(PointOnPicture, TheScreenPixelUnderAPlaceOfTheWindow) {
  const std::vector<PointCase> cases{
      {"scale 1, the top left", {640, 480}, {640, 480}, 0, 0, {0, 0, true}},
      {"scale 1, the bottom right", {640, 480}, {640, 480}, 639, 479, {639, 479, true}},
      {"scale 1, just right of the picture", {640, 480}, {640, 480}, 640, 100, {640, 100, false}},
      {"scale 2", {1280, 960}, {1280, 960}, 3, 5, {1, 2, true}},
      {"scale 2, the bottom right", {1280, 960}, {1280, 960}, 1279, 959, {639, 479, true}},
      // Fullscreen on 1920x1080: the picture at (320, 60), 1280x960.
      {"fullscreen, the picture's corner", {1920, 1080}, {1920, 1080}, 320, 60, {0, 0, true}},
      {"fullscreen, one left of it", {1920, 1080}, {1920, 1080}, 319, 60, {-1, 0, false}},
      {"fullscreen, the last pixel", {1920, 1080}, {1920, 1080}, 1599, 1019, {639, 479, true}},
      {"fullscreen, beyond it", {1920, 1080}, {1920, 1080}, 1600, 1020, {640, 480, false}},
      {"fullscreen, the display's corner", {1920, 1080}, {1920, 1080}, 0, 0, {-160, -30, false}},
      // A display that scales windows: the window's units are two output pixels.
      {"a scaled display", {640, 480}, {1280, 960}, 100, 50, {100, 50, true}},
      {"a scaled display, the bottom right", {640, 480}, {1280, 960}, 639, 479, {639, 479, true}},
      // Smaller than the picture: each output pixel covers two of the screen's.
      {"half size", {320, 240}, {320, 240}, 160, 120, {320, 240, true}},
      {"half size, the bottom right", {320, 240}, {320, 240}, 319, 239, {638, 478, true}},
  };
  for (const PointCase& c : cases) {
    const PicturePoint got = PointOnPicture(c.windowX, c.windowY, c.window, c.output);
    EXPECT_EQ(got.x, c.point.x) << c.name;
    EXPECT_EQ(got.y, c.point.y) << c.name;
    EXPECT_EQ(got.over, c.point.over) << c.name;
  }
}

}  // namespace
