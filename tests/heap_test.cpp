// The saved-region heap: blocks go back in the reverse order of their taking, and an arena
// that cannot supply a block ends the program with 203.
#include "machine/heap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHeapSize(1024); }
  void TearDown() override { SetHeapSize(DefaultHeapBytes); }
};

TEST_F(HeapTest, GivingBackABlockGivesBackEveryLaterOne) {
  uint8_t* a = HeapTake(100);
  uint8_t* b = HeapTake(200);
  uint8_t* c = HeapTake(50);
  EXPECT_LE(a + 100, b);
  EXPECT_LE(b + 200, c);
  const size_t used = HeapInUse();
  EXPECT_GE(used, 350u);

  HeapGiveBack(b);
  EXPECT_EQ(HeapInUse(), static_cast<size_t>(b - a));
  EXPECT_EQ(HeapTake(10), b);  // the room is taken again from where b began
  HeapGiveBack(a);
  EXPECT_EQ(HeapInUse(), 0u);
  HeapGiveBack(c);  // already given back with a
  EXPECT_EQ(HeapInUse(), 0u);
  EXPECT_EQ(HeapTake(1), a);
}

TEST_F(HeapTest, TheWholeArenaCanBeTaken) {
  uint8_t* block = HeapTake(1024);
  block[0] = 1;
  block[1023] = 2;
  EXPECT_EQ(HeapInUse(), 1024u);
  HeapGiveBack(block);
  EXPECT_EQ(HeapInUse(), 0u);
}

TEST_F(HeapTest, AnArenaThatCannotSupplyABlockEndsTheProgramWith203) {
  EXPECT_EXIT(HeapTake(1025), ::testing::ExitedWithCode(203), "heap overflow");
  EXPECT_EXIT(
      {
        HeapTake(1000);
        HeapTake(100);
      },
      ::testing::ExitedWithCode(203), "heap overflow");
}

}  // namespace
