// Pixel tests of the drawing kit on the real framebuffer.
#include "toolkit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/graphics.h"
#include "machine/heap.h"
#include "machine/visible_text.h"

namespace {

// The framebuffer, the current colour and font, and the heap outlive a test, so each test starts
// from a reset drawing state and a heap of the default size. Without this, a region left saved or
// the smaller heap of the 203 test would reach the next one.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphicsState();
    SetHeapSize(DefaultHeapBytes);
  }
};

// Leaves the solid fill in this colour current. Tests use it to give the screen a colour their
// drawing does not use, so that untouched pixels can be told from drawn ones.
void FillScreen(uint8_t colour) {
  SetFillStyle(SolidFill, colour);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

// True when every pixel of the rectangle has the colour.
bool All(uint8_t colour, int x1, int y1, int x2, int y2) {
  // Both corners are inclusive, so a single row or column is given by equal coordinates. A
  // rectangle with no pixels counts as a match.
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (GetPixel(x, y) != colour) return false;
    }
  }
  return true;
}

int Count(uint8_t colour, int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += GetPixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

// Comparing this with the count expected for a shape also catches pixels of that colour drawn
// outside it.
int CountScreen(uint8_t colour) {
  return Count(colour, 0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

std::vector<uint8_t> Screen() {
  // The pointers select the vector's range constructor, which copies the framebuffer, one byte a
  // pixel. Later drawing therefore leaves the snapshot alone.
  return {FramebufferPixels(), FramebufferPixels() + ScreenWidth * ScreenHeight};
}

TEST_F(KitTest, ButtonsSpanEightPixelsACharacterPlusTwenty) {
  struct Case {
    const char* caption;
    int x;
    int right;
  };
  // The right edge is x + 8 * length + 20: "File" gives 8 + 32 + 20 = 60 and "Report" 116 + 48 +
  // 20 = 184. The next button starts 2 pixels further on, at 62 after "File".
  const Case cases[] = {{"File", 8, 60},
                        {"List", 62, 114},
                        {"Report", 116, 184},
                        {"About", 186, 246},
                        {"Quit", 248, 300}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    // A black caption leaves just grey and black inside the edges, which the pixel count at the
    // end of the loop relies on.
    SetColor(0);
    DrawButton(c.caption, c.x, 18, 1, 1);
    // Nothing around the button is touched.
    EXPECT_TRUE(All(0, c.x - 1, 17, c.right + 1, 17)) << c.caption;
    EXPECT_TRUE(All(0, c.x - 1, 37, c.right + 1, 37)) << c.caption;
    EXPECT_TRUE(All(0, c.x - 1, 17, c.x - 1, 37)) << c.caption;
    EXPECT_TRUE(All(0, c.right + 1, 17, c.right + 1, 37)) << c.caption;
    // Top and left white, bottom and right black, the bottom-right edges drawn last.
    EXPECT_TRUE(All(15, c.x, 18, c.right - 1, 18)) << c.caption;
    EXPECT_TRUE(All(15, c.x, 18, c.x, 35)) << c.caption;
    // The black edges own the two shared corners, (x, 36) and (right, 18), so the white ones are
    // checked one pixel shorter, to right - 1 and to row 35.
    EXPECT_TRUE(All(0, c.x, 36, c.right, 36)) << c.caption;
    EXPECT_TRUE(All(0, c.right, 18, c.right, 36)) << c.caption;
    EXPECT_TRUE(All(7, c.x + 1, 19, c.right - 1, 22)) << c.caption;  // grey above the text
    // Rows 19 to 35 are 17 rows. For "File" the inside is 51 pixels wide, so grey and black
    // together must make 867 pixels; a lower sum means that some other colour got in.
    EXPECT_EQ(Count(7, c.x + 1, 19, c.right - 1, 35) + Count(0, c.x + 1, 19, c.right - 1, 35),
              (c.right - c.x - 1) * 17)
        << c.caption;
  }
}

TEST_F(KitTest, PressedButtonsSwapTheEdgeColours) {
  // A state of 1 draws the raised button; these values show that anything else, not just 0, draws
  // it pressed.
  for (const int state : {0, 2, -1}) {
    ResetGraphicsState();
    DrawButton("File", 8, 18, 1, state);
    EXPECT_TRUE(All(0, 8, 18, 59, 18)) << "state " << state;
    EXPECT_TRUE(All(0, 8, 18, 8, 35)) << "state " << state;
    EXPECT_TRUE(All(15, 8, 36, 60, 36)) << "state " << state;
    EXPECT_TRUE(All(15, 60, 18, 60, 36)) << "state " << state;
  }
}

TEST_F(KitTest, TheHotLetterIsUnderlinedOnePixelBelowItsCell) {
  struct Case {
    int hot;
    int underlineFrom;  // 0 for none
  };
  // "File" at (8, 18), inside x 9 to 59: letter n's cell starts at x 18 + 8 (n - 1). Letters 5
  // and 6 lie past the caption's end, and 6 reaches past the button's right edge.
  const Case cases[] = {{0, 0}, {1, 18}, {3, 34}, {5, 50}, {6, 58}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    // On a black screen the pixel right of an underline that runs past the button would be black
    // too, and the check for its end would fail.
    FillScreen(9);
    SetColor(0);
    DrawButton("File", 8, 18, c.hot, 1);
    if (c.underlineFrom == 0) {
      // The caption's cells cover rows 23 to 30, so without a hot letter row 31 is plain grey from
      // edge to edge.
      EXPECT_TRUE(All(7, 9, 31, 59, 31)) << "hot " << c.hot;
      continue;
    }
    const int to = c.underlineFrom + 7;
    EXPECT_TRUE(All(0, c.underlineFrom, 31, to, 31)) << "hot " << c.hot;
    // The count stops at the inside's last column, 59. For letter 6 the underline runs from 58 to
    // 65, so 59 - 58 + 1 = 2 of its pixels are counted here.
    EXPECT_EQ(Count(0, 9, 31, 59, 31), std::min(to, 59) - c.underlineFrom + 1) << "hot " << c.hot;
    EXPECT_NE(GetPixel(c.underlineFrom - 1, 31), 0) << "hot " << c.hot;
    if (to + 1 != 60) {
      EXPECT_NE(GetPixel(to + 1, 31), 0) << "hot " << c.hot;
    }
  }
}

TEST_F(KitTest, TheCaptionIsWrittenInTheCurrentColourAndFont) {
  SetColor(4);
  DrawButton("L", 100, 100, 0, 1);
  // The 'L' of the 8x8 font at (110, 105): its left stroke starts at the cell's top row.
  EXPECT_GT(Count(4, 110, 105, 117, 112), 8);
  // Rows 101 to 104 and 113 to 117 are the inside above and below the caption's cell, where
  // nothing may be in the caption's colour.
  EXPECT_EQ(Count(4, 101, 101, 127, 104), 0);
  EXPECT_EQ(Count(4, 101, 113, 127, 117), 0);
  // The black of the edges drawn last stays current, not the caption's colour.
  EXPECT_EQ(GetColor(), 0);
}

// Checks that the box (x, y, w, h) has a ring of the colour at each inset; returns how many
// pixels the rings cover.
int ExpectRings(uint8_t colour, int x, int y, int w, int h, const std::vector<int>& insets) {
  int pixels = 0;
  for (const int d : insets) {
    EXPECT_TRUE(All(colour, x + d, y + d, x + w - d, y + d)) << "top, inset " << d;
    EXPECT_TRUE(All(colour, x + d, y + h - d, x + w - d, y + h - d)) << "bottom, inset " << d;
    EXPECT_TRUE(All(colour, x + d, y + d, x + d, y + h - d)) << "left, inset " << d;
    EXPECT_TRUE(All(colour, x + w - d, y + d, x + w - d, y + h - d)) << "right, inset " << d;
    // A box of width w covers w + 1 pixels, and an inset takes d from both ends. The four corners
    // belong to two sides, hence the - 4. For 60 by 40 at inset 3: 2 * 55 + 2 * 35 - 4 = 176.
    pixels += 2 * (w + 1 - 2 * d) + 2 * (h + 1 - 2 * d) - 4;
  }
  return pixels;
}

TEST_F(KitTest, FillBoxRingsStartThreeInsideAndStepByTwo) {
  struct Case {
    int rings;
    std::vector<int> insets;
  };
  // Zero or a negative number of rings leaves a plain filled box.
  const Case cases[] = {{0, {}}, {-2, {}}, {1, {3}}, {3, {3, 5, 7}}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    SetColor(14);
    FillBox(100, 100, 60, 40, 1, c.rings);
    EXPECT_EQ(GetColor(), 14) << "rings " << c.rings;
    EXPECT_EQ(Count(1, 100, 100, 160, 140) + Count(14, 100, 100, 160, 140), 61 * 41)
        << "rings " << c.rings;
    const int ringPixels = ExpectRings(14, 100, 100, 60, 40, c.insets);
    // Three rings cover 176 + 160 + 144 = 480 pixels. The whole screen is counted, so a ring too
    // many or one outside the box fails here.
    EXPECT_EQ(CountScreen(14), ringPixels) << "rings " << c.rings;
    EXPECT_EQ(CountScreen(1) + CountScreen(14), 61 * 41) << "rings " << c.rings;
  }
}

TEST_F(KitTest, RingFrameDrawsRingsFromTheEdgeAndFillsNothing) {
  struct Case {
    int rings;
    std::vector<int> insets;
  };
  const Case cases[] = {{0, {}}, {-1, {}}, {1, {0}}, {2, {0, 2}}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    FillScreen(9);
    SetColor(3);
    RingFrame(50, 60, 30, 20, 12, c.rings);
    // The ring colour becomes current even when no ring is drawn.
    EXPECT_EQ(GetColor(), 12) << "rings " << c.rings;
    const int ringPixels = ExpectRings(12, 50, 60, 30, 20, c.insets);
    EXPECT_EQ(CountScreen(12), ringPixels) << "rings " << c.rings;
    // All pixels off the rings must still have the background's colour, the ones between two rings
    // included.
    EXPECT_EQ(CountScreen(9) + ringPixels, ScreenWidth * ScreenHeight) << "rings " << c.rings;
  }
}

TEST_F(KitTest, ShadowPanelCastsAnElevenPixelShadowRightAndDown) {
  FillScreen(7);
  // The panel covers (190, 150) to (440, 210), 251 by 61 pixels. The shadow is two black bars,
  // each starting 11 pixels in from the panel's corner, so it shows just at the right and below.
  ShadowPanel(190, 150, 250, 60, 1, 0);
  EXPECT_TRUE(All(1, 190, 150, 440, 210));
  EXPECT_TRUE(All(0, 441, 161, 451, 221));
  EXPECT_TRUE(All(0, 201, 211, 451, 221));
  EXPECT_EQ(CountScreen(1), 251 * 61);
  EXPECT_EQ(CountScreen(0), 11 * 61 + 251 * 11 - 11 * 11);  // the bars share a corner
  // These four points lie just outside the shadow: above its right bar, left of its lower bar,
  // right of it and below it.
  EXPECT_EQ(GetPixel(441, 160), 7);
  EXPECT_EQ(GetPixel(200, 211), 7);
  EXPECT_EQ(GetPixel(452, 221), 7);
  EXPECT_EQ(GetPixel(451, 222), 7);
}

TEST_F(KitTest, LabelFieldFillsOneRowBelowItsHeightInsideASunkenFrame) {
  // Red and the Gothic font are set first so that the checks below can tell that LabelField itself
  // changed both.
  SetColor(4);
  SetTextStyle(GothicFont, 0, 0);
  LabelField(58, 39, 570, 14, "");
  EXPECT_EQ(GetColor(), 0);
  EXPECT_EQ(CurrentFont(), DefaultFont);
  EXPECT_TRUE(All(7, 58, 39, 628, 39));
  EXPECT_TRUE(All(7, 58, 54, 628, 54));  // one row more than the height
  EXPECT_TRUE(All(0, 58, 55, 628, 55));
  // The sunken frame (59, 40)-(627, 53): black top and left, white bottom and right.
  EXPECT_TRUE(All(0, 59, 40, 626, 40));
  EXPECT_TRUE(All(0, 59, 40, 59, 52));
  EXPECT_TRUE(All(15, 59, 53, 627, 53));
  EXPECT_TRUE(All(15, 627, 40, 627, 53));
  EXPECT_TRUE(All(7, 60, 41, 626, 52));
  EXPECT_TRUE(All(7, 58, 39, 58, 54));
  EXPECT_TRUE(All(7, 628, 39, 628, 54));
}

TEST_F(KitTest, LabelFieldCentresItsTextInTheSmallFont) {
  LabelField(100, 100, 100, 14, "AB");
  // At (100 + 50 - 6, 100 + 7 - 5): the small capitals' top is the text's top.
  int top = -1;
  int left = ScreenWidth;
  int right = -1;
  // The search stays inside the frame, whose black top and left lines at 101 would be taken for
  // text. If there is no text, top stays -1 and the check fails.
  for (int y = 102; y <= 113 && top < 0; ++y) {
    if (Count(0, 102, y, 198, y) > 0) top = y;
  }
  for (int x = 102; x <= 198; ++x) {
    if (Count(0, x, 102, x, 112) == 0) continue;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  EXPECT_EQ(top, 102);
  EXPECT_GE(left, 144);
  EXPECT_LE(right, 144 + 2 * 8);
  EXPECT_TRUE(All(7, 102, 109 + 1, 198, 112));  // no text below the capitals' baseline
}

TEST_F(KitTest, BevelFrameIsRaisedForAnyValueButZero) {
  struct Case {
    int raised;
    uint8_t topLeft;
    uint8_t bottomRight;
  };
  const Case cases[] = {{1, 15, 0}, {2, 15, 0}, {-1, 15, 0}, {0, 0, 15}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    FillScreen(8);
    BevelFrame(10, 20, 30, 40, c.raised);
    EXPECT_EQ(GetColor(), c.bottomRight) << "raised " << c.raised;
    EXPECT_TRUE(All(c.topLeft, 10, 20, 39, 20)) << "raised " << c.raised;
    EXPECT_TRUE(All(c.topLeft, 10, 20, 10, 59)) << "raised " << c.raised;
    EXPECT_TRUE(All(c.bottomRight, 10, 60, 40, 60)) << "raised " << c.raised;
    EXPECT_TRUE(All(c.bottomRight, 40, 20, 40, 60)) << "raised " << c.raised;
    // Colour 8 is neither edge colour, so finding it inside shows that the frame fills nothing.
    EXPECT_TRUE(All(8, 11, 21, 39, 59)) << "raised " << c.raised;
  }
}

// Which pixels of the medium shade are lit: 177 alternates, starting unlit at its cell's
// top-left corner.
bool ShadeLit(int x, int y) {
  // At (5, 16) the sum is 0, unlit; at (6, 16) it is 1, lit. The sum must not be negative, because
  // C++ would then give a remainder of -1 for an odd one; the callers keep x at 6 or more and y at
  // 16 or more.
  return (x - 5 + y - 16) % 2 == 1;
}

TEST_F(KitTest, DrawDesktopOnAFreshScreen) {
  const size_t heapBefore = HeapInUse();
  DrawDesktop(2, 7, 1);
  EXPECT_EQ(GetColor(), 7);
  // Whatever heap the drawing takes for copying the strip must be given back by its end.
  EXPECT_EQ(HeapInUse(), heapBefore);
  EXPECT_TRUE(All(0, 0, 0, 4, 479));
  EXPECT_TRUE(All(0, 0, 0, 639, 0));
  for (const int y : {1, 15, 465, 479}) EXPECT_TRUE(All(7, 5, y, 635, y)) << "row " << y;
  EXPECT_TRUE(All(7, 5, 1, 5, 479));
  EXPECT_TRUE(All(7, 636, 1, 636, 479));
  EXPECT_TRUE(All(1, 6, 2, 635, 14));
  EXPECT_TRUE(All(1, 6, 466, 635, 478));
  EXPECT_TRUE(All(0, 637, 32, 639, 479));
  // The band of medium shade from y 16 down through the 27 copies.
  for (int y = 16; y <= 463; ++y) {
    for (int x = 6; x <= 635; ++x) {
      // An assertion ends the test at the first wrong pixel; an expectation could report up to 448
      // * 630 = 282,240 of them.
      ASSERT_EQ(GetPixel(x, y), ShadeLit(x, y) ? 7 : 0) << "at " << x << "," << y;
    }
  }
  // The strip's empty last row lands on row 464; the first text reaches past x 636.
  EXPECT_TRUE(All(0, 6, 464, 635, 464));
  EXPECT_EQ(GetPixel(638, 16), ShadeLit(638, 16) ? 7 : 0);
  // Columns 637 to 639 over 16 rows are 48 pixels, half of them lit. The copies do not reach these
  // columns, which is why they are black from row 32 down.
  EXPECT_EQ(Count(7, 637, 16, 639, 31), 24);
}

TEST_F(KitTest, DrawDesktopCoversWhatWasDrawnBelowTheFirstStrip) {
  DrawDesktop(2, 7, 1);
  const std::vector<uint8_t> fresh = Screen();
  ResetGraphicsState();
  SetFillStyle(SolidFill, 12);
  // The bar starts at row 40, below the first strip, so the copies of that strip have to paint
  // over it.
  Bar(100, 40, 400, 300);
  DrawDesktop(2, 7, 1);
  EXPECT_EQ(Screen(), fresh);
}

TEST_F(KitTest, DrawDesktopPatternsChooseTheShade) {
  struct Case {
    int pattern;
    int litPerCell;  // of the 8x8 cell at (5, 16)
  };
  // The patterns light a quarter, a half and three quarters of a cell's 64 pixels.
  const Case cases[] = {{1, 16}, {2, 32}, {3, 48}};
  for (const Case& c : cases) {
    ResetGraphicsState();
    DrawDesktop(c.pattern, 7, 1);
    // Row 16 to 23 of the cell at x 13 (column 5 is the border line).
    EXPECT_EQ(Count(7, 13, 16, 20, 23), c.litPerCell) << "pattern " << c.pattern;
    // The same cell 16 rows lower lies in the first copy of the strip.
    EXPECT_EQ(Count(7, 13, 32, 20, 39), c.litPerCell) << "pattern " << c.pattern;
  }
}

TEST_F(KitTest, CenterTextCountsEightPixelsACharacter) {
  SetColor(14);
  // Character 0xDB is the full block, which lights its whole cell. Four make 32 pixels, centred on
  // x 320: from 304 to 335.
  CenterText("\xDB\xDB\xDB\xDB", 100);
  EXPECT_TRUE(All(14, 304, 100, 335, 107));
  EXPECT_EQ(CountScreen(14), 32 * 8);
  EXPECT_EQ(GetColor(), 14);

  ResetGraphicsState();
  CenterText("", 100);
  EXPECT_EQ(CountScreen(0), ScreenWidth * ScreenHeight);
}

TEST_F(KitTest, SaveAndRestorePutsTheRectangleBackAndGivesTheHeapBack) {
  for (int y = 100; y <= 150; ++y) {
    // Neighbouring pixels differ in colour, so a picture put back one pixel off would not match
    // the snapshot.
    for (int x = 200; x <= 260; ++x) PutPixel(x, y, static_cast<uint8_t>((x ^ y) & 15));
  }
  const std::vector<uint8_t> before = Screen();
  const size_t heapBefore = HeapInUse();
  const SavedRegion outer = SaveRegion(200, 100, 260, 150);
  EXPECT_GE(HeapInUse(), heapBefore + ImageSize(200, 100, 260, 150));
  FillBox(200, 100, 60, 50, 4, 2);
  const size_t heapMiddle = HeapInUse();
  const SavedRegion inner = SaveRegion(220, 120, 240, 130);
  EXPECT_GT(HeapInUse(), heapMiddle);
  FillBox(220, 120, 20, 10, 2, 0);
  // Regions go back in the reverse order of saving. This one must bring back the colour 4 of the
  // outer box, not the screen from before it.
  RestoreRegion(220, 120, inner);
  EXPECT_EQ(HeapInUse(), heapMiddle);
  EXPECT_TRUE(All(4, 220, 120, 220, 120));
  RestoreRegion(200, 100, outer);
  EXPECT_EQ(HeapInUse(), heapBefore);
  EXPECT_EQ(Screen(), before);
}

// A region drawn again stays saved: it can be drawn once more, and put back at last.
TEST_F(KitTest, RedrawRegionPutsThePictureBackAndKeepsTheBlock) {
  FillBox(30, 40, 20, 10, 6, 1);
  const std::vector<uint8_t> before = Screen();
  const size_t heapBefore = HeapInUse();
  const RegionCorners corners{30, 40, 50, 50};
  const SavedRegion region = SaveRegion(corners);
  const size_t heapSaved = HeapInUse();
  for (const uint8_t colour : {uint8_t{9}, uint8_t{12}}) {
    FillBox(25, 35, 40, 30, colour, 0);
    RedrawRegion(corners, region);
    EXPECT_EQ(HeapInUse(), heapSaved);
    EXPECT_TRUE(All(colour, 25, 35, 65, 39)) << "nothing drawn outside the corners";
    // The box's ring starts at inset 3, on row 43, so rows 40 to 42 are plain colour 6.
    EXPECT_TRUE(All(6, 30, 40, 50, 42)) << "the picture back over colour " << int{colour};
  }
  // Black is what surrounded the box at first, so once the region is back the whole screen can be
  // compared with the snapshot.
  FillBox(25, 35, 40, 30, 0, 0);
  RestoreRegion(corners, region);
  EXPECT_EQ(HeapInUse(), heapBefore);
  EXPECT_EQ(Screen(), before);
}

TEST_F(KitTest, RestoringAnOuterRegionGivesBackTheInnerOnesToo) {
  const size_t heapBefore = HeapInUse();
  const SavedRegion outer = SaveRegion(0, 0, 99, 99);
  // The results are dropped on purpose: these two blocks are never restored, and putting the outer
  // region back must free them as well.
  SaveRegion(10, 10, 50, 50);
  SaveRegion(20, 20, 30, 30);
  RestoreRegion(0, 0, outer);
  EXPECT_EQ(HeapInUse(), heapBefore);
}

// The texts under a dialog come back when it closes, dialogs within dialogs too, and are kept
// outside the heap: a region takes from it just what it took over a screen with no text.
TEST_F(KitTest, RegionsPutBackBringBackTheirTextsAndTakeNoMoreHeap) {
  const RegionCorners outer{100, 100, 400, 300};
  const RegionCorners inner{150, 150, 350, 250};
  const size_t heapBefore = HeapInUse();
  RestoreRegion(outer, SaveRegion(outer));
  DrawDesktop(2, 7, 1);
  SetColor(15);
  OutTextXY(10, 5, "qUiLLmArK");
  SetColor(0);
  DrawButton("File", 8, 18, 1, 1);
  CenterText("under the dialogs", 200);
  const std::string screen = VisibleText();
  ASSERT_EQ(screen, "qUiLLmArK\nFile\nunder the dialogs\n");

  const SavedRegion outerRegion = SaveRegion(outer);
  const size_t heapOuter = HeapInUse();
  // The block is the picture's size rounded up to a multiple of 8, as 13 would become 16. Any heap
  // taken for the texts would break the equality.
  EXPECT_EQ(heapOuter - heapBefore, (ImageSize(100, 100, 400, 300) + 7) / 8 * 8);
  // With its 11-pixel shadow the panel ends at 100 + 289 + 11 = 400 and 100 + 189 + 11 = 300, just
  // the saved corners. The inner panel fits its own corners the same way.
  ShadowPanel(100, 100, 289, 189, 5, 0);
  LabelField(120, 120, 200, 14, "Outer");
  const SavedRegion innerRegion = SaveRegion(inner);
  ShadowPanel(150, 150, 189, 89, 2, 0);
  SetColor(14);
  CenterText("Inner", 180);
  // "Outer" at row 120 lies above the inner panel, which starts at row 150, so it stays visible;
  // the line at row 200 is covered.
  EXPECT_EQ(VisibleText(), "qUiLLmArK\nFile\nOuter\nInner\n");
  RestoreRegion(inner, innerRegion);
  EXPECT_EQ(VisibleText(), "qUiLLmArK\nFile\nOuter\n");
  RestoreRegion(outer, outerRegion);
  EXPECT_EQ(HeapInUse(), heapBefore);
  EXPECT_EQ(VisibleText(), screen);
}

TEST_F(KitTest, ARegionTooLargeForTheHeapEndsTheProgramWith203) {
  SetHeapSize(64 * 1024);
  // This region stays saved, so the next one has to fit in what is left of the 64 KiB.
  SaveRegion(0, 0, 99, 99);
  // The largest rectangle the program saves: 593 by 203.
  EXPECT_EXIT(SaveRegion(20, 20, 612, 222), ::testing::ExitedWithCode(203), "");
}

// The colour and font each operation leaves current, starting from colour 5 and font 4.
TEST_F(KitTest, OperationsLeaveTheirColourAndFontCurrent) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    uint8_t colour;
    int16_t font;
  };
  const std::vector<Case> cases = {
      {"SaveRegion", [] { SaveRegion(0, 0, 9, 9); }, 5, GothicFont},
      {"RestoreRegion", [] { RestoreRegion(0, 0, SaveRegion(0, 0, 9, 9)); }, 5, GothicFont},
      {"DrawButton", [] { DrawButton("Quit", 248, 18, 1, 0); }, 0, GothicFont},
      {"FillBox", [] { FillBox(10, 10, 50, 50, 3, 2); }, 5, GothicFont},
      {"ShadowPanel", [] { ShadowPanel(10, 10, 50, 50, 3, 1); }, 5, GothicFont},
      {"LabelField", [] { LabelField(10, 10, 100, 14, "x"); }, 0, DefaultFont},
      {"BevelFrame raised", [] { BevelFrame(10, 10, 50, 50, 1); }, 0, GothicFont},
      {"BevelFrame sunken", [] { BevelFrame(10, 10, 50, 50, 0); }, 15, GothicFont},
      {"DrawDesktop", [] { DrawDesktop(2, 11, 1); }, 7, GothicFont},
      {"RingFrame", [] { RingFrame(10, 10, 50, 50, 9, 1); }, 9, GothicFont},
      {"RingFrame no rings", [] { RingFrame(10, 10, 50, 50, 9, 0); }, 9, GothicFont},
      {"CenterText", [] { CenterText("Coded", 469); }, 5, GothicFont},
  };
  for (const Case& c : cases) {
    ResetGraphicsState();
    // The SaveRegion case never puts its region back, so the heap is set up afresh for each case.
    SetHeapSize(DefaultHeapBytes);
    SetColor(5);
    SetTextStyle(GothicFont, 0, 0);
    c.draw();
    EXPECT_EQ(GetColor(), c.colour) << c.name;
    EXPECT_EQ(CurrentFont(), c.font) << c.name;
  }
}

// Every fill of the kit is solid, whatever fill was set before.
TEST_F(KitTest, FillsAreSolidWhateverFillWasSet) {
  // This pattern lights 4 of a cell's 64 pixels, so a box filled with it would be nearly all gaps.
  const uint8_t sparse[8] = {0x81, 0, 0, 0, 0, 0, 0, 0x81};
  SetFillPattern(sparse, 9);
  FillBox(10, 10, 20, 20, 6, 0);
  EXPECT_TRUE(All(6, 10, 10, 30, 30));
  SetFillStyle(EmptyFill, 9);
  DrawButton("A", 100, 100, 0, 1);
  // Rows 101 to 104 lie above the caption, so they show the button's fill alone.
  EXPECT_TRUE(All(7, 101, 101, 127, 104));
}

}  // namespace
