// The page's key map: a browser's key presses as BIOS keystrokes, through the same key
// table as the window's and the script's, so that the page gives the same keystroke for the
// same key. A press is named as the page's keydown event names it: its key (the character
// or the key's name, by the keyboard layout) and its code (the key's place on the keyboard).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"

// The modifiers of a press, as bits.
enum WebModifier : uint8_t {
  WebAlt = 1,
  WebCtrl = 2,
  WebShift = 4,
  WebMeta = 8,
  WebAltGraph = 16,  // AltGr: no Alt, its characters are characters
};

struct WebKeyPress {
  std::optional<Keystroke> keystroke;
  // Alt+Enter is the page's own key, as it is the window's: it toggles fullscreen.
  bool togglesFullscreen = false;
  // A press that is neither is the browser's to act on.
  bool Taken() const { return keystroke.has_value() || togglesFullscreen; }
};

WebKeyPress MapWebKey(std::string_view key, std::string_view code, uint8_t modifiers);
