// The character count over files, read mapped and read in blocks, and the split of a counted
// file's name into its parts.
#include "reports/count.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "headless_host.h"
#include "platform/dosfs.h"
#include "platform/file_blocks.h"
#include "reports/report_file.h"
#include "temp_folder.h"
#include "toolkit/program_state.h"

namespace {

// Drive T: is a fresh folder, and the current drive.
class OnDriveT : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path(), "--drive", "P=/proc/self"}), -1);
    ASSERT_EQ(SelectDrive('T'), DosOk);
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
    EXPECT_EQ(CountNonBlank("T:\\COUNTED.TXT"), c.count) << c.name << ", mapped";
    EXPECT_EQ(CountNonBlank("T:\\COUNTED.TXT", BlockMethod::ReadOnly), c.count)
        << c.name << ", read in blocks";
  }
  // The figure: 7 counted bytes give 3, 2000 give 1000, 40,000 give 20000.
  EXPECT_EQ(MakeReportTexts({}, {}, 0, 40000, BytesPerChar).CharText, "20000");
}

TEST_F(OnDriveT, AFileThatCannotBeMappedIsReadInBlocksWithTheSameFigure) {
  // A /proc file is a regular file that reports a size of 0, so mapping it gives nothing.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const int64_t expected = std::count_if(bytes.begin(), bytes.end(),
                                         [](char b) { return static_cast<uint8_t>(b) > 32; });
  ASSERT_GT(expected, 0);
  EXPECT_EQ(CountNonBlank("P:\\CMDLINE"), expected);
}

TEST_F(OnDriveT, WhatIsNoReadableRegularFileCountsZeroWithoutWaiting) {
  ASSERT_EQ(mkfifo(folder.Path("PIPE").c_str(), 0644), 0);
  folder.Folder("SUB");
  // A count that waited on the FIFO would be ended here.
  alarm(20);
  EXPECT_EQ(CountNonBlank("T:\\PIPE"), 0) << "a FIFO";
  EXPECT_EQ(CountNonBlank("T:\\PIPE", BlockMethod::ReadOnly), 0) << "a FIFO";
  alarm(0);
  EXPECT_EQ(CountNonBlank("T:\\SUB"), 0) << "a directory";
  EXPECT_EQ(CountNonBlank("T:\\GONE.TXT"), 0) << "a vanished file";
  EXPECT_EQ(CountNonBlank("Q:\\ANY.TXT"), 0) << "a drive that is not mapped";
}

struct SplitCase {
  const char* name;
  const char* dir;
  const char* baseName;
  const char* ext;
};

TEST_F(OnDriveT, SplitsTheNameIntoLocationBaseNameAndExtension) {
  folder.Folder("WORK");
  ASSERT_EQ(ChangeDir("T:\\WORK"), DosOk);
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
  };
  for (const SplitCase& c : cases) {
    SplitFileName(c.name);
    EXPECT_EQ(FileDir.View(), c.dir) << c.name;
    EXPECT_EQ(FileBaseName.View(), c.baseName) << c.name;
    EXPECT_EQ(FileExt.View(), c.ext) << c.name;
  }
  // A location is cut to 67 characters before its trailing "\" would be dropped.
  SplitFileName(longDir + "\\X.TXT");
  EXPECT_EQ(FileDir.View(), longDir.substr(0, 67));
  ASSERT_EQ(ChangeDir("T:\\"), DosOk);
  SplitFileName("README");
  EXPECT_EQ(FileDir.View(), "T:") << "the root of the current drive";
}

}  // namespace
