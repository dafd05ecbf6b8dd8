#include "count/char_scan.h"

#include <algorithm>
#include <array>
#include <vector>

#include "count/uncounted.h"
#include "count/utf8.h"
#include "count/vector_support.h"
#include "machine/ascii.h"

#ifdef QUILLMARK_X86
#include <immintrin.h>
#endif

namespace {

// The first byte the count counts, for the vectors' comparisons.
constexpr uint8_t FirstNonBlank = LastBlank + 1;

bool IsContinuation(uint8_t b) {
  return (b & 0xc0) == 0x80;
}

// Which ASCII bytes count, as the Unicode data says; and whether they are the printable bytes
// 33 to 126 that the vector loop counts.
struct AsciiCounts {
  std::array<uint8_t, 128> counted{};
  bool printableOnly = true;
};

const AsciiCounts& Ascii() {
  static const AsciiCounts Counts = [] {
    AsciiCounts counts;
    for (size_t b = 0; b < counts.counted.size(); ++b) {
      counts.counted[b] = !IsUncounted(static_cast<char32_t>(b));
      const bool printable = IsVisibleAscii(static_cast<unsigned char>(b));
      counts.printableOnly = counts.printableOnly && (counts.counted[b] != 0) == printable;
    }
    return counts;
  }();
  return Counts;
}

// Adds the bytes above 32 of [from, to), stopping at a 26.
void NonBlankFrom(const uint8_t* p, size_t from, size_t to, CharTally& tally) {
  for (size_t i = from; i < to && p[i] != EndOfFileByte; ++i) tally.nonBlank += IsAboveBlank(p[i]);
}

// The first position at or after from where a character starts: from itself, unless the byte
// there continues a well-formed character that starts before it.
size_t FirstStartFrom(const uint8_t* p, size_t n, size_t from) {
  if (!IsContinuation(p[from])) return from;
  for (size_t back = 1; back <= Utf8EdgeBytes && back <= from; ++back) {
    const size_t at = from - back;
    if (!IsContinuation(p[at])) {
      const size_t length = Utf8Length(std::span<const uint8_t>(p + at, n - at));
      return length > back ? at + length : from;
    }
  }
  return from;
}

// Adds the characters of p[0, n) that start in [from, to), stopping at a 26.
void CountFrom(const uint8_t* p, size_t n, size_t from, size_t to, CharTally& tally) {
  const AsciiCounts& ascii = Ascii();
  for (size_t i = from < to ? FirstStartFrom(p, n, from) : to; i < to;) {
    const uint8_t b = p[i];
    if (b == EndOfFileByte) {
      tally.ended = true;
      return;
    }
    if (b < 0x80) {
      tally.count += ascii.counted[b];
      ++i;
      continue;
    }
    const size_t length = Utf8Length(std::span<const uint8_t>(p + i, n - i));
    if (length == 0) {
      ++tally.count;
      ++i;
      continue;
    }
    tally.count += !IsUncounted(Utf8CodePoint(p + i, length));
    i += length;
  }
}

// Shift-JIS bytes by their part, a bit each: a lead of a double-byte character (0x81 to 0x9F,
// 0xE0 to 0xFC), a byte that may follow a lead (0x40 to 0x7E, 0x80 to 0xFC), and a byte that
// on its own counts as a character (ASCII as Unicode has it; half-width katakana; and any
// byte that starts no character).
constexpr unsigned LeadPart = 1;
constexpr unsigned TrailPart = 2;
constexpr unsigned CountedAlone = 4;

const std::array<uint8_t, 256>& ShiftJisParts() {
  static const std::array<uint8_t, 256> Parts = [] {
    std::array<uint8_t, 256> parts{};
    for (unsigned b = 0; b < 256; ++b) {
      const bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
      const bool trail = (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc);
      const bool alone = b < 0x80 ? Ascii().counted[b] != 0 : true;
      parts[b] = static_cast<uint8_t>((lead ? LeadPart : 0) | (trail ? TrailPart : 0) |
                                      (alone ? CountedAlone : 0));
    }
    return parts;
  }();
  return Parts;
}

// The ideographic space U+3000, the one double-byte character that is white space.
constexpr unsigned IdeographicSpace = 0x8140;

// Without branches on the bytes, which no predictor foresees in Japanese text: each byte
// either ends the double-byte character that its lead began, or is looked at on its own,
// after a lead that had no trail has counted as a byte on its own.
// Adds the characters of p[0, n) after a lead carried into it, and carries one out.
void ShiftJisFrom(const uint8_t* p, size_t n, uint8_t& lead, CharTally& tally) {
  const std::array<uint8_t, 256>& parts = ShiftJisParts();
  unsigned pending = lead != 0 ? 1 : 0;
  unsigned before = lead;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b == EndOfFileByte) {
      tally.count += pending;
      lead = 0;
      tally.ended = true;
      return;
    }
    const unsigned part = parts[b];
    const unsigned ends = pending & (part >> 1);
    const unsigned alone = ends ^ 1;
    const unsigned pair = (before << 8) | b;
    tally.count += (ends & static_cast<unsigned>(pair != IdeographicSpace)) + (pending ^ ends) +
                   (alone & ((part & LeadPart) ^ 1) & (part >> 2));
    tally.nonBlank += IsAboveBlank(b);
    pending = alone & part & LeadPart;
    before = b;
  }
  lead = pending != 0 ? static_cast<uint8_t>(before) : 0;
}

#ifdef QUILLMARK_X86

// An uncounted character above ASCII as bytes: its lead, the bytes between, and the range of
// its last byte.
struct UncountedForm {
  size_t length = 0;
  std::array<uint8_t, 3> first{};  // the bytes before the last
  uint8_t lastLow = 0;
  uint8_t lastHigh = 0;

  bool Starts(const uint8_t* p) const {
    for (size_t k = 0; k + 1 < length; ++k) {
      if (p[k] != first[k]) return false;
    }
    return p[length - 1] >= lastLow && p[length - 1] <= lastHigh;
  }
};

size_t EncodeUtf8(char32_t code, std::array<uint8_t, 4>& bytes) {
  if (code < 0x80) {
    bytes[0] = static_cast<uint8_t>(code);
    return 1;
  }
  const size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  static constexpr uint8_t LeadMarks[] = {0, 0, 0xc0, 0xe0, 0xf0};
  for (size_t i = length - 1; i > 0; --i, code >>= 6) {
    bytes[i] = static_cast<uint8_t>(0x80 | (code & 0x3f));
  }
  bytes[0] = static_cast<uint8_t>(LeadMarks[length] | code);
  return length;
}

// The uncounted characters above ASCII in their UTF-8 forms: code points that differ only in
// their last six bits share a form. Where an uncounted character may start is told by the
// nibbles of the three bytes from there: for each of the six nibbles, a table of the forms (a
// bit each; beyond eight, forms share bits) whose byte at that place may have it. Where all
// six tables share a bit a form may start. A bit of one form alone whose bytes at each place
// are all the pairs of the nibbles allowed there is exact: where it shows, the form starts;
// for the other bits the forms themselves tell.
struct UncountedForms {
  std::vector<UncountedForm> forms;
  std::array<std::array<uint8_t, 16>, 6> nibbles{};
  uint8_t exact = 0;
};

const UncountedForms& Uncounted() {
  static const UncountedForms Made = [] {
    UncountedForms made;
    std::vector<CodeRange> ranges(UnicodeUncounted().begin(), UnicodeUncounted().end());
    ranges.push_back({ByteOrderMark, ByteOrderMark});
    for (const CodeRange& range : ranges) {
      for (char32_t code = std::max<char32_t>(range.first, 0x80); code <= range.last;) {
        const char32_t last = std::min<char32_t>(range.last, code | 0x3f);
        std::array<uint8_t, 4> low{};
        std::array<uint8_t, 4> high{};
        UncountedForm form;
        form.length = EncodeUtf8(code, low);
        EncodeUtf8(last, high);
        std::copy_n(low.begin(), form.length - 1, form.first.begin());
        form.lastLow = low[form.length - 1];
        form.lastHigh = high[form.length - 1];
        made.forms.push_back(form);
        code = last + 1;
      }
    }
    made.exact = made.forms.size() <= 8 ? 0xff : 0;
    const auto allow = [&](size_t place, unsigned lowByte, unsigned highByte, uint8_t bit) {
      for (unsigned b = lowByte; b <= highByte; ++b) {
        made.nibbles[2 * place][b >> 4] |= bit;
        made.nibbles[2 * place + 1][b & 0xf] |= bit;
      }
      // All pairs of the nibbles are in the range when it has one high nibble, or whole ones.
      const bool pairs =
          (lowByte >> 4) == (highByte >> 4) || ((lowByte & 0xf) == 0 && (highByte & 0xf) == 0xf);
      if (!pairs) made.exact &= static_cast<uint8_t>(~bit);
    };
    for (size_t k = 0; k < made.forms.size(); ++k) {
      const UncountedForm& form = made.forms[k];
      const auto bit = static_cast<uint8_t>(1u << (k % 8));
      for (size_t place = 0; place < 3; ++place) {
        if (place + 1 < form.length) {
          allow(place, form.first[place], form.first[place], bit);
        } else if (place + 1 == form.length) {
          allow(place, form.lastLow, form.lastHigh, bit);
        } else {
          allow(place, 0, 0xff, bit);  // past a short form's end
        }
      }
    }
    return made;
  }();
  return Made;
}

// What a pair of bytes in a row breaks, looked up by the first byte's two nibbles and the
// second byte's high nibble: where the three lookups share a bit, the pair is not
// well-formed UTF-8 (Unicode's table of well-formed byte sequences, taken apart by nibble).
constexpr uint8_t TooShort = 1 << 0;      // a lead, then no continuation byte
constexpr uint8_t TooLong = 1 << 1;       // ASCII, then a continuation byte
constexpr uint8_t Overlong3 = 1 << 2;     // E0 80..9F
constexpr uint8_t TooLarge = 1 << 3;      // F4 90..BF, F5..FF then 90..BF
constexpr uint8_t Surrogate = 1 << 4;     // ED A0..BF
constexpr uint8_t Overlong2 = 1 << 5;     // C0 or C1, then a continuation byte
constexpr uint8_t Large1000 = 1 << 6;     // F5..FF 80..8F; and, sharing the bit,
constexpr uint8_t Overlong4 = 1 << 6;     // F0 80..8F
constexpr uint8_t TwoContinued = 1 << 7;  // two continuation bytes: right only in a third or fourth
constexpr uint8_t AnyFirstLow = TooShort | TooLong | TwoContinued;

// Each table is looked up by one nibble: the entry at index k holds what a nibble of k allows
// to break, and its comment gives k in bits and the bytes it stands for.
constexpr std::array<uint8_t, 16> FirstHigh = {
    TooLong,                                      // 0000: 00..0F, ASCII
    TooLong,                                      // 0001: 10..1F
    TooLong,                                      // 0010: 20..2F
    TooLong,                                      // 0011: 30..3F
    TooLong,                                      // 0100: 40..4F
    TooLong,                                      // 0101: 50..5F
    TooLong,                                      // 0110: 60..6F
    TooLong,                                      // 0111: 70..7F
    TwoContinued,                                 // 1000: 80..8F, a continuation byte
    TwoContinued,                                 // 1001: 90..9F
    TwoContinued,                                 // 1010: A0..AF
    TwoContinued,                                 // 1011: B0..BF
    TooShort | Overlong2,                         // 1100: C0..CF, a lead of two bytes
    TooShort,                                     // 1101: D0..DF
    TooShort | Overlong3 | Surrogate,             // 1110: E0..EF, a lead of three bytes
    TooShort | TooLarge | Large1000 | Overlong4,  // 1111: F0..FF, a lead of four, or none
};
constexpr std::array<uint8_t, 16> FirstLow = {
    AnyFirstLow | Overlong3 | Overlong2 | Overlong4,  // 0000: C0, E0, F0
    AnyFirstLow | Overlong2,                          // 0001: C1
    AnyFirstLow,                                      // 0010
    AnyFirstLow,                                      // 0011
    AnyFirstLow | TooLarge,                           // 0100: F4
    AnyFirstLow | TooLarge | Large1000,               // 0101: F5
    AnyFirstLow | TooLarge | Large1000,               // 0110: F6
    AnyFirstLow | TooLarge | Large1000,               // 0111: F7
    AnyFirstLow | TooLarge | Large1000,               // 1000: F8
    AnyFirstLow | TooLarge | Large1000,               // 1001: F9
    AnyFirstLow | TooLarge | Large1000,               // 1010: FA
    AnyFirstLow | TooLarge | Large1000,               // 1011: FB
    AnyFirstLow | TooLarge | Large1000,               // 1100: FC
    AnyFirstLow | TooLarge | Large1000 | Surrogate,   // 1101: ED, FD
    AnyFirstLow | TooLarge | Large1000,               // 1110: FE
    AnyFirstLow | TooLarge | Large1000,               // 1111: FF
};
constexpr std::array<uint8_t, 16> SecondHigh = {
    TooShort,                                                                // 0000: 00..0F
    TooShort,                                                                // 0001: 10..1F
    TooShort,                                                                // 0010: 20..2F
    TooShort,                                                                // 0011: 30..3F
    TooShort,                                                                // 0100: 40..4F
    TooShort,                                                                // 0101: 50..5F
    TooShort,                                                                // 0110: 60..6F
    TooShort,                                                                // 0111: 70..7F
    TooLong | Overlong2 | TwoContinued | Overlong3 | Large1000 | Overlong4,  // 1000: 80..8F
    TooLong | Overlong2 | TwoContinued | Overlong3 | TooLarge,               // 1001: 90..9F
    TooLong | Overlong2 | TwoContinued | Surrogate | TooLarge,               // 1010: A0..AF
    TooLong | Overlong2 | TwoContinued | Surrogate | TooLarge,               // 1011: B0..BF
    TooShort,                                                                // 1100: C0..CF
    TooShort,                                                                // 1101: D0..DF
    TooShort,                                                                // 1110: E0..EF
    TooShort,                                                                // 1111: F0..FF
};

// The operations of each width of vectors that the loop of utf8_vectors.inc is written in:
// byte vectors, and masks with a bit a byte (the first byte the lowest bit).
#define QUILLMARK_AVX2 __attribute__((target("avx2,popcnt")))
#define QUILLMARK_AVX512 __attribute__((target("avx512f,avx512bw,popcnt")))

struct Avx2Width {
  using Bytes = __m256i;
  static constexpr size_t Block = 32;

  QUILLMARK_AVX2 static Bytes Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  QUILLMARK_AVX2 static Bytes Splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  QUILLMARK_AVX2 static Bytes Table(const std::array<uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
  }
  QUILLMARK_AVX2 static Bytes Lookup(Bytes table, Bytes nibbles) {
    return _mm256_shuffle_epi8(table, nibbles);
  }
  QUILLMARK_AVX2 static Bytes High(Bytes v) { return _mm256_srli_epi16(v, 4) & Splat(0x0f); }
  QUILLMARK_AVX2 static Bytes Low(Bytes v) { return v & Splat(0x0f); }
  QUILLMARK_AVX2 static Bytes Less(Bytes v, uint8_t k) { return _mm256_subs_epu8(v, Splat(k)); }
  QUILLMARK_AVX2 static Bytes AndNot(Bytes a, Bytes b) { return _mm256_andnot_si256(a, b); }
  QUILLMARK_AVX2 static uint64_t Bits(Bytes lanes) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
  }
  QUILLMARK_AVX2 static uint64_t Equal(Bytes v, uint8_t k) {
    return Bits(_mm256_cmpeq_epi8(v, Splat(k)));
  }
  QUILLMARK_AVX2 static uint64_t AtLeast(Bytes v, uint8_t k) {
    return Bits(_mm256_cmpeq_epi8(_mm256_max_epu8(v, Splat(k)), v));
  }
  // Signed, 0x80 to 0xBF are below 0xC0.
  QUILLMARK_AVX2 static uint64_t Continuations(Bytes v) {
    return Bits(_mm256_cmpgt_epi8(Splat(0xc0), v));
  }
  QUILLMARK_AVX2 static uint64_t NonZero(Bytes v) {
    return ~Bits(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) & 0xffffffffu;
  }
  QUILLMARK_AVX2 static uint64_t AboveAscii(Bytes v) { return Bits(v); }
};

struct Avx512Width {
  using Bytes = __m512i;
  static constexpr size_t Block = 64;

  QUILLMARK_AVX512 static Bytes Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  QUILLMARK_AVX512 static Bytes Splat(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
  QUILLMARK_AVX512 static Bytes Table(const std::array<uint8_t, 16>& table) {
    std::array<uint8_t, 64> lanes{};
    for (size_t at = 0; at < lanes.size(); at += table.size()) {
      std::copy(table.begin(), table.end(), lanes.begin() + static_cast<ptrdiff_t>(at));
    }
    return Load(lanes.data());
  }
  QUILLMARK_AVX512 static Bytes Lookup(Bytes table, Bytes nibbles) {
    return _mm512_shuffle_epi8(table, nibbles);
  }
  QUILLMARK_AVX512 static Bytes High(Bytes v) { return _mm512_srli_epi16(v, 4) & Splat(0x0f); }
  QUILLMARK_AVX512 static Bytes Low(Bytes v) { return v & Splat(0x0f); }
  QUILLMARK_AVX512 static Bytes Less(Bytes v, uint8_t k) { return _mm512_subs_epu8(v, Splat(k)); }
  QUILLMARK_AVX512 static Bytes AndNot(Bytes a, Bytes b) { return ~a & b; }
  QUILLMARK_AVX512 static uint64_t Equal(Bytes v, uint8_t k) {
    return _mm512_cmpeq_epi8_mask(v, Splat(k));
  }
  QUILLMARK_AVX512 static uint64_t AtLeast(Bytes v, uint8_t k) {
    return _mm512_cmpge_epu8_mask(v, Splat(k));
  }
  QUILLMARK_AVX512 static uint64_t Continuations(Bytes v) {
    return _mm512_cmplt_epi8_mask(v, Splat(0xc0));
  }
  QUILLMARK_AVX512 static uint64_t NonZero(Bytes v) { return _mm512_test_epi8_mask(v, v); }
  QUILLMARK_AVX512 static uint64_t AboveAscii(Bytes v) { return _mm512_movepi8_mask(v); }
};

namespace avx2 {
using W = Avx2Width;
#define QUILLMARK_VECTORS QUILLMARK_AVX2
#include "count/utf8_vectors.inc"
#undef QUILLMARK_VECTORS
}  // namespace avx2

namespace avx512 {
using W = Avx512Width;
#define QUILLMARK_VECTORS QUILLMARK_AVX512
#include "count/utf8_vectors.inc"
#undef QUILLMARK_VECTORS
}  // namespace avx512

#endif

CharTally ScanUtf8Bytes(const uint8_t* p, size_t n) {
  CharTally tally;
  CountFrom(p, n, 0, n, tally);
  NonBlankFrom(p, 0, n, tally);
  return tally;
}

CharTally ShiftJisBytes(const uint8_t* p, size_t n, uint8_t& lead) {
  CharTally tally;
  ShiftJisFrom(p, n, lead, tally);
  return tally;
}

// The vectors count the printable bytes 33 to 126 of ASCII: only where the Unicode data has
// ASCII so.
bool VectorsHold() {
  return Ascii().printableOnly;
}

using Utf8Loop = CharTally (*)(const uint8_t*, size_t);
using ShiftJisLoop = CharTally (*)(const uint8_t*, size_t, uint8_t&);

#ifdef QUILLMARK_X86
constexpr WidthLoops<Utf8Loop> Utf8Loops({ScanUtf8Bytes, nullptr, avx2::ScanUtf8Vectors,
                                          avx512::ScanUtf8Vectors},
                                         VectorsHold);
constexpr WidthLoops<ShiftJisLoop> ShiftJisLoops({ShiftJisBytes, nullptr, avx2::ScanShiftJisVectors,
                                                  avx512::ScanShiftJisVectors},
                                                 VectorsHold);
#else
constexpr WidthLoops<Utf8Loop> Utf8Loops({ScanUtf8Bytes, nullptr, nullptr, nullptr});
constexpr WidthLoops<ShiftJisLoop> ShiftJisLoops({ShiftJisBytes, nullptr, nullptr, nullptr});
#endif

}  // namespace

bool CharScansRun(VectorWidth width) {
  return Utf8Loops.Runs(width);
}

CharTally ScanUtf8With(VectorWidth width, std::span<const uint8_t> bytes) {
  return Utf8Loops.At(width)(bytes.data(), bytes.size());
}

CharTally ScanUtf8(std::span<const uint8_t> bytes) {
  static const Utf8Loop Widest = Utf8Loops.Widest();
  return Widest(bytes.data(), bytes.size());
}

int64_t JoinUtf8(std::span<const uint8_t> before, std::span<const uint8_t> after) {
  size_t lead = before.size();
  while (lead > 0 && IsContinuation(before[lead - 1])) --lead;
  if (lead == 0 || before[lead - 1] < 0xc0) return 0;
  --lead;
  // Each side counted the bytes of a character it holds only a part of as one character each.
  std::array<uint8_t, 2 * Utf8EdgeBytes> joined{};
  const size_t own = before.size() - lead;
  const size_t taken = std::min(after.size(), joined.size() - own);
  std::copy(before.begin() + static_cast<ptrdiff_t>(lead), before.end(), joined.begin());
  std::copy_n(after.begin(), taken, joined.begin() + static_cast<ptrdiff_t>(own));
  const size_t length = Utf8Length(std::span<const uint8_t>(joined.data(), own + taken));
  if (length <= own) return 0;
  const int64_t counted = IsUncounted(Utf8CodePoint(joined.data(), length)) ? 0 : 1;
  return counted - static_cast<int64_t>(length);
}

CharTally ScanShiftJis(std::span<const uint8_t> bytes, uint8_t& lead) {
  static const ShiftJisLoop Widest = ShiftJisLoops.Widest();
  return Widest(bytes.data(), bytes.size(), lead);
}

CharTally ScanShiftJisWith(VectorWidth width, std::span<const uint8_t> bytes, uint8_t& lead) {
  return ShiftJisLoops.At(width)(bytes.data(), bytes.size(), lead);
}

int64_t ShiftJisEnd(uint8_t lead) {
  return lead != 0 ? 1 : 0;
}
