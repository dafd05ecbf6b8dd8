// The page's backend: the program in a browser page, built by emscripten.
//
// The framebuffer is shown in the page's canvas through the palette, with the program's own
// pointer drawn over it while the page's pointer is over the picture. The page hands over
// its key presses (through the window's key map, into the keyboard's queue) and its pointer
// states (in screen pixels, every change of buttons seen by a query, as in the window).
// A file dropped onto the picture types its DOS path, as a drop onto the window does. The
// speaker sounds through the page's Web Audio once the user has touched the page.
//
// The program's loops run unchanged: a poll that finds nothing new right after another
// poll, a key read on an empty buffer and a delay yield to the browser (they present the
// frame first, if it changed), and input wakes them at once, so an idle page costs next to
// nothing and a key reaches the picture within a frame. Program time is the page's clock.
#pragma once

#include <memory>

#include "host/host_options.h"
#include "machine/backend.h"

std::unique_ptr<Backend> MakeWebBackend(const WindowOptions& options);
