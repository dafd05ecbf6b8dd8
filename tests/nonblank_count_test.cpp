// The count of the bytes above 32 against a plain model: the vector scan at every width, files
// read mapped by threads, by one thread and in blocks, and standard input.
#include "count/nonblank_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "count/nonblank_scan.h"
#include "dos/dosfs.h"
#include "dos/pieces.h"
#include "headless_host.h"
#include "temp_folder.h"

namespace {

// What the count means, a byte at a time.
NonBlankTally Model(std::string_view bytes) {
  NonBlankTally tally;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == 26) {
      tally.ended = true;
      break;
    }
    tally.count += b >= 33;
  }
  return tally;
}

std::span<const uint8_t> SpanOf(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

std::string WidthName(const testing::TestParamInfo<VectorWidth>& info) {
  return std::string(VectorWidthName(info.param));
}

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

class ScanAtWidth : public testing::TestWithParam<VectorWidth> {
 protected:
  void SetUp() override {
    if (!NonBlankScanRuns(GetParam())) GTEST_SKIP() << "this processor lacks the width";
  }
  void ExpectAsModel(std::string_view bytes, const std::string& what) const {
    const NonBlankTally scanned = ScanNonBlankWith(GetParam(), SpanOf(bytes));
    const NonBlankTally expected = Model(bytes);
    EXPECT_EQ(scanned.count, expected.count) << what;
    EXPECT_EQ(scanned.ended, expected.ended) << what;
  }
};

TEST_P(ScanAtWidth, RandomBytesOfManyLengthsAndOffsetsCountAsTheModel) {
  std::mt19937 generator(14);
  std::string bytes(70000 + 64, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() % 256 == 26 ? 27 : generator() % 256);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  // Past one and two emptyings of the byte counters, and a long run.
  for (const size_t n : {4095, 4096, 4097, 127 * 64 + 1, 127 * 128 - 1, 127 * 128, 127 * 128 + 1,
                         2 * 127 * 128 + 77, 70000}) {
    lengths.push_back(n);
  }
  for (const size_t offset : {0, 1, 7, 15, 31, 33, 63}) {
    for (const size_t n : lengths) {
      std::string_view piece(bytes.data() + offset, n);
      ExpectAsModel(piece, "no 26, " + std::to_string(n) + " bytes from " + std::to_string(offset));
    }
  }
  // A 26 somewhere in a long run: the count stops there at every width.
  for (int round = 0; round < 200; ++round) {
    const size_t n = 1 + generator() % 40000;
    const size_t at = generator() % n;
    std::string piece = bytes.substr(generator() % 64, n);
    piece[at] = 26;
    ExpectAsModel(piece, "26 at " + std::to_string(at) + " of " + std::to_string(n));
  }
}

TEST_P(ScanAtWidth, EdgeBytesAndA26AtVectorEdgesCountAsTheModel) {
  for (const size_t n : {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257}) {
    for (const int edge : {32, 33, 127, 128, 255}) {
      std::string bytes(n, 'x');
      // The edge byte on each side of every 16-byte boundary, others left as they are.
      for (size_t i = 0; i < n; ++i) {
        if (i % 16 == 0 || i % 16 == 15) bytes[i] = static_cast<char>(edge);
      }
      const std::string what =
          std::to_string(n) + " bytes, " + std::to_string(edge) + " at the edges";
      ExpectAsModel(bytes, what);
      for (const size_t at : {size_t{0}, n - 1, n / 2, size_t{15}, size_t{16}, size_t{31},
                              size_t{32}, size_t{63}, size_t{64}, size_t{127}, size_t{128}}) {
        if (at >= n) continue;
        std::string ended = bytes;
        ended[at] = 26;
        ExpectAsModel(ended, what + ", 26 at " + std::to_string(at));
      }
    }
  }
  // Every byte counted, long enough for the counters to be emptied many times.
  ExpectAsModel(std::string(5 * 127 * 128 + 3, '\xFF'), "bytes 255 only");
  ExpectAsModel(std::string(5 * 127 * 128 + 3, ' '), "blanks only");
}

INSTANTIATE_TEST_SUITE_P(Count, ScanAtWidth,
                         testing::Values(VectorWidth::Bytes, VectorWidth::Sse2, VectorWidth::Avx2),
                         WidthName);

// A line of 61 bytes, 50 of them counted: the count before any offset is known without
// reading the file again, and 61 shares no factor with a vector or a page.
constexpr std::string_view Line =
    "Lorem ipsum \xE4 dolor sit amet, \x7F consectetur\t adipiscing \xFF!!\r\n";
static_assert(Line.size() == 61);

int64_t LinesCountBefore(uint64_t offset) {
  const int64_t perLine = Model(Line).count;
  return static_cast<int64_t>(offset / Line.size()) * perLine +
         Model(Line.substr(0, offset % Line.size())).count;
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

// Beside VectorWidth, where gtest looks for it, so a failing case prints its width by name.
void PrintTo(VectorWidth width, std::ostream* os) {
  *os << VectorWidthName(width);
}
