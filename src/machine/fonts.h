// The three fonts of the graphics library, embedded at build time from Debian's font
// packages (the generated font_data.cpp); no font file is read at run time.
//
// Font 0 is the 8x8 bitmap font of code page 437: eight rows of eight pixels a character,
// bit 7 the leftmost pixel. Fonts 2 and 4 are stroked: each glyph is a list of pen strokes
// in pixels at the font's normal size, with y 0 at the top of the capitals.
#pragma once

#include <cstdint>
#include <span>

struct StrokePoint {
  int16_t x;
  int16_t y;
  bool penDown;  // false: move to the point without drawing
};

struct StrokeGlyph {
  std::span<const StrokePoint> points;
  int16_t advance;  // pixels from this glyph's origin to the next one's
};

// The 8 rows of character ch of the 8x8 font.
std::span<const uint8_t, 8> BitmapGlyph(uint8_t ch);
// The glyph of ch in stroked font 2 or 4; characters the font lacks draw as a blank.
StrokeGlyph StrokedGlyph(int16_t font, uint8_t ch);
bool HasStrokedFont(int16_t font);
