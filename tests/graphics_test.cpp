// Pixel tests of the framebuffer operations and the embedded fonts.
#include "machine/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/fonts.h"

namespace {

// The tests draw into one framebuffer and one drawing state shared by the whole test program, then
// read the result back with GetPixel. Count checks how many pixels a call painted and where,
// Picture turns a region into text for exact comparison, and Bounds finds how far a colour
// reaches. Because the state is shared, every test starts from a reset, and the tests that walk a
// table of drawing cases reset again in each pass, or pixels of an earlier case would be counted
// with the next. Later tests cover stored images, the generation counter, starting the graphics
// and its error codes.
class GraphicsTest : public ::testing::Test {
 protected:
  // The tests count on what this reset leaves behind: a screen of colour 0 and drawing colour 15,
  // which some of them use without calling SetColor.
  void SetUp() override { ResetGraphicsState(); }
};

// Sets the fill only. Lines, outlines and text take their colour from SetColor, so the pie slice
// tests set both.
void Solid(uint8_t colour) {
  SetFillStyle(SolidFill, colour);
}

// Gives the screen a background other than 0, so that pixels painted in colour 0 can be told from
// untouched ones. The solid fill stays set afterwards, and a test that needs another fill must
// choose it after this call.
void FillScreen(uint8_t colour) {
  Solid(colour);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

// Counts with both corners included, over the whole screen by default. Comparing the whole count
// with the count inside a rectangle shows whether anything was painted outside it. The corners
// must be given in ascending order, since a reversed range runs no loop and gives 0.
int Count(uint8_t colour, int x1 = 0, int y1 = 0, int x2 = ScreenWidth - 1,
          int y2 = ScreenHeight - 1) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += GetPixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

// The pixels of a rectangle as text, one character per pixel ('.' for colour 0, then the
// hex digit of the colour), for failure messages and picture comparisons.
std::string Picture(int x1, int y1, int x2, int y2) {
  std::string text;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const uint8_t c = GetPixel(x, y);
      // The digit string has 16 entries, so the lookup holds for colours 0 to 15.
      text += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    // The last row gets its line end too, so each expected picture must finish with one.
    text += '\n';
  }
  return text;
}

// Starts inside out, with the low corner past the screen and the high corner at -1, so the first
// pixel found replaces all four values. A colour that is nowhere on the screen leaves them as they
// are.
struct Box {
  int x1 = ScreenWidth;
  int y1 = ScreenHeight;
  int x2 = -1;
  int y2 = -1;
  bool Empty() const { return x2 < 0; }
};

// The smallest box around the pixels of one colour.
Box Bounds(uint8_t colour) {
  Box box;
  // The whole screen is scanned, so one stray pixel far from the drawing widens the box and fails
  // the test.
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (GetPixel(x, y) != colour) continue;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
  }
  return box;
}

TEST_F(GraphicsTest, BarIncludesBothCornersAndNothingElse) {
  Solid(4);
  // Columns 10 to 19 and rows 20 to 29 are ten each, hence 100 pixels; a bar that left out its far
  // corner would paint 81.
  Bar(10, 20, 19, 29);
  EXPECT_EQ(Count(4), 100);
  EXPECT_EQ(Count(4, 10, 20, 19, 29), 100);

  ResetGraphicsState();
  Solid(4);
  Bar(19, 29, 10, 20);  // the same rectangle given by its other corners
  EXPECT_EQ(Count(4, 10, 20, 19, 29), 100);
}

TEST_F(GraphicsTest, BarIsClippedAtTheScreenEdges) {
  struct Case {
    int x1, y1, x2, y2;
    int expected;
  };
  // The expected counts are what remains on the screen: (-5, -5) to (3, 3) keeps columns and rows
  // 0 to 3, so 4 x 4 = 16, and (630, 470) to (700, 500) keeps 10 x 10. The last case spans the
  // full 16-bit range, whose width of 65536 no longer fits 16 bits.
  const Case cases[] = {
      {-5, -5, 3, 3, 16},
      {630, 470, 700, 500, 100},
      {-100, -100, -1, -1, 0},
      {640, 0, 700, 479, 0},
      {-32768, -32768, 32767, 32767, ScreenWidth * ScreenHeight},
  };
  for (const Case& c : cases) {
    ResetGraphicsState();
    Solid(2);
    Bar(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Count(2), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// The pattern's rows lie on the screen's rows 0 to 7, its bits on the columns 0 to 7 from the
// left: the bar from (3, 5) begins with row 5 of the pattern (0x01) at column 3.
TEST_F(GraphicsTest, FillPatternPaintsZeroBitsInColourZeroOnTheScreenGrid) {
  // Colour 9 lies under the bar so that the pattern's zero bits, painted as 0, differ from pixels
  // left alone. The picture takes in one pixel around the bar to show that the border is
  // untouched.
  FillScreen(9);
  const uint8_t pattern[8] = {0xAA, 0x55, 0xFF, 0x00, 0x80, 0x01, 0xF0, 0x0F};
  SetFillPattern(pattern, 12);
  Bar(3, 5, 12, 12);
  EXPECT_EQ(Picture(2, 4, 13, 13),
            "999999999999\n"
            "9....C.....9\n"  // row 5: 0x01
            "9C....CCCC.9\n"  // row 6: 0xF0
            "9.CCCC....C9\n"  // row 7: 0x0F
            "9.C.C.C.C.C9\n"  // row 8: 0xAA
            "9C.C.C.C.C.9\n"  // row 9: 0x55
            "9CCCCCCCCCC9\n"  // row 10: 0xFF
            "9..........9\n"  // row 11: 0x00
            "9.....C....9\n"  // row 12: 0x80
            "999999999999\n");

  // The empty fill ignores the colour given with it: the square held colour 9 before and must now
  // be all 0, not 12.
  SetFillStyle(EmptyFill, 12);
  Bar(100, 100, 109, 109);
  EXPECT_EQ(Count(0, 100, 100, 109, 109), 100);
}

TEST_F(GraphicsTest, LinesDrawBothEndPointsAndOnePixelPerStep) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {10, 10, 30, 10}, {30, 12, 10, 12},   {5, 5, 5, 40}, {50, 50, 80, 70},
      {80, 90, 50, 60}, {20, 100, 27, 160}, {7, 7, 7, 7},  {100, 40, 60, 45},
  };
  for (const Case& c : cases) {
    ResetGraphicsState();
    SetColor(14);
    Line(c.x1, c.y1, c.x2, c.y2);
    const std::string where = std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " +
                              std::to_string(c.x2) + "," + std::to_string(c.y2);
    EXPECT_EQ(GetPixel(c.x1, c.y1), 14) << where;
    EXPECT_EQ(GetPixel(c.x2, c.y2), 14) << where;
    // A line takes one step per pixel along its longer axis. From (50, 50) to (80, 70) that is 30
    // steps and 31 pixels; the line from (7, 7) to itself has 0 steps and 1 pixel.
    const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    EXPECT_EQ(Count(14), steps + 1) << where;
    // The count alone would accept a line that wanders off, so the box must also match the end
    // points exactly.
    const Box box = Bounds(14);
    EXPECT_EQ(box.x1, std::min(c.x1, c.x2)) << where;
    EXPECT_EQ(box.x2, std::max(c.x1, c.x2)) << where;
    EXPECT_EQ(box.y1, std::min(c.y1, c.y2)) << where;
    EXPECT_EQ(box.y2, std::max(c.y1, c.y2)) << where;
  }
}

TEST_F(GraphicsTest, LinesAreClippedAtTheScreenEdges) {
  SetColor(3);
  Line(-10, 5, 700, 5);
  EXPECT_EQ(Count(3), ScreenWidth);
  ResetGraphicsState();
  SetColor(3);
  // Of the diagonal, only (0, 0) to (5, 5) is on the screen, 6 pixels. Clipping has to keep the
  // line on its course, which the check of (0, 0) confirms.
  Line(-5, -5, 5, 5);
  EXPECT_EQ(Count(3), 6);
  EXPECT_EQ(GetPixel(0, 0), 3);
  ResetGraphicsState();
  SetColor(3);
  // This line covers rows 1 to 479, which is 479 pixels, and the next covers columns 5 to 635,
  // which is 631. They stop one column apart, so no pixel is counted twice.
  Line(636, 1, 636, 479);
  Line(5, 479, 635, 479);
  EXPECT_EQ(Count(3), 479 + 631);
}

TEST_F(GraphicsTest, PieSliceIsAFilledDiscOutlinedInTheCurrentColour) {
  const int cx = 239;
  const int cy = 217;
  const int r = 18;
  Solid(10);
  SetColor(4);
  PieSlice(cx, cy, 0, 360, r);
  // The outline touches the four extremes and nothing lies outside the circle.
  EXPECT_EQ(GetPixel(cx - r, cy), 4);
  EXPECT_EQ(GetPixel(cx + r, cy), 4);
  EXPECT_EQ(GetPixel(cx, cy - r), 4);
  EXPECT_EQ(GetPixel(cx, cy + r), 4);
  EXPECT_EQ(GetPixel(cx, cy), 10);
  // The scan goes two pixels past the radius on each side, so that paint just outside the circle
  // is seen.
  for (int y = cy - r - 2; y <= cy + r + 2; ++y) {
    for (int x = cx - r - 2; x <= cx + r + 2; ++x) {
      const double distance = std::hypot(x - cx, y - cy);
      const uint8_t pixel = GetPixel(x, y);
      // With radius 18, pixels beyond 18.5 must be empty, those nearer than 16.5 must have the
      // fill colour, and those from 16.5 to 17.5 may be fill or outline but not a gap. Between
      // 17.5 and 18.5 nothing is checked, because rounding decides there: the offset (13, 13) lies
      // at about 18.38.
      if (distance > r + 0.5) {
        ASSERT_EQ(pixel, 0) << "outside at " << x << "," << y << "\n"
                            << Picture(219, 197, 259, 237);
      } else if (distance < r - 1.5) {
        ASSERT_EQ(pixel, 10) << "inside at " << x << "," << y << "\n"
                             << Picture(219, 197, 259, 237);
      } else if (distance <= r - 0.5) {
        ASSERT_NE(pixel, 0) << "rim at " << x << "," << y << "\n" << Picture(219, 197, 259, 237);
      }
    }
  }
  // The disc is mirror-symmetric about both axes.
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      ASSERT_EQ(GetPixel(cx + dx, cy + dy), GetPixel(cx - dx, cy + dy));
      ASSERT_EQ(GetPixel(cx + dx, cy + dy), GetPixel(cx + dx, cy - dy));
    }
  }
}

TEST_F(GraphicsTest, PieSliceDrawnTwiceOffsetLeavesAOnePixelShadow) {
  FillScreen(7);
  Solid(0);
  SetColor(0);
  // The dark disc lies one pixel right of and below the green one drawn over it. The green disc
  // ends at column 238 + 18 = 256, so the dark pixel at column 257 must survive.
  PieSlice(239, 217, 0, 360, 18);
  Solid(10);
  SetColor(10);
  PieSlice(238, 216, 0, 360, 18);
  EXPECT_EQ(GetPixel(239 + 18, 217), 0);
  EXPECT_EQ(GetPixel(239, 217 + 18), 0);
  EXPECT_EQ(GetPixel(238 - 18, 216), 10);
  EXPECT_EQ(GetPixel(238 - 19, 216), 7);
  // Both discs fit in this region, so equal sums mean that neither left a pixel elsewhere on the
  // screen.
  EXPECT_EQ(Count(0) + Count(10), Count(0, 219, 197, 259, 237) + Count(10, 219, 197, 259, 237));
}

TEST_F(GraphicsTest, PieSliceOfRadiusZeroIsOnePixelAndDiscsClip) {
  SetColor(6);
  Solid(6);
  PieSlice(50, 60, 0, 360, 0);
  EXPECT_EQ(Count(6), 1);
  EXPECT_EQ(GetPixel(50, 60), 6);
  ResetGraphicsState();
  Solid(6);
  SetColor(6);
  // Centred on the corner, only the lower right quarter is visible. Columns or rows that wrapped
  // round instead of being clipped would push the box past 10.
  PieSlice(0, 0, 0, 360, 10);
  const Box box = Bounds(6);
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.y1, 0);
  EXPECT_EQ(box.x2, 10);
  EXPECT_EQ(box.y2, 10);
}

// Font 0 as it must look: code page 437, found through the fonts' Unicode tables.
TEST_F(GraphicsTest, DefaultFontDrawsCodePage437Glyphs) {
  struct Case {
    uint8_t ch;
    const char* picture;
  };
  // Each picture is eight rows of eight pixels, where E is how Picture writes colour 14.
  const Case cases[] = {
      {'A', "..EEE...\n.EE.EE..\nEE...EE.\nEEEEEEE.\nEE...EE.\nEE...EE.\nEE...EE.\n........\n"},
      {30, "........\n...EE...\n..EEEE..\n.EEEEEE.\nEEEEEEEE\nEEEEEEEE\n........\n........\n"},
      {31, "........\nEEEEEEEE\nEEEEEEEE\n.EEEEEE.\n..EEEE..\n...EE...\n........\n........\n"},
      {176, "..E...E.\nE...E...\n..E...E.\nE...E...\n..E...E.\nE...E...\n..E...E.\nE...E...\n"},
      {177, ".E.E.E.E\nE.E.E.E.\n.E.E.E.E\nE.E.E.E.\n.E.E.E.E\nE.E.E.E.\n.E.E.E.E\nE.E.E.E.\n"},
      {178, ".EEE.EEE\nEE.EEE.E\n.EEE.EEE\nEE.EEE.E\n.EEE.EEE\nEE.EEE.E\n.EEE.EEE\nEE.EEE.E\n"},
      {219, "EEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\nEEEEEEEE\n"},
      {205, "........\n........\nEEEEEEEE\n........\nEEEEEEEE\n........\n........\n........\n"},
      {' ', "........\n........\n........\n........\n........\n........\n........\n........\n"},
  };
  for (const Case& c : cases) {
    ResetGraphicsState();
    SetColor(14);
    // The cast is needed because codes above 127 do not fit a signed char, and the zero ends the
    // one-character string.
    const char text[] = {static_cast<char>(c.ch), '\0'};
    OutTextXY(100, 50, text);
    EXPECT_EQ(Picture(100, 50, 107, 57), c.picture) << "character " << int{c.ch};
    // Equal counts mean that the glyph painted nothing outside its 8 x 8 cell.
    EXPECT_EQ(Count(14), Count(14, 100, 50, 107, 57)) << "character " << int{c.ch};
  }
}

TEST_F(GraphicsTest, DefaultFontPaintsGlyphPixelsOnlyInEightPixelCells) {
  FillScreen(9);
  SetColor(14);
  OutTextXY(20, 30, "\xDB\xB0\xDB");
  // A full block paints all 64 pixels of its cell and the light shade 16, so the three cells add
  // up to 64 + 16 + 64 = 144.
  EXPECT_EQ(Count(14, 20, 30, 27, 37), 64);
  EXPECT_EQ(Count(14, 28, 30, 35, 37), 16);
  EXPECT_EQ(Count(9, 28, 30, 35, 37), 48);  // the shade's gaps keep what was there
  EXPECT_EQ(Count(14, 36, 30, 43, 37), 64);
  EXPECT_EQ(Count(14), 144);
  EXPECT_EQ(Count(0), 0);
}

TEST_F(GraphicsTest, TextIsClippedAtTheScreenEdges) {
  SetColor(5);
  // Columns 636 to 639 and rows 476 to 479 of the first block are visible, 16 pixels. The second
  // block would begin at column 644, outside the screen.
  OutTextXY(636, 476, "\xDB\xDB");
  EXPECT_EQ(Count(5), 16);
  OutTextXY(-4, -4, "\xDB");
  EXPECT_EQ(Count(5, 0, 0, 3, 3), 16);
  SetTextStyle(GothicFont, 0, 0);
  OutTextXY(630, 470, "WWWW");
  OutTextXY(-10, -10, "WWWW");
  // The two clipped blocks gave 32 pixels, so a higher count shows that the gothic text cut by the
  // edges still painted its visible part.
  EXPECT_GT(Count(5), 32);
}

TEST_F(GraphicsTest, StrokedFontsHaveTheirCapitalsTopAtTheGivenPoint) {
  struct Case {
    int16_t font;
    int capitalHeight;  // rows from the capitals' top to their baseline
    int minAdvance;
    int maxAdvance;
  };
  // The gothic capitals run from about 19 to 28 pixels wide, the small ones about 6.
  const Case cases[] = {{GothicFont, 21, 17, 25}, {SmallFont, 7, 5, 8}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    SetTextStyle(c.font, 0, 0);
    SetColor(15);
    OutTextXY(200, 100, "H");
    const Box box = Bounds(15);
    // The y given to OutTextXY is the top of the capitals, not the baseline: the gothic H spans
    // rows 100 to 121 and the small one 100 to 107.
    EXPECT_EQ(box.y1, 100) << "font " << c.font << "\n" << Picture(195, 95, 230, 130);
    EXPECT_EQ(box.y2, 100 + c.capitalHeight) << "font " << c.font;
    EXPECT_GE(box.x1, 200) << "font " << c.font;
    EXPECT_LE(box.x1, 204) << "font " << c.font;
    const int16_t advance = StrokedGlyph(c.font, 'H').advance;
    EXPECT_GE(advance, c.minAdvance) << "font " << c.font;
    EXPECT_LE(advance, c.maxAdvance) << "font " << c.font;
    // The next character starts one advance on.
    ResetGraphicsState();
    // The reset also put back the default font, so the font must be chosen again. The colour need
    // not be, as the reset leaves it at 15.
    SetTextStyle(c.font, 0, 0);
    OutTextXY(200, 100, "HH");
    EXPECT_EQ(Bounds(15).x2, box.x2 + advance) << "font " << c.font;
  }
}

TEST_F(GraphicsTest, StrokedTextPaintsItsStrokesOnly) {
  FillScreen(9);
  SetTextStyle(GothicFont, 0, 0);
  SetColor(0);
  OutTextXY(10, 200, "qUiLLmArK");
  EXPECT_GT(Count(0), 200);
  // The text may only turn 9 into 0, so the two colours together must still fill the screen.
  EXPECT_EQ(Count(0) + Count(9), ScreenWidth * ScreenHeight);
  const Box box = Bounds(0);
  EXPECT_GE(box.x1, 10);
  // Nine characters at no more than 23 columns each, counted from column 10.
  EXPECT_LE(box.x2, 10 + 9 * 23);
}

TEST_F(GraphicsTest, StrokedFontsDrawUnknownCharactersAsBlanks) {
  SetTextStyle(SmallFont, 0, 0);
  OutTextXY(100, 100, "\x01\xB1");
  EXPECT_EQ(Count(15), 0);
  // An unknown character has no strokes but moves on by the width of a blank, so the text after it
  // keeps its spacing.
  EXPECT_EQ(StrokedGlyph(SmallFont, 0xB1).advance, StrokedGlyph(SmallFont, ' ').advance);
  EXPECT_TRUE(StrokedGlyph(SmallFont, 0xB1).points.empty());
}

TEST_F(GraphicsTest, ImagesRoundTripAndKeepTheirSize) {
  for (int y = 0; y < 40; ++y) {
    // Neighbouring pixels differ in both directions, so a shifted row or swapped axes would change
    // the picture.
    for (int x = 0; x < 30; ++x) PutPixel(100 + x, 200 + y, static_cast<uint8_t>((x * 7 + y) % 16));
  }
  const std::string before = Picture(100, 200, 129, 239);
  // An image is a header of four bytes, the width and then the height with the low byte first,
  // followed by one byte per pixel: 4 + 1200 = 1204 here.
  ASSERT_EQ(ImageSize(100, 200, 129, 239), 4u + 30u * 40u);
  std::vector<uint8_t> image(ImageSize(100, 200, 129, 239));
  GetImage(100, 200, 129, 239, image.data());
  EXPECT_EQ(image[0] | (image[1] << 8), 30);
  EXPECT_EQ(image[2] | (image[3] << 8), 40);

  // Covers the source and a margin around it, so the picture can only come back from the stored
  // bytes, and the margin shows whether PutImage writes past its rectangle.
  Solid(3);
  Bar(90, 190, 140, 250);
  PutImage(100, 200, image.data(), NormalPut);
  EXPECT_EQ(Picture(100, 200, 129, 239), before);
  EXPECT_EQ(GetPixel(99, 200), 3);
  EXPECT_EQ(GetPixel(130, 239), 3);

  PutImage(300, 10, image.data(), NormalPut);
  EXPECT_EQ(Picture(300, 10, 329, 49), before);
}

TEST_F(GraphicsTest, ImagesAreClippedWhenPutAtTheScreenEdges) {
  for (int y = 0; y < 20; ++y) {
    // The colours run from 1 to 15 and never reach 0, so after a reset Count(0) gives exactly the
    // pixels the image did not touch.
    for (int x = 0; x < 20; ++x) PutPixel(x + 50, y + 50, static_cast<uint8_t>(1 + (x + y) % 15));
  }
  std::vector<uint8_t> image(ImageSize(50, 50, 69, 69));
  GetImage(50, 50, 69, 69, image.data());
  ResetGraphicsState();

  PutImage(630, 470, image.data(), NormalPut);
  EXPECT_EQ(Count(0), ScreenWidth * ScreenHeight - 100);
  // The screen's last pixel shows column 9 of row 9 of the image, which is byte 4 + 9 * 20 + 9 =
  // 193. Rows keep their stored length of 20 even when clipped.
  EXPECT_EQ(GetPixel(639, 479), image[4 + 9 * 20 + 9]);

  ResetGraphicsState();
  // Five columns and eight rows are cut off, leaving 15 x 12 pixels, and the screen's corner shows
  // column 5 of row 8.
  PutImage(-5, -8, image.data(), NormalPut);
  EXPECT_EQ(Count(0), ScreenWidth * ScreenHeight - 15 * 12);
  EXPECT_EQ(GetPixel(0, 0), image[4 + 8 * 20 + 5]);

  ResetGraphicsState();
  PutImage(700, 10, image.data(), NormalPut);
  PutImage(10, -30, image.data(), NormalPut);
  EXPECT_EQ(Count(0), ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, ImagesOfRectanglesPastTheEdgeHoldColourZeroThere) {
  FillScreen(8);
  std::vector<uint8_t> image(ImageSize(630, 470, 649, 489));
  GetImage(630, 470, 649, 489, image.data());
  EXPECT_EQ(image[0], 20);
  EXPECT_EQ(image[2], 20);
  EXPECT_EQ(image[4], 8);               // (630, 470)
  // The rectangle keeps its full width of 20 although only 10 columns are on the screen, so column
  // 10 of the image stands for x = 640.
  EXPECT_EQ(image[4 + 10], 0);          // (640, 470)
  EXPECT_EQ(image[4 + 10 * 20], 0);     // (630, 480)
  EXPECT_EQ(image[4 + 9 * 20 + 9], 8);  // (639, 479)
}

TEST_F(GraphicsTest, EveryDrawingCallMovesTheGeneration) {
  // A single pixel of colour 5 behind its four header bytes. It is static because a lambda without
  // captures, as a function pointer needs, cannot use an ordinary local.
  static const uint8_t image[] = {1, 0, 1, 0, 5};
  // Most of these draw entirely off the screen: the generation has to move with each call, whether
  // or not a pixel changes.
  const std::vector<void (*)()> calls = {
      [] { PutPixel(-1, -1, 3); },     [] { Bar(700, 700, 800, 800); },
      [] { Line(-5, -5, -9, -9); },    [] { PieSlice(-100, -100, 0, 360, 5); },
      [] { OutTextXY(1000, 0, "A"); }, [] { PutImage(0, 0, image, NormalPut); },
      [] { ResetGraphicsState(); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    const uint32_t before = FramebufferGeneration();
    calls[i]();
    EXPECT_NE(FramebufferGeneration(), before) << "call " << i;
  }
  // PutImage had set this pixel to 5; the reset, last in the list, must have cleared it.
  EXPECT_EQ(FramebufferPixels()[0], 0);
}

TEST_F(GraphicsTest, GraphResultIsReadAndCleared) {
  struct Case {
    int16_t driver, mode, expected;
  };
  const Case cases[] = {
      {CgaDriver, CgaHiMode, GrFileNotFound},
      {EgaDriver, 1, GrFileNotFound},
      {42, 0, GrInvalidDriver},
      {-7, 0, GrInvalidDriver},
      {VgaDriver, 1, GrInvalidMode},
      {VgaDriver, VgaHiMode, GrOk},
      {DetectDriver, 0, GrOk},
  };
  for (const Case& c : cases) {
    InitGraph(c.driver, c.mode, " ");
    EXPECT_EQ(GraphResult(), c.expected) << "driver " << c.driver << " mode " << c.mode;
    // Reading the result sets it back to GrOk, so a second read no longer reports the error and no
    // case passes its code to the next.
    EXPECT_EQ(GraphResult(), GrOk) << "driver " << c.driver << " mode " << c.mode;
  }
}

TEST_F(GraphicsTest, StartingTheGraphicsClearsTheScreenAndTheDrawingState) {
  FillScreen(4);
  SetColor(3);
  SetTextStyle(GothicFont, 0, 0);
  InitGraph(VgaDriver, VgaHiMode, " ");
  ASSERT_EQ(GraphResult(), GrOk);
  EXPECT_EQ(Count(0), ScreenWidth * ScreenHeight);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(CurrentFont(), DefaultFont);
}

TEST_F(GraphicsTest, DetectionAndRegistrationFindTheLinkedDriverAndFonts) {
  // Neither value is a possible answer here, so a call that left one unset would be noticed.
  int16_t driver = -1;
  int16_t mode = -1;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, VgaDriver);
  EXPECT_EQ(mode, VgaHiMode);
  EXPECT_GE(RegisterBGIdriver(), 0);
  EXPECT_GE(RegisterBGIfont(SmallFont), 0);
  EXPECT_GE(RegisterBGIfont(GothicFont), 0);
  EXPECT_EQ(GraphResult(), GrOk);

  // A refused font is reported twice, by the negative return value and through GraphResult.
  EXPECT_LT(RegisterBGIfont(3), 0);
  EXPECT_EQ(GraphResult(), GrInvalidFont);
}

TEST_F(GraphicsTest, AnUnknownFontLeavesTheFontAsItWas) {
  SetTextStyle(SmallFont, 0, 0);
  // The refused call must not fall back to the default font; SmallFont was chosen first to make
  // that visible.
  SetTextStyle(7, 0, 0);
  EXPECT_EQ(CurrentFont(), SmallFont);
  EXPECT_EQ(GraphResult(), GrInvalidFont);
}

TEST_F(GraphicsTest, ErrorTextsTellTheCodesApart) {
  const int16_t codes[] = {GrOk,          GrNotDetected, GrFileNotFound, GrInvalidDriver,
                           GrInvalidMode, GrInvalidFont};
  std::vector<std::string> texts;
  for (const int16_t code : codes) {
    texts.emplace_back(GraphErrorMsg(code));
    EXPECT_FALSE(texts.back().empty()) << code;
  }
  // std::unique only finds equal neighbours, so the texts must be sorted first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  EXPECT_FALSE(GraphErrorMsg(-99).empty());
}

}  // namespace
