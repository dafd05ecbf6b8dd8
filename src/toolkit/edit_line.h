// The one text entry of the program: a line read from the keyboard into a light grey field
// the caller has drawn, with a blinking underscore cursor in the next free cell. The cursor is
// a mark (OutMarkXY), no word of the screen's texts, so that its blinking changes none.
//
// Characters are echoed in black in the current font (callers leave the 8x8 font, so a cell
// is 8 pixels wide); mode 1 echoes one "*" per character. Enter, Tab and Escape end the input
// and are not part of the text (Escape keeps what was typed); so does the maxLength-th
// character. Backspace paints the last cell over with a light grey block. Character 1 is
// never taken; any other character, control characters and the 0 and scan code of an
// extended key included, is taken as it comes. The mouse plays no part. Returns with colour
// 0 current and the cursor left light grey, invisible on the field.
#pragma once

#include <cstdint>

#include "toolkit/bounded_string.h"

// maxLength is held to 1 to 255, the room of the text.
BoundedString<255> EditLine(int x, int y, int16_t maxLength, int16_t mode);
