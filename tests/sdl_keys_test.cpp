// The window's key map gives the same BIOS keystrokes as the script's key names.
#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_keystroke.h"

namespace {

struct KeyCase {
  SDL_Keycode sym;
  uint16_t mod;
  std::string scriptName;  // the script key that gives the same keystroke, or "" for none
  bool dropsText;
};

TEST(SdlKeys, MapToTheScriptsKeystrokes) {
  const std::vector<KeyCase> cases{
      {SDLK_RETURN, KMOD_NONE, "enter", false},
      {SDLK_KP_ENTER, KMOD_NONE, "enter", false},
      {SDLK_ESCAPE, KMOD_NONE, "esc", false},
      {SDLK_TAB, KMOD_NONE, "tab", false},
      {SDLK_BACKSPACE, KMOD_NONE, "backspace", false},
      {SDLK_UP, KMOD_NONE, "up", false},
      {SDLK_DOWN, KMOD_NONE, "down", false},
      {SDLK_LEFT, KMOD_NONE, "left", false},
      {SDLK_RIGHT, KMOD_NONE, "right", false},
      // The keypad's arrows with NumLock off; with it on, its digits come as text.
      {SDLK_KP_8, KMOD_NONE, "up", false},
      {SDLK_KP_2, KMOD_NONE, "down", false},
      {SDLK_KP_4, KMOD_NONE, "left", false},
      {SDLK_KP_6, KMOD_NONE, "right", false},
      {SDLK_KP_8, KMOD_NUM, "", false},
      {SDLK_KP_2, KMOD_NUM, "", false},
      {SDLK_KP_4, KMOD_NUM, "", false},
      {SDLK_KP_6, KMOD_NUM, "", false},
      // The keypad's other keys are none of the program's.
      {SDLK_KP_7, KMOD_NONE, "", false},
      {SDLK_KP_5, KMOD_NONE, "", false},
      {SDLK_KP_9, KMOD_NONE, "", false},
      {SDLK_KP_0, KMOD_NONE, "", false},
      {SDLK_F1, KMOD_NONE, "f1", false},
      {SDLK_F10, KMOD_NONE, "f10", false},
      {SDLK_F1, KMOD_LALT, "alt+f1", true},
      {SDLK_F9, KMOD_RALT, "alt+f9", true},
      {SDLK_q, KMOD_LALT, "alt+q", true},
      {SDLK_f, KMOD_LALT | KMOD_LSHIFT, "alt+f", true},
      {SDLK_m, KMOD_LALT, "alt+m", true},
      {SDLK_a, KMOD_LCTRL, "ctrl+a", true},
      {SDLK_z, KMOD_RCTRL, "ctrl+z", true},
      // Letters alone, and AltGr characters, come as text events.
      {SDLK_a, KMOD_NONE, "", false},
      {SDLK_q, KMOD_MODE, "", false},
      {SDLK_q, KMOD_MODE | KMOD_RALT, "", false},
      {SDLK_F11, KMOD_NONE, "", false},
      {SDLK_1, KMOD_LALT, "", true},
  };
  for (const KeyCase& c : cases) {
    const SdlKeyPress press = MapSdlKey(c.sym, c.mod);
    const std::string what = std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod);
    EXPECT_EQ(press.dropsText, c.dropsText) << what;
    ExpectScriptKeystroke(press.keystroke, c.scriptName, what);
  }
}

// Alt+Enter belongs to the window: it toggles fullscreen and is no Enter for the program.
TEST(SdlKeys, AltEnterTogglesFullscreenAndGivesNoKeystroke) {
  for (const SDL_Keycode sym : {SDLK_RETURN, SDLK_KP_ENTER}) {
    for (const uint16_t alt : {KMOD_LALT, KMOD_RALT}) {
      const SdlKeyPress press = MapSdlKey(sym, alt);
      EXPECT_TRUE(press.togglesFullscreen) << SDL_GetKeyName(sym) << " mod " << alt;
      EXPECT_FALSE(press.keystroke.has_value()) << SDL_GetKeyName(sym) << " mod " << alt;
    }
    EXPECT_FALSE(MapSdlKey(sym, KMOD_NONE).togglesFullscreen);
    EXPECT_FALSE(MapSdlKey(sym, KMOD_LCTRL).togglesFullscreen);
  }
  EXPECT_FALSE(MapSdlKey(SDLK_f, KMOD_LALT).togglesFullscreen);
}

// Shift+Insert and Ctrl+Insert belong to the window too: they paste and copy. Insert gives
// the program nothing.
TEST(SdlKeys, ShiftInsertPastesCtrlInsertCopiesAndInsertGivesNothing) {
  struct InsertCase {
    uint16_t mod;
    bool pastes;
    bool copies;
  };
  for (const InsertCase c :
       {InsertCase{KMOD_LSHIFT, true, false}, InsertCase{KMOD_RSHIFT, true, false},
        InsertCase{KMOD_LCTRL, false, true}, InsertCase{KMOD_RCTRL, false, true},
        InsertCase{KMOD_NONE, false, false}, InsertCase{KMOD_LSHIFT | KMOD_LALT, false, false},
        InsertCase{KMOD_LCTRL | KMOD_LSHIFT, false, false},
        InsertCase{KMOD_LCTRL | KMOD_LALT, false, false}}) {
    const SdlKeyPress press = MapSdlKey(SDLK_INSERT, c.mod);
    EXPECT_EQ(press.pastes, c.pastes) << "Insert mod " << c.mod;
    EXPECT_EQ(press.copies, c.copies) << "Insert mod " << c.mod;
    EXPECT_FALSE(press.keystroke.has_value()) << "Insert mod " << c.mod;
  }
  EXPECT_FALSE(MapSdlKey(SDLK_v, KMOD_LSHIFT).pastes);
  EXPECT_FALSE(MapSdlKey(SDLK_c, KMOD_LCTRL).copies);
}

}  // namespace
