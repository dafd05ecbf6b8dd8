#include "machine/fonts.h"

#include "machine/graphics.h"

// The font data, written by tools/fontgen into the generated font_data.cpp. The stroked
// fonts hold the characters 32 to 127; glyph c's points run from First[c - 32] to
// First[c - 31].
extern const uint8_t BitmapFontRows[256][8];
extern const StrokePoint SmallFontPoints[];
extern const uint16_t SmallFontFirst[97];
extern const int16_t SmallFontAdvance[96];
extern const StrokePoint GothicFontPoints[];
extern const uint16_t GothicFontFirst[97];
extern const int16_t GothicFontAdvance[96];

namespace {

constexpr int FirstStrokedChar = 32;
constexpr int StrokedCharCount = 96;

struct StrokedFont {
  const StrokePoint* points;
  const uint16_t* first;
  const int16_t* advance;
};

const StrokedFont* Stroked(int16_t font) {
  static const StrokedFont small{SmallFontPoints, SmallFontFirst, SmallFontAdvance};
  static const StrokedFont gothic{GothicFontPoints, GothicFontFirst, GothicFontAdvance};
  if (font == SmallFont) return &small;
  if (font == GothicFont) return &gothic;
  return nullptr;
}

}  // namespace

std::span<const uint8_t, 8> BitmapGlyph(uint8_t ch) {
  return std::span<const uint8_t, 8>(BitmapFontRows[ch], 8);
}

StrokeGlyph StrokedGlyph(int16_t font, uint8_t ch) {
  const StrokedFont* stroked = Stroked(font);
  if (stroked == nullptr) return {};
  const int index = ch - FirstStrokedChar;
  // A character outside the font takes the room of a blank.
  if (index < 0 || index >= StrokedCharCount) return {{}, stroked->advance[0]};
  const uint16_t first = stroked->first[index];
  return {{stroked->points + first, static_cast<size_t>(stroked->first[index + 1] - first)},
          stroked->advance[index]};
}

bool HasStrokedFont(int16_t font) {
  const StrokedFont* stroked = Stroked(font);
  return stroked != nullptr && stroked->first[StrokedCharCount] > 0;
}
