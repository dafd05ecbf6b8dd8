// The sets of characters the program tells apart, at the edges of each.
#include "machine/ascii.h"

#include <gtest/gtest.h>

namespace {

// Checks four character predicates against one table, each row giving a byte's expected answer
// from all four, so sets that overlap are tested together.
TEST(AsciiSets, EachSetHoldsTheBytesItNamesAndNoOthers) {
  struct Case {
    unsigned char byte;
    bool printable;   // 32 to 126
    bool visible;     // 33 to 126
    bool control;     // 0 to 31 and 127
    bool aboveBlank;  // 33 to 255
  };
  // Neighbours straddle the edges: 31 and 32, 32 and 33, '~' (126) and 127. Blank is printable but
  // not visible; 127 is both a control and above blank.
  const Case cases[] = {
      {0, false, false, true, false},    {9, false, false, true, false},
      {26, false, false, true, false},   {31, false, false, true, false},
      {32, true, false, false, false},   {33, true, true, false, true},
      {'/', true, true, false, true},    {'~', true, true, false, true},
      {127, false, false, true, true},   {128, false, false, false, true},
      {0xA0, false, false, false, true}, {255, false, false, false, true},
  };
  for (const Case& c : cases) {
    // The int conversion makes a failure print the byte's number, since many of these bytes have
    // no readable character.
    EXPECT_EQ(IsPrintableAscii(c.byte), c.printable) << int{c.byte};
    EXPECT_EQ(IsVisibleAscii(c.byte), c.visible) << int{c.byte};
    EXPECT_EQ(IsAsciiControl(c.byte), c.control) << int{c.byte};
    EXPECT_EQ(IsAboveBlank(c.byte), c.aboveBlank) << int{c.byte};
  }
}

}  // namespace
