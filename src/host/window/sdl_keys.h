// The window's key map: SDL key presses as BIOS keystrokes, through the same key table
// as the script's key names. Printable characters come from SDL's text events instead.
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/keyboard.h"

struct SdlKeyPress {
  std::optional<Keystroke> keystroke;
  // SDL follows an Alt or Ctrl key with a text event of its letter, which is to be dropped.
  bool dropsText = false;
  // Alt+Enter is the window's own key, no keystroke: it toggles fullscreen.
  bool togglesFullscreen = false;
  // So is Shift+Insert: it types the clipboard's text. Insert alone is no key of the program.
  bool pastes = false;
  // And Ctrl+Insert, Shift+Insert's pair: it copies the screen's words to the clipboard.
  bool copies = false;
};

// AltGr (the mode modifier) is no Alt: its characters arrive as text.
SdlKeyPress MapSdlKey(SDL_Keycode sym, uint16_t mod);
