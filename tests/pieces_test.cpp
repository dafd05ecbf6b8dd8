// The reading of a file in pieces: mapped and in blocks, of files that cannot be mapped or
// are no regular files, and of files cut short, grown or changed under the reading; a bus
// error that is not the reading's own.

#include "dos/pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "count/nonblank_count.h"
#include "dos/dosfs.h"
#include "headless_host.h"
#include "temp_folder.h"

namespace {

// Drive T: is a fresh folder, and the current drive.
class OnDriveT : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path(), "--drive", "P=/proc/self"}), -1);
    ASSERT_EQ(SelectDrive('T'), DosError::Ok);
  }

  TempFolder folder;
};

TEST_F(OnDriveT, AFileThatCannotBeMappedIsReadInBlocksWithTheSameFigure) {
  // A /proc file is a regular file that reports a size of 0, so mapping it gives nothing.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const int64_t expected = std::count_if(bytes.begin(), bytes.end(),
                                         [](char b) { return static_cast<uint8_t>(b) > 32; });
  ASSERT_GT(expected, 0);
  EXPECT_EQ(CountNonBlank("P:\\CMDLINE").nonBlank, expected);
}

TEST_F(OnDriveT, WhatIsNoReadableRegularFileCountsZeroWithoutWaiting) {
  ASSERT_EQ(mkfifo(folder.Path("PIPE").c_str(), 0644), 0);
  folder.Folder("SUB");
  // A count that waited on the FIFO would be ended here.
  alarm(20);
  const std::vector<std::pair<const char*, FileCount>> counts{
      {"a FIFO", CountNonBlank("T:\\PIPE")},
      {"a FIFO read in blocks", CountNonBlank("T:\\PIPE", BlockMethod::ReadOnly)},
      {"a directory", CountNonBlank("T:\\SUB")},
      {"a vanished file", CountNonBlank("T:\\GONE.TXT")},
      {"a drive that is not mapped", CountNonBlank("Q:\\ANY.TXT")},
  };
  alarm(0);
  // Nothing was read, and no read failed: the figure is 0, as for an empty file.
  for (const auto& [what, count] : counts) {
    EXPECT_EQ(count.nonBlank, 0) << what;
    EXPECT_TRUE(count.end.whole) << what;
  }
}

// Another program cuts the file short while it is read mapped: the pages past the new end
// vanish under the reader, and touching them must end the reading, not the program.
TEST_F(OnDriveT, AFileCutShortUnderTheMappedReadingEndsTheReadingNotTheProgram) {
  constexpr size_t Span = size_t{1} << 20;
  constexpr size_t Cut = Span + Span / 2;  // half-way through the second span, on a page edge
  folder.File("SHRINKS.TXT", std::string(4 * Span, 'x'));
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);
  // Volatile, so that every span and byte taken is on record when the reading breaks off.
  volatile int spans = 0;
  volatile size_t bytesRead = 0;
  const ReadEnd end = ReadFileBlocks("T:\\SHRINKS.TXT", [&](std::span<const uint8_t> bytes) {
    spans = spans + 1;
    if (spans == 1) truncate(folder.Path("SHRINKS.TXT").c_str(), Cut);
    for (const uint8_t b : bytes) bytesRead = bytesRead + (b == 'x');
    return true;
  });
  EXPECT_FALSE(end.whole);
  EXPECT_EQ(end.error, 0) << "cut short, not a failed read";
  EXPECT_EQ(spans, 2) << "no span is handed over after the cut";
  EXPECT_EQ(bytesRead, Cut) << "every byte before the cut could be read";
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction) << "the earlier handler is back";
  EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
  // The shortened file is an ordinary file again for the next reading.
  EXPECT_EQ(CountNonBlank("T:\\SHRINKS.TXT").nonBlank, static_cast<int64_t>(Cut));
}

// Only the reading's own mapping is caught: a vanished page elsewhere still ends the program
// as it would have without the reading. The child is forked with the fixture already made,
// so its folder is removed by this process after the child has died.
TEST_F(OnDriveT, ABusErrorOutsideTheMappedReadingIsNotSwallowed) {
  GTEST_FLAG_SET(death_test_style, "fast");
  folder.File("READ.TXT", std::string(size_t{1} << 16, 'r'));
  folder.File("OTHER.TXT", std::string(size_t{1} << 16, 'o'));
  const int fd = open(folder.Path("OTHER.TXT").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* mapped = mmap(nullptr, size_t{1} << 16, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  ASSERT_EQ(ftruncate(fd, 0), 0);
  const auto* other = static_cast<const volatile uint8_t*>(mapped);
  EXPECT_DEATH(
      ReadFileBlocks("T:\\READ.TXT", [other](std::span<const uint8_t>) { return other[0] != 0; }),
      "");
  munmap(mapped, size_t{1} << 16);
  close(fd);
}

// A file of more pieces than there can be threads, that the first piece's scan changes while
// the others are counted: every other scan waits for the change, so that the pieces still to
// be read are read after it. The scan adds up the bytes it sees and ends at a piece that
// holds a 26.
class ChangingFile : public testing::Test {
 protected:
  static constexpr uint64_t Bytes = 80 * FilePieceBytes;

  void SetUp() override {
    ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path()}), -1);
    folder.File("CHANGES.TXT", std::string(Bytes, 'c'));
    Path = folder.Path("CHANGES.TXT");
    Changed.store(false);
    Done.store(false);
  }

  static PieceTally ChangeThenTake(std::span<const uint8_t> piece) {
    if (!Changed.exchange(true)) {
      Change();
      Done.store(true);
    }
    while (!Done.load()) std::this_thread::yield();
    return {0, static_cast<int64_t>(piece.size()),
            std::find(piece.begin(), piece.end(), 26) != piece.end()};
  }

  void Reset() {
    ASSERT_EQ(truncate(Path.c_str(), Bytes), 0);
    Changed.store(false);
    Done.store(false);
  }

  TempFolder folder;
  static inline std::string Path;
  static inline std::atomic<bool> Changed{false};
  static inline std::atomic<bool> Done{false};
  static inline void (*Change)() = nullptr;
};

// Past the pieces that the other threads may have read already when the first piece's scan
// cuts the file: read in blocks, those count as they were read.
constexpr uint64_t CutBytes = 12 * FilePieceBytes + FilePieceBytes / 2;

TEST_F(ChangingFile, ACutUnderTheCountEndsItAsCutShortOnEveryThreadMappedOrRead) {
  Change = [] { ASSERT_EQ(truncate(Path.c_str(), CutBytes), 0); };
  for (const BlockMethod method :
       {BlockMethod::MapWhenPossible, BlockMethod::MapOneThread, BlockMethod::ReadOnly}) {
    Reset();
    const ScanTotal total = ScanFilePieces("T:\\CHANGES.TXT", ChangeThenTake, method);
    EXPECT_FALSE(total.end.whole) << static_cast<int>(method);
    EXPECT_EQ(total.end.error, 0) << static_cast<int>(method) << ": cut short, not a failed read";
    EXPECT_EQ(total.countedBytes, 0) << static_cast<int>(method);
  }
}

TEST_F(ChangingFile, ACutPastTheFirst26LeavesTheCountAsItIs) {
  Change = [] { ASSERT_EQ(truncate(Path.c_str(), CutBytes), 0); };
  for (const BlockMethod method :
       {BlockMethod::MapWhenPossible, BlockMethod::MapOneThread, BlockMethod::ReadOnly}) {
    folder.File("CHANGES.TXT", std::string(Bytes, 'c'));
    const int fd = open(Path.c_str(), O_WRONLY);
    const char end = 26;
    ASSERT_EQ(pwrite(fd, &end, 1, 2 * FilePieceBytes + 10), 1);
    close(fd);
    Changed.store(false);
    Done.store(false);
    const ScanTotal total = ScanFilePieces("T:\\CHANGES.TXT", ChangeThenTake, method);
    EXPECT_TRUE(total.end.whole);
    EXPECT_EQ(total.countedBytes, static_cast<int64_t>(3 * FilePieceBytes))
        << "the pieces up to the 26";
  }
}

TEST_F(ChangingFile, BytesAppendedWhileCountingAreNotCounted) {
  Change = [] {
    const int fd = open(Path.c_str(), O_WRONLY | O_APPEND);
    const std::string more(3 * FilePieceBytes, 'm');
    ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    close(fd);
  };
  for (const BlockMethod method :
       {BlockMethod::MapWhenPossible, BlockMethod::MapOneThread, BlockMethod::ReadOnly}) {
    Reset();
    const ScanTotal total = ScanFilePieces("T:\\CHANGES.TXT", ChangeThenTake, method);
    EXPECT_TRUE(total.end.whole);
    EXPECT_EQ(total.countedBytes, static_cast<int64_t>(Bytes));
  }
}

}  // namespace
