// Where the picture goes on a screen of the host's: the scale a window opens at on a display,
// the picture's place in an output of any size, and the picture's pixel under a place of a
// window.
//
// A window opens with the picture whole within the display's usable bounds and room left for
// the window's frame, so that no part of the screen (the menu bar, the path field, the status
// line) opens off the display. In an output of any size the picture is shown whole, at the
// largest whole-number scale that fits (in proportion where not even 1 fits), centred.
#pragma once

struct PixelSize {
  int w = 0;
  int h = 0;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// A screen pixel under a place of a window, and whether the place is over the picture at all
// (beside it, the pixel lies beyond the picture's edge).
struct PicturePoint {
  int x = 0;
  int y = 0;
  bool over = false;
};

// The largest whole number of times 640x480 that such bounds hold, and at least 1: the
// default scale when asked is 0, and a larger scale asked for is lowered to it.
int FitWindowScale(int asked, int usableW, int usableH);

// The picture's place, in output pixels, in an output of the size.
PixelRect PlacePicture(PixelSize output);

// The screen pixel under the place (windowX, windowY) of a window whose output holds the
// picture where PlacePicture puts it. The window's places are in its own units, which differ
// from its output's pixels on a display that scales windows.
PicturePoint PointOnPicture(int windowX, int windowY, PixelSize window, PixelSize output);
