#include "toolkit/kit.h"

#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/heap.h"

namespace {

constexpr uint8_t Black = 0;
constexpr uint8_t LightGrey = 7;
constexpr uint8_t White = 15;

int Length(std::string_view text) {
  return static_cast<int>(text.size());
}

// Every fill of the kit is an all-ones user pattern, set again before each bar.
void SolidBar(int x1, int y1, int x2, int y2, uint8_t colour) {
  static constexpr uint8_t AllOnes[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  SetFillPattern(AllOnes, colour);
  Bar(x1, y1, x2, y2);
}

// One rectangle inset by d in the current colour: top, bottom, left, right.
void Ring(int x, int y, int w, int h, int d) {
  Line(x + d, y + d, x + w - d, y + d);
  Line(x + d, y + h - d, x + w - d, y + h - d);
  Line(x + d, y + d, x + d, y + h - d);
  Line(x + w - d, y + d, x + w - d, y + h - d);
}

void Rings(int x, int y, int w, int h, int rings, int firstInset) {
  for (int ring = 0; ring < rings; ++ring) Ring(x, y, w, h, firstInset + 2 * ring);
}

uint8_t PatternChar(int pattern) {
  switch (pattern) {
    case 1:
      return 176;
    case 3:
      return 178;
    default:
      return 177;
  }
}

}  // namespace

SavedRegion DialogRegion;
SavedRegion PanelRegion;

SavedRegion SaveRegion(int x1, int y1, int x2, int y2) {
  uint8_t* block = HeapTake(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, block);
  return {block};
}

SavedRegion SaveRegion(const RegionCorners& corners) {
  return SaveRegion(corners.x1, corners.y1, corners.x2, corners.y2);
}

void RestoreRegion(int x, int y, SavedRegion region) {
  PutImage(x, y, region.image, NormalPut);
  HeapGiveBack(region.image);
}

void RestoreRegion(const RegionCorners& corners, SavedRegion region) {
  RestoreRegion(corners.x1, corners.y1, region);
}

void RedrawRegion(const RegionCorners& corners, SavedRegion region) {
  PutImage(corners.x1, corners.y1, region.image, NormalPut);
}

void DrawButton(std::string_view caption, int x, int y, int hot, int state) {
  const int w = 8 * Length(caption) + 20;
  const int h = 18;
  SolidBar(x, y, x + w, y + h, LightGrey);
  OutTextXY(x + 10, y + 5, caption);
  BevelFrame(x, y, w, h, state == 1 ? 1 : 0);
  SetColor(Black);
  // One pixel below the caption's 8x8 cell of letter number hot.
  if (hot != 0) Line(x + 8 * hot + 2, y + 13, x + 8 * hot + 9, y + 13);
}

void DrawButton(const ButtonPlace& button, int state) {
  DrawButton(button.caption, button.x, button.y, button.hot, state);
}

// Black first: a caption is drawn in the current colour, which a refused file check leaves
// yellow.
void HoldButtonDown(const ButtonPlace& button, uint32_t pauseMs) {
  SetColor(Black);
  DrawButton(button, 0);
  Delay(pauseMs);
}

void PressButton(const ButtonPlace& button, uint32_t pauseMs) {
  HoldButtonDown(button, pauseMs);
  DrawButton(button, 1);
}

void FillBox(int x, int y, int w, int h, uint8_t colour, int rings) {
  SolidBar(x, y, x + w, y + h, colour);
  Rings(x, y, w, h, rings, 3);
}

void ShadowPanel(int x, int y, int w, int h, uint8_t colour, int rings) {
  FillBox(x, y, w, h, colour, rings);
  SolidBar(x + w + 1, y + 11, x + w + 11, y + h + 11, Black);
  SolidBar(x + 11, y + h + 1, x + w + 11, y + h + 11, Black);
}

void LabelField(int x, int y, int w, int h, std::string_view text) {
  SetTextStyle(SmallFont, 0, 0);
  // One row more than the height: the field's grey reaches below its frame.
  SolidBar(x, y, x + w, y + h + 1, LightGrey);
  BevelFrame(x + 1, y + 1, w - 2, h - 1, 0);
  SetColor(Black);
  OutTextXY(x + w / 2 - 3 * Length(text), y + h / 2 - 5, text);
  SetTextStyle(DefaultFont, 0, 0);
}

void BevelFrame(int x, int y, int w, int h, int raised) {
  SetColor(raised != 0 ? White : Black);
  Line(x, y, x + w, y);
  Line(x, y, x, y + h);
  SetColor(raised != 0 ? Black : White);
  Line(x, y + h, x + w, y + h);
  Line(x + w, y, x + w, y + h);
}

void DrawDesktop(int pattern, uint8_t colour, uint8_t barColour) {
  const char shade = static_cast<char>(PatternChar(pattern));
  const char band[] = {shade, shade};
  SetColor(colour);
  for (int k = 0; k < 40; ++k) {
    OutTextXY(5 + 16 * k, 16, {band, 2});
    OutTextXY(5 + 16 * k, 24, {band, 2});
  }
  // Sixteen rows of shade and the row below them, copied down the screen; the copies
  // cover whatever was drawn there before.
  const SavedRegion strip = SaveRegion(5, 16, 635, 32);
  for (int y = 32; y <= 448; y += 16) PutImage(5, y, strip.image, NormalPut);
  HeapGiveBack(strip.image);
  SolidBar(5, 1, 635, 15, barColour);
  SolidBar(5, 465, 635, 480, barColour);
  SetColor(LightGrey);
  Line(5, 1, 635, 1);
  Line(5, 15, 635, 15);
  Line(5, 465, 635, 465);
  Line(5, 479, 635, 479);
  Line(5, 1, 5, 479);
  // The right border stands one pixel right of the bars.
  Line(636, 1, 636, 479);
}

void RingFrame(int x, int y, int w, int h, uint8_t colour, int rings) {
  SetColor(colour);
  Rings(x, y, w, h, rings, 0);
}

void CenterText(std::string_view text, int y) {
  OutTextXY(320 - 4 * Length(text), y, text);
}
