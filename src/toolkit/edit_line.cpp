/*
 * Reads keys one at a time until an ending key or the limit, blinking a cursor before each. The
 * position p drives everything: it picks the cursor's cell, the slot in typed and the stop at the
 * limit. Text and its mask grow by appending, and Backspace rebuilds both from p.
 */
#include "toolkit/edit_line.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"

namespace {

constexpr uint32_t CursorShownMs = 250;
constexpr uint32_t CursorHiddenMs = 300;
constexpr uint8_t InkColour = 0;
constexpr uint8_t FieldColour = 7;
constexpr uint8_t IgnoredChar = 1;
constexpr std::string_view CursorText = "_";
constexpr std::string_view BlockText = "\xDB";
constexpr int16_t MaskedMode = 1;
constexpr int Cell = 8;

// Blinks until a key waits. The wait ends only after the light grey draw, so the cursor is
// never left visible under the text that follows.
void BlinkUntilKey(int x, int y) {
  bool waiting = false;
  while (!waiting) {
    SetColor(InkColour);
    OutMarkXY(x, y, CursorText);
    if (!KeyPressed()) Delay(CursorShownMs);
    SetColor(FieldColour);
    OutMarkXY(x, y, CursorText);
    if (!KeyPressed()) Delay(CursorHiddenMs);
    waiting = KeyPressed();
  }
}

bool EndsInput(uint8_t ch) {
  return ch == EnterChar || ch == TabChar || ch == EscapeChar;
}

}  // namespace

BoundedString<255> EditLine(int x, int y, int16_t maxLength, int16_t mode) {
  // At least 1, since p is first compared after reaching 1; at most 255, the last index of typed.
  const int16_t limit = std::clamp<int16_t>(maxLength, 1, 255);
  BoundedString<255> text;
  BoundedString<255> masked;
  // Entry p holds the key read at position p, counted from 1.
  std::array<char, 256> typed{};
  int16_t p = 0;
  uint8_t ch = 0;
  do {
    ++p;
    BlinkUntilKey(x + Cell * p - 7, y);
    ch = ReadKey();
    while (ch == IgnoredChar) ch = ReadKey();
    typed[p] = static_cast<char>(ch);
    if (ch != BackspaceChar && !EndsInput(ch)) {
      text += std::string_view(&typed[p], 1);
      if (mode == MaskedMode) masked += "*";
    }
    // BlinkUntilKey leaves the field's grey current, which would make the echo invisible.
    SetColor(InkColour);
    if (ch == BackspaceChar) {
      // Steps back over Backspace's own position, then over the erased character: with three
      // typed, p goes 4, 3, 2, and the next pass reads position 3 again. On an empty line p stops
      // at 0.
      --p;
      if (p > 0) {
        SetColor(FieldColour);
        OutTextXY(x + Cell * p - Cell, y, BlockText);
        --p;
        text = std::string_view(&typed[1], static_cast<size_t>(p));
        if (mode == MaskedMode) masked = std::string(static_cast<size_t>(p), '*');
      }
    } else {
      OutTextXY(x, y, mode == MaskedMode ? masked.View() : text.View());
    }
  } while (!EndsInput(ch) && p != limit);
  return text;
}
