// The screen's texts as the graphics operations leave them: draw, paint over, take and put
// an image, and read the cells and the rows.
#include "machine/visible_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/graphics.h"

namespace {

using Rows = std::vector<std::string>;

class VisibleTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGraphicsState(); }
};

void Fill(uint8_t colour, int x1, int y1, int x2, int y2) {
  SetFillStyle(SolidFill, colour);
  Bar(x1, y1, x2, y2);
}

void Text(int x, int y, const std::string& text, uint8_t colour = 15) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

std::vector<uint8_t> Image(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> image(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, image.data());
  return image;
}

TEST_F(VisibleTextTest, EachPrintableCharacterIsRecordedInItsCellWithItsColour) {
  Text(100, 50, "Ab");
  Text(300, 200, "~!", 14);
  const std::vector<TextCell> cells = VisibleCells();
  ASSERT_EQ(cells.size(), 4u);
  const struct {
    int x;
    int y;
    char ch;
    uint8_t colour;
  } expected[] = {{100, 50, 'A', 15}, {108, 50, 'b', 15}, {300, 200, '~', 14}, {308, 200, '!', 14}};
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[i].x, expected[i].x);
    EXPECT_EQ(cells[i].y, expected[i].y);
    EXPECT_EQ(cells[i].width, 8);
    EXPECT_EQ(cells[i].height, 8);
    EXPECT_EQ(cells[i].ch, expected[i].ch);
    EXPECT_EQ(cells[i].colour, expected[i].colour);
  }
  EXPECT_EQ(VisibleText(), "Ab\n~!\n");
}

// Blanks, the shades, the triangles, the block and control characters paint or leave pixels
// but are no words; nor is a character that shows nothing on its background, nor one that
// the screen's edge cuts.
TEST_F(VisibleTextTest, WhatIsNoWordIsLeftOut) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    Rows rows;
  };
  const std::vector<Case> cases{
      {"blanks between words", [] { Text(16, 16, "a   b"); }, {"a b"}},
      {"the desktop's shades", [] { Text(16, 16, "x\xB0\xB1\xB2y"); }, {"x y"}},
      {"the scroll bar's triangles", [] { Text(16, 16, "\x1E\x1F"); }, {}},
      {"the block", [] { Text(16, 16, "\xDB"); }, {}},
      {"control characters and DEL", [] { Text(16, 16, std::string("\x01\x7F", 2)); }, {}},
      {"grey on grey",
       [] {
         Fill(7, 0, 0, 100, 100);
         Text(16, 16, "hidden", 7);
       },
       {}},
      {"past the right edge", [] { Text(628, 16, "abc"); }, {"a"}},
      {"above the top", [] { Text(16, -1, "abc"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGraphicsState();
    c.draw();
    EXPECT_EQ(VisibleTextRows(), c.rows);
  }
}

// "ABC" at (16, 16): B's cell is x 24 to 31, y 16 to 23.
TEST_F(VisibleTextTest, WhateverPaintsOverACellTakesItsCharacterAway) {
  struct Case {
    const char* name;
    std::function<void()> paint;
    Rows rows;
  };
  const std::vector<Case> cases{
      {"a bar over B", [] { Fill(1, 24, 16, 31, 23); }, {"A C"}},
      {"a bar over one pixel of B", [] { Fill(1, 31, 23, 31, 40); }, {"A C"}},
      {"a bar beside the text", [] { Fill(1, 40, 16, 60, 23); }, {"ABC"}},
      {"a bar just below the cells", [] { Fill(1, 16, 24, 40, 30); }, {"ABC"}},
      {"an underline one pixel below", [] { Line(24, 24, 31, 24); }, {"ABC"}},
      {"a line through A and B", [] { Line(16, 20, 31, 20); }, {"C"}},
      {"a slanting line through C", [] { Line(33, 10, 38, 30); }, {"AB"}},
      {"a pixel in C", [] { PutPixel(39, 23, 4); }, {"AB"}},
      {"a pie slice over A", [] { PieSlice(18, 18, 0, 360, 3); }, {"BC"}},
      {"a text over B", [] { Text(24, 16, "x", 4); }, {"AxC"}},
      {"a text two pixels off", [] { Text(18, 18, "yz", 4); }, {"yz"}},
      {"a text whose cells touch none", [] { Text(40, 16, "D"); }, {"ABCD"}},
      {"the block in the background's colour", [] { Text(24, 16, "\xDB", 0); }, {"A C"}},
      {"a blank over B", [] { Text(24, 16, " ", 4); }, {"ABC"}},
      {"a mark over B", [] { OutMarkXY(24, 16, "_"); }, {"A C"}},
      {"a mark in the next cell", [] { OutMarkXY(41, 16, "_"); }, {"ABC"}},
      {"an image put over C",
       [] {
         const std::vector<uint8_t> blank = Image(100, 100, 107, 107);
         PutImage(32, 16, blank.data(), NormalPut);
       },
       {"AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGraphicsState();
    Text(16, 16, "ABC");
    c.paint();
    EXPECT_EQ(VisibleTextRows(), c.rows);
  }
}

// A shadow is the text drawn again a pixel or two off: one sees the text once.
TEST_F(VisibleTextTest, ATextOverItsShadowReadsOnce) {
  Text(239, 196, "Error Opening File !", 0);
  Text(240, 197, "Error Opening File !", 14);
  EXPECT_EQ(VisibleTextRows(), Rows{"Error Opening File !"});
  for (const TextCell& cell : VisibleCells()) EXPECT_EQ(cell.colour, 14) << cell.ch;
}

TEST_F(VisibleTextTest, RowsAreTheTextLinesOfOneEightPixelBandReadLeftToRight) {
  Text(300, 100, "right");
  Text(20, 103, "left");
  Text(150, 107, "middle");
  Text(400, 108, "next");
  Text(20, 70, "top");
  EXPECT_EQ(VisibleTextRows(), (Rows{"top", "left middle right", "next"}));
  EXPECT_EQ(VisibleText(), "top\nleft middle right\nnext\n");
}

TEST_F(VisibleTextTest, AStrokedTextsCellsRunOverEachAdvanceFromItsLine) {
  SetTextStyle(SmallFont, 0, 0);
  Text(100, 200, "Is it");
  SetTextStyle(GothicFont, 0, 0);
  Text(100, 300, "Wq");
  SetTextStyle(DefaultFont, 0, 0);
  EXPECT_EQ(VisibleTextRows(), (Rows{"Is it", "Wq"}));
  const std::vector<TextCell> cells = VisibleCells();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].x, 100);
  EXPECT_EQ(cells[0].lineY, 200);
  for (size_t i = 0; i + 1 < cells.size(); ++i) {
    if (cells[i].lineY == cells[i + 1].lineY && cells[i].ch != 's') {
      EXPECT_EQ(cells[i].x + cells[i].width, cells[i + 1].x) << cells[i].ch << " and the next";
    }
  }
  // The gothic q's tail reaches well below its line's eight pixels; a bar across the tail
  // alone still paints over its cell.
  const TextCell& q = cells[5];
  ASSERT_EQ(q.ch, 'q');
  EXPECT_GT(q.y + q.height, 300 + 21);
  Fill(2, q.x, q.y + q.height - 1, q.x + q.width - 1, q.y + q.height - 1);
  EXPECT_EQ(VisibleTextRows(), (Rows{"Is it", "W"}));
}

TEST_F(VisibleTextTest, APutImageBringsBackTheTextsItHeldWhereItIsPut) {
  Text(40, 40, "kept");
  Text(40, 60, "also");
  const std::vector<uint8_t> image = Image(30, 30, 100, 70);
  Fill(1, 0, 0, 200, 200);
  Text(50, 50, "dialog");
  EXPECT_EQ(VisibleTextRows(), Rows{"dialog"});

  PutImage(30, 30, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), (Rows{"kept", "also"}));
  PutImage(330, 230, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), (Rows{"kept", "also", "kept", "also"}));
  const std::vector<TextCell> cells = VisibleCells();
  ASSERT_EQ(cells.size(), 16u);
  EXPECT_EQ(cells[8].x, 340);
  EXPECT_EQ(cells[8].lineY, 240);
  EXPECT_EQ(cells[8].colour, 15);
  // Put where the screen's edge cuts it, the image brings back only what shows whole.
  ResetGraphicsState();
  PutImage(600, 30, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), (Rows{"kep", "als"}));
}

TEST_F(VisibleTextTest, AnImageBringsBackACellItCutOnlyWhereTheRestIsAsItWas) {
  Text(40, 40, "AB");  // B's cell: x 48 to 55
  const std::vector<uint8_t> image = Image(30, 30, 51, 60);
  Fill(1, 30, 30, 51, 60);
  EXPECT_EQ(VisibleTextRows(), Rows{});
  PutImage(30, 30, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), Rows{"AB"}) << "the part of B outside the image is as it was";

  Fill(1, 30, 30, 51, 60);
  PutPixel(54, 41, 4);
  PutImage(30, 30, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), Rows{"A"}) << "the part of B outside the image was painted";
}

TEST_F(VisibleTextTest, AnImageTakenAgainAtItsAddressBringsBackTheNewTexts) {
  std::vector<uint8_t> image(ImageSize(0, 0, 99, 99));
  Text(10, 10, "first");
  GetImage(0, 0, 99, 99, image.data());
  ResetGraphicsState();
  Text(10, 10, "second");
  GetImage(0, 0, 99, 99, image.data());
  Fill(1, 0, 0, 99, 99);
  PutImage(0, 0, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), Rows{"second"});
}

// The pixels an image holds are what it shows when put, whatever the screen was since.
TEST_F(VisibleTextTest, ClearingTheScreenTakesItsTextsButNotAnImagesOnes) {
  Text(10, 10, "kept");
  const std::vector<uint8_t> image = Image(0, 0, 99, 99);
  ResetGraphicsState();
  EXPECT_EQ(VisibleText(), "");
  PutImage(200, 200, image.data(), NormalPut);
  EXPECT_EQ(VisibleText(), "kept\n");
}

// An image whose bytes changed after it was taken brings back no text its pixels lost.
TEST_F(VisibleTextTest, AnImageBringsBackOnlyTheTextsItsPixelsStillShow) {
  Text(0, 0, "ab");
  std::vector<uint8_t> image = Image(0, 0, 15, 7);
  image[4 + 3 * 16 + 9] ^= 1;  // a pixel of b's box
  Fill(1, 0, 0, 99, 99);
  PutImage(0, 0, image.data(), NormalPut);
  EXPECT_EQ(VisibleTextRows(), Rows{"a"});
}

}  // namespace
