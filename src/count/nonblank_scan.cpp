#include "count/nonblank_scan.h"

#include <algorithm>
#include <cstring>

#include "machine/ascii.h"

namespace {

// Byte-wide counters take two additions a round: at most 127 rounds before they are emptied.
constexpr size_t RoundsPerEmptying = 127;

NonBlankTally ScanBytes(const uint8_t* p, size_t n) {
  NonBlankTally tally;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == EndOfFileByte) {
      tally.ended = true;
      return tally;
    }
    tally.count += IsAboveBlank(p[i]);
  }
  return tally;
}

// Each round looks at four vectors and adds its blanks (the bytes up to 32) to byte-wide
// counters; the test for a 26 is gathered over a whole stretch of rounds and asked once,
// since taking the vector apart to ask it costs as much as a round. A stretch that holds a
// 26 is counted again byte by byte, which stops at the 26 inside it. Written once for every
// width: the compiler makes each width's instructions where the function that uses it is
// compiled for them.
template <size_t Width>
struct Vectors;
template <>
struct Vectors<16> {
  typedef uint8_t Bytes __attribute__((vector_size(16)));
  typedef uint64_t Words __attribute__((vector_size(16)));
};
template <>
struct Vectors<32> {
  typedef uint8_t Bytes __attribute__((vector_size(32)));
  typedef uint64_t Words __attribute__((vector_size(32)));
};

template <size_t Width>
[[gnu::always_inline]] inline NonBlankTally ScanVectors(const uint8_t* p, size_t n) {
  using Bytes = typename Vectors<Width>::Bytes;
  using Words = typename Vectors<Width>::Words;
  constexpr size_t Round = 4 * Width;
  constexpr uint64_t EvenBytes = 0x00FF00FF00FF00FFu;
  Words blanks{};
  size_t i = 0;
  while (n - i >= Round) {
    Bytes low{};
    Bytes high{};
    Bytes ends{};
    const size_t rounds = std::min((n - i) / Round, RoundsPerEmptying);
    const uint8_t* at = p + i;
    for (size_t r = 0; r < rounds; ++r, at += Round) {
      Bytes a;
      Bytes b;
      Bytes c;
      Bytes d;
      std::memcpy(&a, at, Width);
      std::memcpy(&b, at + Width, Width);
      std::memcpy(&c, at + 2 * Width, Width);
      std::memcpy(&d, at + 3 * Width, Width);
      ends |= reinterpret_cast<Bytes>((a == EndOfFileByte) | (b == EndOfFileByte) |
                                      (c == EndOfFileByte) | (d == EndOfFileByte));
      // A comparison that holds gives a lane of all ones, which subtracts as +1.
      low = low - reinterpret_cast<Bytes>(a <= LastBlank) - reinterpret_cast<Bytes>(b <= LastBlank);
      high =
          high - reinterpret_cast<Bytes>(c <= LastBlank) - reinterpret_cast<Bytes>(d <= LastBlank);
    }
    const auto seen = reinterpret_cast<Words>(ends);
    uint64_t any = 0;
    for (size_t k = 0; k < Width / 8; ++k) any |= seen[k];
    if (any != 0) break;
    // The byte counters added up in each 64-bit lane: in pairs, fours, then eights.
    const auto l = reinterpret_cast<Words>(low);
    const auto h = reinterpret_cast<Words>(high);
    const Words pairs =
        (l & EvenBytes) + ((l >> 8) & EvenBytes) + (h & EvenBytes) + ((h >> 8) & EvenBytes);
    const Words fours = pairs + (pairs >> 16);
    blanks += (fours + (fours >> 32)) & 0xFFFFu;
    i += rounds * Round;
  }
  NonBlankTally tally = ScanBytes(p + i, n - i);
  tally.count += static_cast<int64_t>(i);
  for (size_t k = 0; k < Width / 8; ++k) tally.count -= static_cast<int64_t>(blanks[k]);
  return tally;
}

#ifdef QUILLMARK_X86

NonBlankTally ScanSse2(const uint8_t* p, size_t n) {
  return ScanVectors<16>(p, n);
}

__attribute__((target("avx2"))) NonBlankTally ScanAvx2(const uint8_t* p, size_t n) {
  return ScanVectors<32>(p, n);
}

#endif

using Loop = NonBlankTally (*)(const uint8_t*, size_t);

#ifdef QUILLMARK_X86
constexpr WidthLoops<Loop> Loops({ScanBytes, ScanSse2, ScanAvx2, nullptr});
#else
constexpr WidthLoops<Loop> Loops({ScanBytes, nullptr, nullptr, nullptr});
#endif

}  // namespace

bool NonBlankScanRuns(VectorWidth width) {
  return Loops.Runs(width);
}

NonBlankTally ScanNonBlankWith(VectorWidth width, std::span<const uint8_t> bytes) {
  return Loops.At(width)(bytes.data(), bytes.size());
}

NonBlankTally ScanNonBlank(std::span<const uint8_t> bytes) {
  static const Loop Widest = Loops.Widest();
  return Widest(bytes.data(), bytes.size());
}
