/*
 * Turns key names and letters into BIOS keystrokes. KeyByName tries a single character first, then
 * the fixed names, then the Alt, Ctrl and function key forms; a name that fits none gives nothing.
 */
#include "machine/keys.h"

#include <array>

#include "machine/ascii.h"

namespace {

std::optional<int> FunctionKeyNumber(std::string_view digits) {
  const auto n = WholeNumber(digits, 1, 10);
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

struct NamedKey {
  std::string_view name;
  Keystroke key;
};
// Matched exactly, in lower case. The blank needs its name here, because KeyByName refuses it as a
// single character.
constexpr std::array<NamedKey, 9> NamedKeys{{
    {"enter", {EnterChar, 0}},
    {"esc", {EscapeChar, 0}},
    {"tab", {TabChar, 0}},
    {"backspace", {BackspaceChar, 0}},
    {"space", {SpaceChar, 0}},
    {"up", {0, UpScan}},
    {"down", {0, DownScan}},
    {"left", {0, LeftScan}},
    {"right", {0, RightScan}},
}};

}  // namespace

std::optional<Keystroke> AltLetter(char letter) {
  const uint8_t scan = AltScan(letter);
  if (scan == 0) return std::nullopt;
  return Keystroke{0, scan};
}

std::optional<Keystroke> CtrlLetter(char letter) {
  const char lower = AsciiLower(letter);
  if (lower < 'a' || lower > 'z') return std::nullopt;
  // Places in the alphabet become control characters: c gives 'c' - 'a' + 1 = 3.
  return Keystroke{static_cast<uint8_t>(lower - 'a' + 1), 0};
}

std::optional<Keystroke> KeyByName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (IsVisibleAscii(c)) return Keystroke{c, 0};
    return std::nullopt;
  }
  for (const NamedKey& named : NamedKeys) {
    if (named.name == name) return named.key;
  }
  // The length tells Alt+F from the Alt function keys: "alt+f" falls through to the letter, while
  // "alt+f10" reads 10 and gives scan code 113.
  if (name.starts_with("alt+f") && name.size() > 5) {
    if (auto n = FunctionKeyNumber(name.substr(5))) return AltFunctionKey(*n);
  }
  if (name.starts_with("alt+") && name.size() == 5) {
    const char letter = name[4];
    if (letter >= 'a' && letter <= 'z') return AltLetter(letter);
  }
  if (name.starts_with("ctrl+") && name.size() == 6) {
    const char letter = name[5];
    if (letter >= 'a' && letter <= 'z') return CtrlLetter(letter);
  }
  if (name.starts_with("f") && name.size() > 1) {
    if (auto n = FunctionKeyNumber(name.substr(1))) return FunctionKey(*n);
  }
  return std::nullopt;
}
