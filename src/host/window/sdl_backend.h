// The window backend: the framebuffer in a real window through SDL2, the keyboard and mouse
// mapped to BIOS keystrokes and the mouse driver's words, and the speaker as a square wave.
//
// The window opens at the scale asked for, or by default the largest that the display's
// usable bounds hold (host/screen/placement.h); a scale they cannot hold is lowered to that,
// with one line on standard error saying so.
//
// The picture is shown whole, scaled by the largest whole number that fits the window (kept
// in proportion where not even 1 fits) and centred on black, copied onto the window's own
// surface with no GL; pointer positions are mapped back onto it. Alt+Enter toggles
// fullscreen, also on an X server without a window manager. The pointer is drawn only while
// the host's pointer is over the picture. The window's icon is the program's
// (host/screen/app_icon.h) at 16, 32 and 48 pixels.
//
// Keystrokes wait in the keyboard's queue for room in the BIOS buffer, so that none typed
// faster than the program reads is lost or reordered. Shift+Insert types the clipboard's
// text (on X11 read by the window itself, however large: x11_selection.h), a dropped file its
// DOS path and a dropped text its first line, through the same queue (see typed_input.h);
// only the first file or text of a drop types, and a file that types nothing beeps.
//
// The program's checks, key waits and delays run as in the page (host/screen/screen_backend.h):
// every button transition reaches the mouse driver in order, each one seen by at least one
// pointer query before the next applies, however fast the click; a poll that finds nothing
// new waits for input (it returns as soon as some arrives) once the program has gone on
// polling with no pause of its own, so a loop that polls with no pause does not burn a core
// and a loop the program times keeps its time; a frame is presented only when the picture or
// the pointer changed. A stop signal is seen within 100 ms while the window waits.
//
// The speaker sounds through window_speaker.h, silent with --mute. A display that goes away,
// or a window destroyed from outside, ends the program with exit code 1 and one line on
// standard error naming the display; the stop signals and closing the window end it with 0.
#pragma once

#include <memory>

#include "host/host_options.h"
#include "machine/backend.h"

std::unique_ptr<Backend> MakeSdlBackend(const WindowOptions& options);
