/*
 * Keeps the pointer's show counter, position and buttons, which the setters write and MouseCall
 * reports.
 */
#include "machine/mouse.h"

#include <algorithm>

#include "machine/backend.h"
#include "machine/graphics.h"

namespace {

int ShowCounter = -1;
int X = 0;
int Y = 0;
uint16_t Buttons = 0;

}  // namespace

void MouseCall(uint16_t& func, uint16_t& buttons, uint16_t& x, uint16_t& y) {
  switch (func) {
    case MouseShow:
      // Hides add up: two from 0 give -2, and two shows are then needed.
      if (ShowCounter < 0) ++ShowCounter;
      break;
    case MouseHide:
      --ShowCounter;
      break;
    case MouseQuery:
      // Must come before the copies below, as taking input may change all three values.
      ActiveBackend().TakeInput(InputCheck::PointerQuery);
      buttons = Buttons;
      x = static_cast<uint16_t>(X);
      y = static_cast<uint16_t>(Y);
      break;
    default:
      break;
  }
}

bool PointerVisible() {
  return ShowCounter >= 0;
}
int PointerX() {
  return X;
}
int PointerY() {
  return Y;
}

void SetPointerPosition(int x, int y) {
  X = std::clamp(x, 0, ScreenWidth - 1);
  Y = std::clamp(y, 0, ScreenHeight - 1);
}

void SetPointerButtons(uint16_t buttons) {
  Buttons = buttons;
}
