// The window backend: the framebuffer in a real window through SDL2, scaled by a whole
// number and kept in proportion, the keyboard and mouse mapped to BIOS keystrokes and the
// mouse driver's words, and the speaker as a square wave (silent without an audio device).
//
// A poll that finds nothing new right after another poll waits briefly for input, so a
// loop that polls with no pause does not burn a core; a frame is presented only when the
// picture or the pointer changed.
#pragma once

#include <memory>

#include "platform/backend.h"

struct SdlWindowOptions {
  int scale = 0;  // 0: the largest whole number that fits the display
  bool fullscreen = false;
};

std::unique_ptr<Backend> MakeSdlBackend(SdlWindowOptions options);
