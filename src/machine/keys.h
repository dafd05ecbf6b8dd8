// The BIOS keystrokes of the keys the program knows, shared by the window's key map and
// the script's key names so that both give the same keystroke for the same key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/ascii.h"
#include "machine/keyboard.h"

constexpr uint8_t EnterChar = 13;
constexpr uint8_t EscapeChar = 27;
constexpr uint8_t TabChar = 9;
constexpr uint8_t BackspaceChar = 8;
constexpr uint8_t SpaceChar = 32;

constexpr uint8_t UpScan = 72;
constexpr uint8_t DownScan = 80;
constexpr uint8_t LeftScan = 75;
constexpr uint8_t RightScan = 77;

// The rows of the keyboard give the Alt scan codes: Q to P from 16, A to L from 30, Z to
// M from 44. 0 for a character that is no letter.
constexpr uint8_t AltScan(char letter) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t firstScans[] = {16, 30, 44};
  const char lower = AsciiLower(letter);
  for (int row = 0; row < 3; ++row) {
    const size_t at = rows[row].find(lower);
    if (at != std::string_view::npos) return static_cast<uint8_t>(firstScans[row] + at);
  }
  return 0;
}

// F1 to F10 and Alt+F1 to Alt+F10, n from 1 to 10.
constexpr Keystroke FunctionKey(int n) {
  return {0, static_cast<uint8_t>(58 + n)};
}
constexpr Keystroke AltFunctionKey(int n) {
  return {0, static_cast<uint8_t>(103 + n)};
}
// Alt and a letter a to z, upper or lower case; nothing for other characters.
std::optional<Keystroke> AltLetter(char letter);
// Ctrl and a letter gives the characters 1 to 26.
std::optional<Keystroke> CtrlLetter(char letter);
// A script's key name (`enter`, `alt+f`, `f10`, a printable character...).
std::optional<Keystroke> KeyByName(std::string_view name);
