/*
 * Turns one SDL key press and its modifier state into an SdlKeyPress. The modifiers are settled
 * first, then a single branch is chosen by key, with the two tables as the last resort. Nothing is
 * kept between calls.
 */
#include "host/window/sdl_keys.h"

#include <array>

#include "machine/keys.h"

namespace {

struct PlainKey {
  SDL_Keycode sym;
  Keystroke keystroke;
};

constexpr std::array<PlainKey, 9> PlainKeys{{
    {SDLK_RETURN, {EnterChar, 0}},
    {SDLK_KP_ENTER, {EnterChar, 0}},
    {SDLK_ESCAPE, {EscapeChar, 0}},
    {SDLK_TAB, {TabChar, 0}},
    {SDLK_BACKSPACE, {BackspaceChar, 0}},
    {SDLK_UP, {0, UpScan}},
    {SDLK_DOWN, {0, DownScan}},
    {SDLK_LEFT, {0, LeftScan}},
    {SDLK_RIGHT, {0, RightScan}},
}};

// With NumLock off the keypad's 8, 2, 4 and 6 are arrows and give the grey arrows'
// keystrokes, as a PC's BIOS does; with it on they are digits, which come as text.
constexpr std::array<PlainKey, 4> KeypadArrows{{
    {SDLK_KP_8, {0, UpScan}},
    {SDLK_KP_2, {0, DownScan}},
    {SDLK_KP_4, {0, LeftScan}},
    {SDLK_KP_6, {0, RightScan}},
}};

}  // namespace

SdlKeyPress MapSdlKey(SDL_Keycode sym, uint16_t mod) {
  const bool altGr = (mod & KMOD_MODE) != 0;
  const bool alt = (mod & KMOD_ALT) != 0 && !altGr;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && !altGr;
  SdlKeyPress press;
  // Set before the key is looked at, so that Alt+5, which gives no keystroke, still has its text
  // dropped.
  press.dropsText = alt || ctrl;
  // Tested ahead of the tables, where Enter would otherwise give its keystroke as well.
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    press.togglesFullscreen = true;
  } else if (sym == SDLK_INSERT) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    press.pastes = shift && !alt && !ctrl;
    press.copies = ctrl && !shift && !alt;
  } else if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    // The keycodes F1 to F10 are consecutive: F3 gives 2 + 1 = 3.
    const int n = static_cast<int>(sym - SDLK_F1) + 1;
    press.keystroke = alt ? AltFunctionKey(n) : FunctionKey(n);
  } else if (sym >= SDLK_a && sym <= SDLK_z && (alt || ctrl)) {
    // SDL's letter keycodes are lowercase ASCII even with Shift held. With both Alt and Ctrl, Alt
    // wins.
    const char letter = static_cast<char>(sym);
    press.keystroke = alt ? AltLetter(letter) : CtrlLetter(letter);
  } else {
    for (const PlainKey& key : PlainKeys) {
      if (key.sym == sym) press.keystroke = key.keystroke;
    }
    if ((mod & KMOD_NUM) == 0) {
      for (const PlainKey& key : KeypadArrows) {
        if (key.sym == sym) press.keystroke = key.keystroke;
      }
    }
  }
  return press;
}
