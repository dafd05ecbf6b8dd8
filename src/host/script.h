// The headless input script: one command a line, parsed whole before the program starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

struct ScriptCommand {
  enum class Kind { Key, Mouse, Buttons, Wait, Shot };
  Kind kind = Kind::Key;
  Keystroke key;         // Key
  int x = 0;             // Mouse
  int y = 0;             // Mouse
  uint16_t buttons = 0;  // Buttons
  uint32_t waitMs = 0;   // Wait
  std::string name;      // Shot
  int line = 0;          // where it stands in the script
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." for the first bad line, empty when all is well
};

ScriptParse ParseScript(std::string_view text);
