/*
 * Looks at an X display from the outside, as a client with its own connection: it finds a shown
 * window by title, reads its pixels as 8-bit colours and moves the pointer over it. The window id
 * that the search returns is what the other calls take. Failed requests come back as 0 or an empty
 * optional, because the error handler set on construction keeps Xlib from ending the process.
 */
#include "x_view.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace {

Display* Connection(void* display) {
  return static_cast<Display*>(display);
}

// A window can go away between two requests (the program ends, or makes and drops one while
// it starts): the request fails, and the test goes on.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // The shifted mask is the channel's largest value, so any width scales to 0-255: with mask
  // 0xF800, shift is 11 and a full 31 gives 31 * 255 / 31 = 255.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

XView::XView(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // The handler is process-wide, so it covers other Xlib connections here too.
  XSetErrorHandler(&IgnoreError);
}

XView::~XView() {
  if (display_ != nullptr) XCloseDisplay(Connection(display_));
}

unsigned long XView::FindWindow(const std::string& name) const {
  Display* x = Connection(display_);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  // Lists only the root's direct children, not windows nested deeper.
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    char* title = nullptr;
    if (XGetWindowAttributes(x, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && XFetchName(x, children[i], &title) != 0) {
      if (title != nullptr && name == title) found = children[i];
    }
    if (title != nullptr) XFree(title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<std::vector<Rgb>> XView::Grab(unsigned long window, int x1, int y1, int x2,
                                            int y2) const {
  // Both corners are included: x1 = 10 and x2 = 12 give 3 columns.
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  XImage* image = XGetImage(Connection(display_), window, x1, y1, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  std::vector<Rgb> colours;
  colours.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      colours.push_back(Rgb{Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                            Channel(pixel, image->blue_mask)});
    }
  }
  XDestroyImage(image);
  return colours;
}

void XView::MovePointer(unsigned long window, int x, int y) const {
  XWarpPointer(Connection(display_), 0, window, 0, 0, 0, 0, x, y);
  // Sends the buffered warp now, without waiting for the server to handle it.
  XFlush(Connection(display_));
}
