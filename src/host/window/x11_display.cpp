/*
 * Talks through Xlib to the X server behind an SDL window. The two error handlers raise one shared
 * flag, print their line and end the program; they act only once EndOnDisplayFaults has installed
 * them. The functions that take a window get its connection from X11Info and settle for a neutral
 * result when there is none.
 */
#include "host/window/x11_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <cstdio>
#include <optional>

#include "machine/program_end.h"

namespace {

bool Lost = false;

// The flag goes up before EndProgram, so that DisplayLost already answers true while the program
// ends.
int EndOnLostDisplay(Display* display) {
  Lost = true;
  std::fprintf(stderr, "quillmark: the display %s went away\n", DisplayString(display));
  EndProgram(1);
}

// A refused request means the window is gone or unusable all the same.
int EndOnRefusedRequest(Display* display, XErrorEvent* error) {
  Lost = true;
  if (error->error_code == BadWindow) {
    std::fprintf(stderr, "quillmark: the window on the display %s was destroyed from outside\n",
                 DisplayString(display));
  } else {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "quillmark: the display %s refused a request: %s\n",
                 DisplayString(display), text);
  }
  EndProgram(1);
}

std::optional<SDL_SysWMinfo> X11Info(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version to learn which layout of the struct the caller was built with, so it
  // must be filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return info;
}

}  // namespace

void EndOnDisplayFaults() {
  XSetIOErrorHandler(&EndOnLostDisplay);
  XSetErrorHandler(&EndOnRefusedRequest);
}

bool DisplayLost() {
  return Lost;
}

bool HasWindowManager(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = X11Info(window);
  if (!info) return true;
  Display* display = info->info.x11.display;
  // True asks only for an atom that already exists: if no client ever named it, no property can
  // carry it.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  // Success is also the status for a property that is absent, so the count has to be tested too.
  const bool found = status == Success && data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

void OfferIcons(SDL_Window* window, std::span<const IconImage> icons) {
  const std::optional<SDL_SysWMinfo> info = X11Info(window);
  if (!info) return;
  // Each size, then its pixels; Xlib takes 32-bit items of a property in longs.
  std::vector<unsigned long> property;
  // A 16-pixel icon takes 2 + 256 = 258 items; with 32 and 48 pixels after it the property holds
  // 258 + 1026 + 2306 = 3590.
  for (const IconImage& icon : icons) {
    property.push_back(static_cast<unsigned long>(icon.side));
    property.push_back(static_cast<unsigned long>(icon.side));
    property.insert(property.end(), icon.pixels.begin(), icon.pixels.end());
  }
  Display* display = info->info.x11.display;
  XChangeProperty(display, info->info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(property.data()),
                  static_cast<int>(property.size()));
}

// The string belongs to the display connection: the caller must not free it, nor use it once the
// connection is closed.
const char* X11DisplayName(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = X11Info(window);
  return info ? DisplayString(info->info.x11.display) : nullptr;
}
