// The drawing kit every screen and dialog is built from.
//
// Boxes given as x, y, w, h cover (x, y) to (x + w, y + h), both corners included. Every
// fill is solid. Each operation leaves the colour and font current that callers rely on:
//   DrawButton, HoldButtonDown and PressButton colour 0; LabelField colour 0 and font 0;
//   BevelFrame the colour of its bottom and right edges (0 raised, 15 sunken); DrawDesktop
//   colour 7; RingFrame its colour; the others leave colour and font as they were.
#pragma once

#include <cstdint>
#include <string_view>

// A screen rectangle saved on the heap. Putting a region back gives back its block and
// every block taken after it, so regions go back in the reverse order of their saving.
struct SavedRegion {
  const uint8_t* image = nullptr;
};

// The corners of a saved rectangle, both included; a screen names each of its regions once.
struct RegionCorners {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

// What the screens cover, saved while they are open: PanelRegion under the directory browser
// or the report viewer, DialogRegion under a dialog, which may open over either.
extern SavedRegion DialogRegion;
extern SavedRegion PanelRegion;

// Ends the program with exit code 203 when the heap cannot supply the block.
SavedRegion SaveRegion(int x1, int y1, int x2, int y2);
SavedRegion SaveRegion(const RegionCorners& corners);
void RestoreRegion(int x, int y, SavedRegion region);
// Puts the region back at the corners' top-left corner.
void RestoreRegion(const RegionCorners& corners, SavedRegion region);
// Draws the region's picture at the corners' top-left corner again and keeps its block, for
// a picture that a screen puts back more than once while it is open.
void RedrawRegion(const RegionCorners& corners, SavedRegion region);
// A raised button when state is 1, pressed otherwise, 8 x length + 20 wide and 18 high;
// hot is the underlined letter, counted from 1, or 0 for none.
void DrawButton(std::string_view caption, int x, int y, int hot, int state);

// A button as a screen names it once: caption, top-left corner and hot letter.
struct ButtonPlace {
  std::string_view caption;
  int x = 0;
  int y = 0;
  int hot = 0;
};

void DrawButton(const ButtonPlace& button, int state);
// The button drawn pressed with a black caption, then a pause of pauseMs; it stays pressed.
void HoldButtonDown(const ButtonPlace& button, uint32_t pauseMs);
// A press shown to the user: HoldButtonDown, then the button raised again.
void PressButton(const ButtonPlace& button, uint32_t pauseMs);
void FillBox(int x, int y, int w, int h, uint8_t colour, int rings);
void ShadowPanel(int x, int y, int w, int h, uint8_t colour, int rings);
void LabelField(int x, int y, int w, int h, std::string_view text);
// Raised for any value but 0.
void BevelFrame(int x, int y, int w, int h, int raised);
// The band is drawn in the light, medium or dark shade for pattern 1, 2 or 3 (medium for
// any other), between bars in barColour and light grey border lines.
void DrawDesktop(int pattern, uint8_t colour, uint8_t barColour);
void RingFrame(int x, int y, int w, int h, uint8_t colour, int rings);
// Draws the text at x = 320 - 4 x its length, whatever font is current.
void CenterText(std::string_view text, int y);
