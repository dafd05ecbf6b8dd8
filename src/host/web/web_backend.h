// The page's backend: the program in a browser page, built by emscripten.
//
// The framebuffer is shown in the page's canvas through the palette, with the program's own
// pointer drawn over it while the page's pointer is over the picture. The page hands over
// its key presses (through the window's key map, into the keyboard's queue) and its pointer
// states (in screen pixels, every change of buttons seen by a query, as in the window; a
// finger's too, which the page turns into the mouse's states: a tap a left click, a long press
// the right button). A file dropped onto the picture types its DOS path, as a drop onto the
// window does, and the page's text field (the system keyboard of a touch screen) types as the
// window's text events do. The speaker sounds through the page's Web Audio once the user has
// touched the page.
//
// The program's loops run unchanged, as in the window (host/screen/screen_backend.h): a key
// read on an empty buffer, a delay, and a poll that finds nothing new once the program has
// gone on polling with no pause of its own yield to the browser, which is when input reaches
// the page (the frame is presented first, if it changed). Input wakes them at once, a delay's
// end and a poll's short wait as well, so an idle page costs next to nothing, a key reaches
// the picture within a frame, and every time the program keeps runs on its own. Program time
// is the page's clock.
#pragma once

#include <memory>

#include "host/host_options.h"
#include "machine/backend.h"

std::unique_ptr<Backend> MakeWebBackend(const WindowOptions& options);
