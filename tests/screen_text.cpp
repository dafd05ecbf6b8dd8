/*
 * Draws the expected text into the shared framebuffer and compares a shot with it pixel by pixel.
 * Each check resets the graphics state before drawing and after reading, so the pixels must be
 * read before the last reset.
 */
#include "screen_text.h"

#include "machine/graphics.h"

int MissingTextPixels(const Shot& shot, int x, int y, std::string_view text, int colour, int font) {
  ResetGraphicsState();
  SetTextStyle(static_cast<int16_t>(font), 0, 0);
  // Any non-zero colour marks the glyphs against 0, so even text of colour 0 can be looked for.
  SetColor(15);
  OutTextXY(x, y, text);
  int painted = 0;
  int missing = 0;
  const uint8_t* pixels = FramebufferPixels();
  for (int py = 0; py < ScreenHeight; ++py) {
    for (int px = 0; px < ScreenWidth; ++px) {
      if (pixels[py * ScreenWidth + px] == 0) continue;
      ++painted;
      if (shot.At(px, py) != colour) ++missing;
    }
  }
  ResetGraphicsState();
  return painted == 0 ? -1 : missing;
}

int WrongPixels(const Shot& shot, int x1, int y1, int x2, int y2, uint8_t paper,
                const std::vector<Ink>& inks) {
  ResetGraphicsState();
  SetFillStyle(SolidFill, paper);
  Bar(x1, y1, x2, y2);
  for (const Ink& ink : inks) {
    SetColor(ink.colour);
    OutTextXY(ink.x, ink.y, ink.text);
  }
  const uint8_t* expected = FramebufferPixels();
  int wrong = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) wrong += shot.At(x, y) != expected[y * ScreenWidth + x] ? 1 : 0;
  }
  ResetGraphicsState();
  return wrong;
}
