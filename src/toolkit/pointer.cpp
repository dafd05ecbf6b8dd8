#include "toolkit/pointer.h"

#include <cstdio>
#include <string>

#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/program_end.h"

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

// The display driver is part of the program image. The message waits for Enter, so that it
// can be read before the program ends.
void RegisterLinkedDriver() {
  if (RegisterBGIdriver() >= 0) return;
  std::printf("Error registering driver:%s\n", std::string(GraphErrorMsg(GraphResult())).c_str());
  std::fflush(stdout);
  int c = 0;
  while (c != '\n' && c != EOF) c = std::getchar();
  EndProgram(1);
}

// Both fonts are always registered, the small one first; either one failing fails both.
void RegisterLinkedFonts() {
  const int16_t small = RegisterBGIfont(SmallFont);
  const int16_t gothic = RegisterBGIfont(GothicFont);
  if ((small | gothic) >= 0) return;
  std::printf("Error registering font: %s\n", std::string(GraphErrorMsg(GraphResult())).c_str());
  EndProgram(1);
}

}  // namespace

void StartGraphics() {
  int16_t driver = DetectDriver;
  int16_t mode = 0;
  DetectGraph(driver, mode);
  if (driver == EgaDriver || driver == Ega64Driver) {
    driver = CgaDriver;
    mode = CgaHiMode;
  }
  RegisterLinkedDriver();
  RegisterLinkedFonts();
  InitGraph(driver, mode, " ");
  if (GraphResult() != GrOk) EndProgram(1);
}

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
