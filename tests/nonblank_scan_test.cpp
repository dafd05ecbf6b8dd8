// The scan of the bytes above 32 before the first 26 against a plain model, at every vector
// width this processor runs.
#include "count/nonblank_scan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace

// Beside VectorWidth, where gtest looks for it, so a failing case prints its width by name.
void PrintTo(VectorWidth width, std::ostream* os) {
  *os << VectorWidthName(width);
}
