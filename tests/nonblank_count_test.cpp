// The count of a file's bytes above 32 against plain figures: files read mapped by threads, by
// one thread and in blocks, and standard input.
#include "count/nonblank_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dos/dosfs.h"
#include "dos/pieces.h"
#include "headless_host.h"
#include "temp_folder.h"

namespace {

// Drive T: is a fresh folder, and the current drive.
class CountOnDriveT : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path()}), -1);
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

TEST_F(CountOnDriveT, CountsTheBytesAbove32BeforeTheFirstByte26BothWays) {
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
}

// A line of 61 bytes, 49 of them counted: the count before any offset is known without
// reading the file again, and 61 shares no factor with a vector or a page.
constexpr std::string_view Line =
    "Lorem ipsum \xE4 dolor sit amet, \x7F consectetur\t adipiscing \xFF!!\r\n";
static_assert(Line.size() == 61);

constexpr int64_t LineCounted = 49;

int64_t LinesCountBefore(uint64_t offset) {
  const std::string_view rest = Line.substr(0, offset % Line.size());
  return static_cast<int64_t>(offset / Line.size()) * LineCounted +
         std::count_if(rest.begin(), rest.end(),
                       [](char b) { return static_cast<uint8_t>(b) > 32; });
}

struct MethodCase {
  const char* name;
  BlockMethod method;
};

std::string MethodName(const testing::TestParamInfo<MethodCase>& info) {
  return info.param.name;
}
void PrintTo(const MethodCase& c, std::ostream* out) {
  *out << c.name;
}

// A file of one window, a few pieces past it and a tail, made once; each case puts one 26
// into it and takes it out again.
class LargeFile : public testing::TestWithParam<MethodCase> {
 protected:
  static constexpr uint64_t Bytes = FileWindowBytes + 3 * FilePieceBytes + 5;

  static void SetUpTestSuite() {
    Folder = new TempFolder;
    std::string bytes;
    bytes.reserve(Bytes);
    while (bytes.size() < Bytes) bytes += Line;
    bytes.resize(Bytes);
    Folder->File("LARGE.TXT", bytes);
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  void SetUp() override { ASSERT_EQ(StartHeadless({"--drive", "T=" + Folder->Path()}), -1); }

  // The count with a 26 at offset, which is then put back as it was.
  int64_t CountWith26At(uint64_t offset) const {
    const int fd = open(Folder->Path("LARGE.TXT").c_str(), O_RDWR);
    char was = 0;
    const char end = 26;
    EXPECT_EQ(pread(fd, &was, 1, static_cast<off_t>(offset)), 1);
    EXPECT_EQ(pwrite(fd, &end, 1, static_cast<off_t>(offset)), 1);
    const int64_t count = CountNonBlank("T:\\LARGE.TXT", GetParam().method).nonBlank;
    EXPECT_EQ(pwrite(fd, &was, 1, static_cast<off_t>(offset)), 1);
    close(fd);
    return count;
  }

  static TempFolder* Folder;
};
TempFolder* LargeFile::Folder = nullptr;

TEST_P(LargeFile, CountsUpToA26AtTheEdgesOfPiecesAndWindows) {
  EXPECT_EQ(CountNonBlank("T:\\LARGE.TXT", GetParam().method).nonBlank, LinesCountBefore(Bytes))
      << "no 26";
  struct Place {
    const char* name;
    uint64_t offset;
  };
  const Place places[] = {
      {"byte 0", 0},
      {"the first piece's last byte", FilePieceBytes - 1},
      {"the second piece's first byte", FilePieceBytes},
      {"the second piece's last byte", 2 * FilePieceBytes - 1},
      {"the window's last byte", FileWindowBytes - 1},
      {"the next window's first byte", FileWindowBytes},
      {"the next window's second piece", FileWindowBytes + FilePieceBytes + 17},
      {"the file's last byte", Bytes - 1},
  };
  for (const Place& place : places) {
    EXPECT_EQ(CountWith26At(place.offset), LinesCountBefore(place.offset)) << place.name;
  }
}

// Pieces dropped from the page cache are left by the threads to one reader, in order, who
// counts them as the threads would have.
TEST_P(LargeFile, CountsTheSameWithPiecesDroppedFromThePageCache) {
  const int fd = open(Folder->Path("LARGE.TXT").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fdatasync(fd), 0) << "pages must be clean to be dropped";
  // Whole stretches of 4 MiB: the page cache lets go of large pages only whole.
  for (const uint64_t piece : {uint64_t{4}, uint64_t{40}}) {
    EXPECT_EQ(posix_fadvise(fd, static_cast<off_t>(piece * FilePieceBytes), 4 * FilePieceBytes,
                            POSIX_FADV_DONTNEED),
              0);
  }
  close(fd);
  EXPECT_EQ(CountNonBlank("T:\\LARGE.TXT", GetParam().method).nonBlank, LinesCountBefore(Bytes));
  EXPECT_EQ(CountWith26At(42 * FilePieceBytes + 3), LinesCountBefore(42 * FilePieceBytes + 3));
}

INSTANTIATE_TEST_SUITE_P(Count, LargeFile,
                         testing::Values(MethodCase{"Threads", BlockMethod::MapWhenPossible},
                                         MethodCase{"OneThread", BlockMethod::MapOneThread},
                                         MethodCase{"Reads", BlockMethod::ReadOnly}),
                         MethodName);

// tmpfs reads nothing without waiting (RWF_NOWAIT), so whether a stretch is in memory is
// asked another way there; its pieces count as anywhere else, up to a 26.
TEST(CountInMemoryFileSystem, CountsAsTheModelWhereNothingCanBeReadWithoutWaiting) {
  std::string pattern = "/dev/shm/quillmark-XXXXXX";
  if (access("/dev/shm", W_OK) != 0 || mkdtemp(pattern.data()) == nullptr) {
    GTEST_SKIP() << "no /dev/shm to write in";
  }
  const std::string folder = pattern;
  constexpr uint64_t Bytes = 12 * FilePieceBytes + 7;
  std::string bytes;
  while (bytes.size() < Bytes) bytes += Line;
  bytes.resize(Bytes);
  bytes[9 * FilePieceBytes + 5] = 26;
  std::ofstream(folder + "/SHM.TXT", std::ios::binary) << bytes;
  ASSERT_EQ(StartHeadless({"--drive", "T=" + folder}), -1);
  for (const BlockMethod method :
       {BlockMethod::MapWhenPossible, BlockMethod::MapOneThread, BlockMethod::ReadOnly}) {
    EXPECT_EQ(CountNonBlank("T:\\SHM.TXT", method).nonBlank,
              LinesCountBefore(9 * FilePieceBytes + 5))
        << static_cast<int>(method);
  }
  std::filesystem::remove_all(folder);
}

// Standard input is made a pipe or a file for the count, then put back.
class OnStandardInput : public testing::Test {
 protected:
  void SetUp() override { saved = dup(STDIN_FILENO); }
  void TearDown() override {
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
  int saved = -1;
  TempFolder folder;
};

TEST_F(OnStandardInput, APipeIsCountedToItsEndAndItsCountStopsAtThe26) {
  std::string bytes = std::string(3 * FilePieceBytes, 'p') + "ab c\r\n";
  bytes += '\x1a';
  bytes += std::string(FilePieceBytes + 5, 'q');
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  std::thread writer([&] {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t wrote =
          write(pipeEnds[1], bytes.data() + at, std::min<size_t>(65536, bytes.size() - at));
      if (wrote <= 0) break;
      at += static_cast<size_t>(wrote);
    }
    close(pipeEnds[1]);
  });
  dup2(pipeEnds[0], STDIN_FILENO);
  close(pipeEnds[0]);
  const InputCount input = CountNonBlankInput();
  writer.join();
  EXPECT_TRUE(input.end.whole);
  EXPECT_EQ(input.bytes, bytes.size());
  EXPECT_EQ(input.nonBlank, static_cast<int64_t>(3 * FilePieceBytes + 3));
}

TEST_F(OnStandardInput, AFileIsCountedAndAClosedInputIsNotOk) {
  folder.File("IN.TXT", "ab c\r\n");
  const int file = open(folder.Path("IN.TXT").c_str(), O_RDONLY);
  dup2(file, STDIN_FILENO);
  close(file);
  const InputCount input = CountNonBlankInput();
  EXPECT_TRUE(input.end.whole);
  EXPECT_EQ(input.bytes, 6u);
  EXPECT_EQ(input.nonBlank, 3);
  close(STDIN_FILENO);
  const InputCount closed = CountNonBlankInput();
  EXPECT_FALSE(closed.end.whole) << "no standard input";
  EXPECT_EQ(closed.end.error, EBADF);
}

}  // namespace
