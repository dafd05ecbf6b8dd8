// The BIOS buffer and the queue in front of it: keys that come faster than the program reads
// them wait in order, and only a queue that is full drops one.
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KeyQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearKeyboard(); }
  void TearDown() override { ClearKeyboard(); }

  // Reads what the buffer holds now, without waiting.
  static std::string ReadWaiting() {
    std::string read;
    while (KeystrokesWaiting() > 0) read += static_cast<char>(ReadKey());
    return read;
  }
};

TEST_F(KeyQueueTest, HandsKeysOnInOrderAsRoomAppears) {
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456";
  for (const char c : typed) ASSERT_TRUE(QueueKeystroke({static_cast<uint8_t>(c), 0}));
  std::string read;
  while (QueuedKeystrokes() > 0) {
    MoveQueuedKeystrokes();
    EXPECT_LE(KeystrokesWaiting(), KeyBufferCapacity);
    read += ReadWaiting();
  }
  EXPECT_EQ(read, typed);
}

TEST_F(KeyQueueTest, AnExtendedKeyKeepsItsScanCodeAndItsPlace) {
  ASSERT_TRUE(QueueKeystroke({'x', 0}));
  ASSERT_TRUE(QueueKeystroke({0, 72}));
  ASSERT_TRUE(QueueKeystroke({'y', 0}));
  MoveQueuedKeystrokes();
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_EQ(ReadKey(), 'y');
}

TEST_F(KeyQueueTest, OnlyAFullQueueDropsAKey) {
  for (size_t i = 0; i < KeyQueueCapacity; ++i) {
    ASSERT_TRUE(QueueKeystroke({'a', 0})) << i;
  }
  EXPECT_FALSE(QueueKeystroke({'b', 0}));
  MoveQueuedKeystrokes();
  EXPECT_EQ(KeystrokesWaiting(), KeyBufferCapacity);
  EXPECT_EQ(QueuedKeystrokes(), KeyQueueCapacity - KeyBufferCapacity);
  EXPECT_TRUE(QueueKeystroke({'c', 0})) << "reading made room";
}

}  // namespace
