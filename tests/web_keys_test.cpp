// The page's key map gives the same BIOS keystrokes as the script's key names, as the
// window's does, for each key press as a browser's keydown event names it.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_keystroke.h"

namespace {

struct KeyCase {
  std::string key;   // the event's key
  std::string code;  // the event's code
  uint8_t modifiers;
  std::string scriptName;  // the script key that gives the same keystroke, or "" for none
};

TEST(WebKeys, MapToTheScriptsKeystrokes) {
  const std::vector<KeyCase> cases{
      {"Enter", "Enter", 0, "enter"},
      {"Enter", "NumpadEnter", 0, "enter"},
      {"Enter", "Enter", WebCtrl, "enter"},
      {"Escape", "Escape", 0, "esc"},
      {"Tab", "Tab", 0, "tab"},
      {"Tab", "Tab", WebShift, "tab"},
      {"Backspace", "Backspace", 0, "backspace"},
      {" ", "Space", 0, "space"},
      {"ArrowUp", "ArrowUp", 0, "up"},
      {"ArrowDown", "ArrowDown", 0, "down"},
      {"ArrowLeft", "ArrowLeft", 0, "left"},
      {"ArrowRight", "ArrowRight", WebAlt, "right"},
      {"F1", "F1", 0, "f1"},
      {"F2", "F2", 0, "f2"},
      {"F3", "F3", 0, "f3"},
      {"F10", "F10", 0, "f10"},
      {"F1", "F1", WebAlt, "alt+f1"},
      {"F9", "F9", WebAlt | WebShift, "alt+f9"},
      {"a", "KeyA", WebAlt, "alt+a"},
      {"d", "KeyD", WebAlt, "alt+d"},
      {"e", "KeyE", WebAlt, "alt+e"},
      {"f", "KeyF", WebAlt, "alt+f"},
      {"F", "KeyF", WebAlt | WebShift, "alt+f"},
      {"l", "KeyL", WebAlt, "alt+l"},
      {"p", "KeyP", WebAlt, "alt+p"},
      {"q", "KeyQ", WebAlt, "alt+q"},
      {"r", "KeyR", WebAlt, "alt+r"},
      // Where Alt changes the character, the key's place names the letter.
      {"\xC6\x92", "KeyF", WebAlt, "alt+f"},
      {"a", "KeyA", WebCtrl, "ctrl+a"},
      {"Z", "KeyZ", WebCtrl | WebShift, "ctrl+z"},
      {"a", "KeyA", 0, "a"},
      {"A", "KeyA", WebShift, "A"},
      {"/", "Slash", 0, "/"},
      {"~", "Backquote", WebShift, "~"},
      {"1", "Numpad1", 0, "1"},
      // AltGr's characters are characters, even where it reports Ctrl and Alt too.
      {"@", "KeyQ", WebAltGraph, "@"},
      {"@", "KeyQ", WebAltGraph | WebCtrl | WebAlt, "@"},
      // The browser's own, and keys that have no keystroke.
      {"1", "Digit1", WebAlt, ""},
      {"a", "KeyA", WebMeta, ""},
      {"F11", "F11", 0, ""},
      {"F12", "F12", 0, ""},
      {"Dead", "Quote", 0, ""},
      {"Shift", "ShiftLeft", WebShift, ""},
      {"\xC3\xA9", "Digit2", 0, ""},
      {"Insert", "Insert", 0, ""},
  };
  for (const KeyCase& c : cases) {
    const WebKeyPress press = MapWebKey(c.key, c.code, c.modifiers);
    const std::string what = c.key + " (" + c.code + ") modifiers " + std::to_string(c.modifiers);
    EXPECT_FALSE(press.togglesFullscreen) << what;
    ExpectScriptKeystroke(press.keystroke, c.scriptName, what);
  }
}

// Alt+Enter belongs to the page, as to the window: fullscreen, and no Enter for the program.
TEST(WebKeys, AltEnterTogglesFullscreenAndGivesNoKeystroke) {
  for (const char* code : {"Enter", "NumpadEnter"}) {
    const WebKeyPress press = MapWebKey("Enter", code, WebAlt);
    EXPECT_TRUE(press.togglesFullscreen) << code;
    EXPECT_FALSE(press.keystroke.has_value()) << code;
    EXPECT_TRUE(press.Taken()) << code;
  }
  EXPECT_FALSE(MapWebKey("Enter", "Enter", 0).togglesFullscreen);
  EXPECT_FALSE(MapWebKey("Enter", "Enter", WebCtrl).togglesFullscreen);
  EXPECT_FALSE(MapWebKey("f", "KeyF", WebAlt).togglesFullscreen);
}

}  // namespace
