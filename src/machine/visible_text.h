// The texts on the screen as one sees them, for the page's screen reader, the window's copy
// and a script's `text`: each character in its cell, read row by row.
//
// The graphics operations keep it beside the framebuffer. Each printable ASCII character
// (33 to 126) that OutTextXY draws is recorded with its colour in its cell: in the 8x8 font
// the 8x8 box it is drawn in; in a stroked font the box from its origin over its advance,
// from the top of its text line (or its highest stroke) to its lowest stroke. A blank, any
// other character, a mark (OutMarkXY), a character whose box is not wholly on the screen and
// one drawn in the one colour its box then holds (which shows nothing) are not recorded.
//
// Whatever later paints a pixel of a cell (a bar, a line, a pie slice, an image put, another
// text's glyph, or a recorded character whose cell overlaps it) takes its character away. An
// image taken with GetImage keeps the cells its rectangle touched, here and not in the image,
// so that the saved-region heap holds what it always held; when PutImage puts that image,
// each of them whose box then shows the pixels it showed when the image was taken comes back,
// where the image put it.
//
// A row is the cells of the texts drawn in one 8-pixel band: the band starts at the top of
// the highest text line not yet in a row and takes every text line less than 8 pixels below
// it. A row reads left to right, with one space wherever cells are empty between two of its
// characters; rows read top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextCell {
  int x = 0;  // the box's top-left corner
  int y = 0;
  int width = 0;
  int height = 0;
  int lineY = 0;  // the y its text was drawn at: the top of its text line
  char ch = ' ';
  uint8_t colour = 0;
};

// The recorded cells, top to bottom by text line, then left to right.
std::vector<TextCell> VisibleCells();
// The rows as they read, top to bottom.
std::vector<std::string> VisibleTextRows();
// The rows, each ended by a line feed: what `text` writes and the window copies.
std::string VisibleText();

// For the graphics operations alone, which call them as they paint.
// The screen was cleared: no text is left on it.
void ForgetVisibleText();
void PixelPainted(int x, int y);
// The pixels x1 to x2 of row y, all on the screen.
void RowPainted(int y, int x1, int x2);
// After the text's glyphs are painted at (x, y) in the font and colour: records its cells.
void TextDrawn(int x, int y, std::string_view text, int16_t font, uint8_t colour);
// GetImage has copied the rectangle of width x height pixels at (x, y) into the image, which
// takes its bytes.
void ImageTaken(int x, int y, int width, int height, const uint8_t* image, size_t bytes);
// PutImage has painted the image's rows with its top-left corner at (x, y).
void ImagePut(int x, int y, int width, int height, const uint8_t* image);
