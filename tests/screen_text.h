// Where a shot should hold a text: the text is drawn with the program's own fonts into a
// blank framebuffer, and every glyph pixel it paints must have the colour in the shot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

// The number of glyph pixels of the text at (x, y) that the shot lacks; 0 when the text is
// there in full. -1 when the text paints nothing.
int MissingTextPixels(const Shot& shot, int x, int y, std::string_view text, int colour,
                      int font = 0);

// A text to be drawn in a colour at a place.
struct Ink {
  int x;
  int y;
  std::string text;
  uint8_t colour;
};

// The pixels of the rectangle (x1, y1)-(x2, y2) in the shot that differ from the texts drawn
// with the program's own font over the paper colour; 0 when the rectangle holds just them.
int WrongPixels(const Shot& shot, int x1, int y1, int x2, int y2, uint8_t paper,
                const std::vector<Ink>& inks);
