// Where a shot should hold a text: the text is drawn with the program's own fonts into a
// blank framebuffer, and every glyph pixel it paints must have the colour in the shot.
#pragma once

#include <string_view>

#include "scenario.h"

// The number of glyph pixels of the text at (x, y) that the shot lacks; 0 when the text is
// there in full. -1 when the text paints nothing.
int MissingTextPixels(const Shot& shot, int x, int y, std::string_view text, int colour,
                      int font = 0);
