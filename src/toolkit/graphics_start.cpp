#include "toolkit/graphics_start.h"

#include <cstdio>
#include <string>

#include "machine/graphics.h"
#include "machine/program_end.h"

namespace {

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
