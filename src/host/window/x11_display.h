// What the window asks of its X server itself, where SDL has no call for it: an end of the
// program that names the display when the connection fails, whether a window manager runs,
// the icon offered at every size, and the display's name for the clipboard's read
// (x11_selection.h). On another of SDL's video drivers the window does without them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

// From now on a failed X connection, or a request the server refuses (a window destroyed
// from outside), ends the program with exit code 1 after one line on standard error naming
// the display, where Xlib's own handlers would print a report of several lines.
void EndOnDisplayFaults();
// True once the display has failed: nothing may talk to it after that.
bool DisplayLost();

// Whether a window manager runs on the window's display; true off X11.
bool HasWindowManager(SDL_Window* window);

// The icon at one size: side x side pixels, each 0xAARRGGBB.
struct IconImage {
  int side = 0;
  std::vector<uint32_t> pixels;
};
// Offers the window manager every size, so that none is scaled from another (SDL gives a
// window one icon); nothing off X11.
void OfferIcons(SDL_Window* window, std::span<const IconImage> icons);

// The name of the window's X display; nullptr off X11.
const char* X11DisplayName(SDL_Window* window);
