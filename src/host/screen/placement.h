// The window's scale on a display: the picture whole within the display's usable bounds,
// with room left for the window's frame, so that no part of the screen (the menu bar, the
// path field, the status line) opens off the display.
#pragma once

// The largest whole number of times 640x480 that such bounds hold, and at least 1: the
// default scale when asked is 0, and a larger scale asked for is lowered to it.
int FitWindowScale(int asked, int usableW, int usableH);
