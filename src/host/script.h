// The headless input script: one command a line, parsed whole before the program starts. A
// type line is one command that keeps its bytes where the script's text has them; the
// backend hands them out as keystrokes while the buffer takes them, so a long line costs its
// own bytes and no list of keystrokes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

struct ScriptCommand {
  enum class Kind { Key, Type, Mouse, Buttons, Wait, Shot, Text };
  Kind kind = Kind::Key;
  Keystroke key;           // Key
  std::string_view typed;  // Type: every byte after the blank behind the verb, in the text
  int x = 0;               // Mouse
  int y = 0;               // Mouse
  uint16_t buttons = 0;    // Buttons
  uint32_t waitMs = 0;     // Wait
  std::string name;        // Shot, Text: the file's name without its .png or .txt
  int line = 0;            // where it stands in the script
};

// The commands of a script and the text their typed bytes stand in, which moves with them.
struct Script {
  std::unique_ptr<const std::string> text;
  std::vector<ScriptCommand> commands;
};

struct ScriptParse {
  Script script;      // no commands when the script is refused
  std::string error;  // "line N: ..." for the first bad line, empty when all is well
};

ScriptParse ParseScript(std::string text);
