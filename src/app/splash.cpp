#include "app/splash.h"

#include <cstdint>
#include <string>

#include "app/maker_texts.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "toolkit/kit.h"
#include "toolkit/pointer.h"

namespace {

constexpr int BarSteps = 200;
constexpr uint32_t BarStepMs = 50;

// The About lines are drawn 80 to 132 pixels below the panel's reference y, AboutTop, which
// starts here and steps up to the last.
constexpr int16_t FirstAboutTop = 290;
constexpr int16_t AboutTopStep = 10;
constexpr int16_t LastAboutTop = 160;

// Stamps the blank strip over the four lines drawn from aboutTop; the last stamp gives the
// strip back when the panel ends. A copy of the strip saved at y 420 is the very desktop it
// covers: the shade repeats every two rows, and every stamp lies an even number of rows from
// 420.
void WipeAboutLines(int16_t aboutTop, bool last) {
  for (const int offset : {130, 90, 118}) {
    PutImage(163, aboutTop + offset, DialogRegion.image, NormalPut);
  }
  if (last) {
    RestoreRegion(163, aboutTop + 78, DialogRegion);
  } else {
    PutImage(163, aboutTop + 78, DialogRegion.image, NormalPut);
  }
}

}  // namespace

void ShowSplash(std::string_view title, std::string_view releaseDate) {
  LabelField(180, 130, 300, 200, "");
  BevelFrame(180, 130, 301, 201, 1);
  BevelFrame(184, 134, 292, 193, 1);

  SetTextStyle(GothicFont, 0, 0);
  const int x = 320 - 10 * static_cast<int>(title.size());
  SetColor(0);
  OutTextXY(x, 150, title);
  SetColor(9);
  OutTextXY(x + 2, 152, title);

  SetTextStyle(SmallFont, 0, 0);
  SetColor(0);
  OutTextXY(205, 310, MakerNotice);

  SetTextStyle(DefaultFont, 0, 0);
  OutTextXY(220, 210, MakerContact);
  OutTextXY(220, 230, "Release date : " + std::string(releaseDate));
  OutTextXY(220, 250, "Platform : Ms Dos");

  ShowPointer();
  const int16_t startSpot = LeftClickSpot();
  BevelFrame(229, 289, 202, 14, 0);
  SetColor(1);
  for (int i = 0; i < BarSteps; ++i) {
    uint8_t typed = 1;
    if (KeyPressed()) typed = ReadKey();
    Line(230 + i, 290, 230 + i, 302);
    Delay(BarStepMs);
    if (typed != 1) break;
    if (LeftClickSpot() != startSpot) break;
  }
  FillBox(230, 290, 200, 12, 1, 0);
  Delay(BarStepMs);
  HidePointer();
}

void AboutPanel() {
  HidePointer();
  int16_t AboutTop = FirstAboutTop;
  DialogRegion = SaveRegion(163, 420, 474, 432);
  while (!KeyPressed() && AboutTop > LastAboutTop) {
    Delay(50);
    if (!KeyPressed()) Delay(100);
    WipeAboutLines(AboutTop, false);
    AboutTop = static_cast<int16_t>(AboutTop - AboutTopStep);
    SetColor(14);
    CenterText("Email", AboutTop + 80);
    CenterText("Homepage", AboutTop + 120);
    SetColor(10);
    CenterText(MakerEmail, AboutTop + 92);
    CenterText(MakerWebAddress, AboutTop + 132);
  }
  WaitKeyOrClick();
  WipeAboutLines(AboutTop, true);
  ShowPointer();
}
