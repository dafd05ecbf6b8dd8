#include "host/web/web_keys.h"

#include <array>

#include "machine/ascii.h"
#include "machine/keys.h"

namespace {

struct NamedKey {
  std::string_view key;
  Keystroke keystroke;
};

constexpr std::array<NamedKey, 8> NamedKeys{{
    {"Enter", {EnterChar, 0}},
    {"Escape", {EscapeChar, 0}},
    {"Tab", {TabChar, 0}},
    {"Backspace", {BackspaceChar, 0}},
    {"ArrowUp", {0, UpScan}},
    {"ArrowDown", {0, DownScan}},
    {"ArrowLeft", {0, LeftScan}},
    {"ArrowRight", {0, RightScan}},
}};

// F1 to F10, from the key's name: 0 for any other key.
int FunctionNumber(std::string_view key) {
  if (key.size() < 2 || key[0] != 'F') return 0;
  const auto n = WholeNumber(key.substr(1), 1, 10);
  return n ? static_cast<int>(*n) : 0;
}

// The letter a press names: its character where the layout gives a letter, otherwise its
// place ("KeyF"), since Alt changes the character on some systems. 0 for no letter.
char Letter(std::string_view key, std::string_view code) {
  if (key.size() == 1 && AsciiLower(key[0]) >= 'a' && AsciiLower(key[0]) <= 'z') return key[0];
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return code[3];
  }
  return 0;
}

}  // namespace

WebKeyPress MapWebKey(std::string_view key, std::string_view code, uint8_t modifiers) {
  const bool altGraph = (modifiers & WebAltGraph) != 0;
  const bool alt = (modifiers & WebAlt) != 0 && !altGraph;
  const bool ctrl = (modifiers & WebCtrl) != 0 && !altGraph;
  WebKeyPress press;
  // The system's own chords (the Command key) stay the browser's.
  if ((modifiers & WebMeta) != 0) return press;
  const char letter = Letter(key, code);
  if (alt && key == "Enter") {
    press.togglesFullscreen = true;
  } else if (const int n = FunctionNumber(key); n > 0) {
    press.keystroke = alt ? AltFunctionKey(n) : FunctionKey(n);
  } else if ((alt || ctrl) && letter != 0) {
    press.keystroke = alt ? AltLetter(letter) : CtrlLetter(letter);
  } else if (key.size() == 1 && !alt && !ctrl) {
    // Printable characters of the ASCII range; others have no code page 437 key here.
    const auto byte = static_cast<unsigned char>(key[0]);
    if (IsPrintableAscii(byte)) press.keystroke = Keystroke{byte, 0};
  } else {
    for (const NamedKey& named : NamedKeys) {
      if (named.key == key) press.keystroke = named.keystroke;
    }
  }
  return press;
}
