#include "toolkit/pointer.h"

#include "machine/keyboard.h"
#include "machine/mouse.h"

namespace {

// The toolkit's own mouse words, apart from the command loop's.
uint16_t Func = 0;
uint16_t Buttons = 0;
uint16_t X = 0;
uint16_t Y = 0;

void Query() {
  Func = MouseQuery;
  MouseCall(Func, Buttons, X, Y);
}

// Waits with no pause while the button word stays exactly at buttons; true if it was.
bool ClickedWith(uint16_t buttons) {
  Query();
  if (Buttons != buttons) return false;
  while (Buttons == buttons) Query();
  return true;
}

}  // namespace

void ShowPointer() {
  Func = MouseShow;
  MouseCall(Func, Buttons, X, Y);
}

void HidePointer() {
  Func = MouseHide;
  MouseCall(Func, Buttons, X, Y);
}

bool LeftClicked() {
  return ClickedWith(1);
}
bool RightClicked() {
  return ClickedWith(2);
}

int16_t LeftClickSpot() {
  if (!LeftClicked()) return NoClickSpot;
  return static_cast<int16_t>(X / 8 + Y / 8);
}

uint8_t WaitKeyOrClick() {
  ShowPointer();
  LeftClickSpot();
  uint8_t result = 1;
  while (result == 1) {
    if (LeftClicked() || RightClicked()) result = 2;
    if (KeyPressed()) result = ReadKey();
  }
  HidePointer();
  return result;
}
