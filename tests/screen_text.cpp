#include "screen_text.h"

#include "platform/graphics.h"

int MissingTextPixels(const Shot& shot, int x, int y, std::string_view text, int colour, int font) {
  ResetGraphicsState();
  SetTextStyle(static_cast<int16_t>(font), 0, 0);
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
