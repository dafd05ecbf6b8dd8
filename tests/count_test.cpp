// The character count over files, read mapped and read in blocks, and the split of a counted
// file's name into its parts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "count/nonblank_count.h"
#include "dos/dosfs.h"
#include "dos/pieces.h"
#include "headless_host.h"
#include "reports/report_file.h"
#include "reports/report_state.h"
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

std::string RandomBytesWithout26(size_t size) {
  std::mt19937 generator(4);
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(generator() % 256);
    if (b == 26) b = 27;
  }
  return bytes;
}

std::string DoubleByteText(int characters) {
  std::string text;
  for (int i = 0; i < characters; ++i) {
    text += static_cast<char>(0xB0 + i % 16);
    text += static_cast<char>(0xA1 + i % 90);
    if (i % 20 == 19) text += "\r\n";
  }
  return text;
}

std::string AllBytesFrom(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct CountCase {
  const char* name;
  std::string bytes;
  int64_t count;
};

TEST_F(OnDriveT, CountsTheBytesAbove32BeforeTheFirstByte26BothWays) {
  const std::string random = RandomBytesWithout26(3 * 16 * 255 + 7);
  const std::string mixed = "Zeile " + AllBytesFrom(128, 255) + "\r\n\tEnde \x7F\r\n";
  const std::vector<CountCase> cases{
      {"the four-byte example", "ab c\r\n", 3},
      {"an empty file", "", 0},
      {"blanks, tabs and line ends only", " \t \r\n\r\n\t  \n", 0},
      {"control characters other than 26", AllBytesFrom(0, 25) + AllBytesFrom(27, 32), 0},
      {"byte 26 at the sixth byte", "abcde\x1a" + std::string(5000, 'x'), 5},
      {"byte 26 first",
       "\x1a"
       "abc",
       0},
      {"1000 double-byte characters with line ends", DoubleByteText(1000), 2000},
      {"bytes 128 to 255", AllBytesFrom(128, 255), 128},
      {"33 and 127 count, 32 does not", "! \x7F", 2},
      {"40,000 counted bytes", std::string(40000, 'q') + "\r\n", 40000},
      {"random bytes past the vector lanes", random,
       std::count_if(random.begin(), random.end(),
                     [](char b) { return static_cast<uint8_t>(b) > 32; })},
      {"text with bytes 128 to 255 mixed in", mixed, 5 + 128 + 4 + 1},
      {"byte 26 after the first 1 MiB block",
       std::string(3 << 19, 'y') + "\x1a" + std::string(1000, 'z'), 3 << 19},
  };
  for (const CountCase& c : cases) {
    folder.File("COUNTED.TXT", c.bytes);
    EXPECT_EQ(CountNonBlank("T:\\COUNTED.TXT").nonBlank, c.count) << c.name << ", mapped";
    EXPECT_EQ(CountNonBlank("T:\\COUNTED.TXT", BlockMethod::ReadOnly).nonBlank, c.count)
        << c.name << ", read in blocks";
  }
  // The figure: 7 counted bytes give 3, 2000 give 1000, 40,000 give 20000.
  EXPECT_EQ(MakeReportTexts({}, {}, {"A", "", "C:", 0, 40000, BytesPerChar}).CharText, "20000");
}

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

struct SplitCase {
  const char* name;
  const char* dir;
  const char* baseName;
  const char* ext;
};

TEST_F(OnDriveT, SplitsTheNameIntoLocationBaseNameAndExtension) {
  folder.Folder("WORK");
  ASSERT_EQ(ChangeDir("T:\\WORK"), DosError::Ok);
  const std::string longDir = "C:\\" + std::string(30, 'A') + "\\" + std::string(40, 'B');
  const std::vector<SplitCase> cases{
      {"C:\\LETTER.DOC", "C:", "LETTER", ".DOC"},
      {"C:\\TEXT\\LETTER.DOC", "C:\\TEXT", "LETTER", ".DOC"},
      {"letter.doc", "T:\\WORK", "letter", ".doc"},
      {"A:NAME.TXT", "A:", "NAME", ".TXT"},
      {"C:\\TEXT\\README", "C:\\TEXT", "README", ""},
      {"C:\\TEXT\\A.B.C", "C:\\TEXT", "A", ".B.C"},
      {"C:\\TEXT\\VERYLONGNAME.HTML", "C:\\TEXT", "VERYLONG", ".HTM"},
      {"C:\\TEXT\\", "C:\\TEXT", "", ""},
      {"C:/TEXT/LETTER.DOC", "C:/TEXT", "LETTER", ".DOC"},
      {"C:/LETTER.DOC", "C:", "LETTER", ".DOC"},
  };
  for (const SplitCase& c : cases) {
    const FileNameParts parts = SplitFileName(c.name);
    EXPECT_EQ(parts.FileDir.View(), c.dir) << c.name;
    EXPECT_EQ(parts.FileBaseName.View(), c.baseName) << c.name;
    EXPECT_EQ(parts.FileExt.View(), c.ext) << c.name;
  }
  // A deep location is kept whole, so the stored report names its file.
  EXPECT_EQ(SplitFileName(longDir + "\\X.TXT").FileDir.View(), longDir);
  ASSERT_EQ(ChangeDir("T:\\"), DosError::Ok);
  EXPECT_EQ(SplitFileName("README").FileDir.View(), "T:") << "the root of the current drive";
}

}  // namespace
