#include "reports/char_scan.h"

#include <algorithm>
#include <array>
#include <vector>

#include "reports/uncounted.h"
#include "reports/utf8.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLMARK_X86 1
#endif

namespace {

constexpr uint8_t EndOfFileByte = 26;
constexpr uint8_t FirstPrintable = 0x21;
constexpr uint8_t LastPrintable = 0x7e;

bool IsContinuation(uint8_t b) {
  return (b & 0xc0) == 0x80;
}

// Which ASCII bytes count, as the Unicode data says; and whether they are the printable bytes
// 33 to 126 that the vector loops count.
struct AsciiCounts {
  std::array<bool, 128> counted{};
  bool printableOnly = true;
};

const AsciiCounts& Ascii() {
  static const AsciiCounts Counts = [] {
    AsciiCounts counts;
    for (size_t b = 0; b < counts.counted.size(); ++b) {
      counts.counted[b] = !IsUncounted(static_cast<char32_t>(b));
      const bool printable = b >= FirstPrintable && b <= LastPrintable;
      counts.printableOnly = counts.printableOnly && counts.counted[b] == printable;
    }
    return counts;
  }();
  return Counts;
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

#ifdef QUILLMARK_X86

// An uncounted character as bytes: a lead, the bytes between, and the range of its last byte.
struct UncountedForm {
  size_t length = 0;
  std::array<uint8_t, 3> first{};  // the bytes before the last
  uint8_t lastLow = 0;
  uint8_t lastHigh = 0;
};

struct UncountedForms {
  std::vector<UncountedForm> forms;  // by lead
  bool usable = true;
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
// their last six bits share a form. Too many forms for the vectors to try leave them unused.
const UncountedForms& Forms() {
  static const UncountedForms Made = [] {
    constexpr size_t MostForms = 64;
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
        if (made.forms.size() > MostForms || (code >= 0xd800 && code <= 0xdfff)) {
          made.usable = false;
          return made;
        }
        code = last + 1;
      }
    }
    std::stable_sort(
        made.forms.begin(), made.forms.end(),
        [](const UncountedForm& a, const UncountedForm& b) { return a.first[0] < b.first[0]; });
    return made;
  }();
  return Made;
}

#define QUILLMARK_AVX2 __attribute__((target("avx2,popcnt")))

QUILLMARK_AVX2 inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QUILLMARK_AVX2 inline __m256i Splat(uint8_t b) {
  return _mm256_set1_epi8(static_cast<char>(b));
}

// Lanes of all ones where the unsigned byte is at least k, or equals k.
QUILLMARK_AVX2 inline __m256i AtLeast(__m256i x, uint8_t k) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(x, Splat(k)), x);
}

QUILLMARK_AVX2 inline __m256i Equal(__m256i x, uint8_t k) {
  return _mm256_cmpeq_epi8(x, Splat(k));
}

QUILLMARK_AVX2 inline uint32_t Bits(__m256i lanes) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

QUILLMARK_AVX2 inline int64_t Ones(uint32_t bits) {
  return __builtin_popcount(bits);
}

// The printable ASCII bytes, and the bytes that a character of two bytes or more starts with
// (or that start none, 0xC0, 0xC1 and 0xF5 and above, where the text is not well-formed).
QUILLMARK_AVX2 inline uint32_t StartBits(__m256i v) {
  const __m256i printable = _mm256_andnot_si256(
      AtLeast(_mm256_sub_epi8(v, Splat(FirstPrintable)), LastPrintable - FirstPrintable + 1),
      Splat(0xff));
  return Bits(printable | AtLeast(v, 0xc0));
}

// The bytes of the 32 at p that do not fit well-formed UTF-8, seen with the three before them:
// a continuation byte where none is due or none where one is due, a byte no character starts
// with, a second byte out of its lead's bounds; and a 26.
QUILLMARK_AVX2 uint32_t BrokenBits(const uint8_t* p) {
  const __m256i v = Load(p);
  const __m256i v1 = Load(p - 1);
  const __m256i continuation = _mm256_cmpgt_epi8(Splat(0xc0), v);  // signed: 0x80 to 0xBF
  const __m256i due = AtLeast(v1, 0xc0) | AtLeast(Load(p - 2), 0xe0) | AtLeast(Load(p - 3), 0xf0);
  const __m256i fromA0 = AtLeast(v, 0xa0);
  const __m256i from90 = AtLeast(v, 0x90);
  const __m256i broken = (due ^ continuation) | AtLeast(v, 0xf5) | Equal(v, 0xc0) | Equal(v, 0xc1) |
                         Equal(v, EndOfFileByte) | _mm256_andnot_si256(fromA0, Equal(v1, 0xe0)) |
                         (Equal(v1, 0xed) & fromA0) | _mm256_andnot_si256(from90, Equal(v1, 0xf0)) |
                         (Equal(v1, 0xf4) & from90);
  return Bits(broken);
}

// Where the uncounted characters above ASCII start among the 32 bytes at p, whose characters
// are well-formed; the bytes after them are read too.
QUILLMARK_AVX2 uint32_t UncountedBits(const uint8_t* p, __m256i v, const UncountedForms& made) {
  uint32_t found = 0;
  uint8_t lead = 0;
  __m256i leads = _mm256_setzero_si256();
  for (const UncountedForm& form : made.forms) {
    if (form.first[0] != lead || lead == 0) {
      lead = form.first[0];
      leads = Equal(v, lead);
    }
    if (Bits(leads) == 0) continue;
    __m256i match = leads;
    for (size_t k = 1; k + 1 < form.length; ++k) match &= Equal(Load(p + k), form.first[k]);
    const __m256i last = Load(p + form.length - 1);
    match &= _mm256_andnot_si256(AtLeast(last, static_cast<uint8_t>(form.lastHigh + 1)),
                                 AtLeast(last, form.lastLow));
    found |= Bits(match);
  }
  return found;
}

// Blocks of 32 bytes. A block is counted by the vectors when it and the block before it are
// well-formed: its count is the printable ASCII bytes and the leads, less the uncounted
// characters. Whether the characters that start in it end well shows only in the first bytes
// of the block after it, so its count is held until then, and taken back and made byte by
// byte when they show otherwise. Any other block is counted byte by byte.
QUILLMARK_AVX2 CharTally ScanUtf8Avx2(const uint8_t* p, size_t n) {
  constexpr size_t Block = 32;
  constexpr size_t NoBlock = SIZE_MAX;
  constexpr uint32_t FirstThree = 0x7;
  CharTally tally;
  if (n < 4 * Block) {
    CountFrom(p, n, 0, n, tally);
    return tally;
  }
  const UncountedForms& made = Forms();
  CountFrom(p, n, 0, Block, tally);
  if (tally.ended) return tally;
  size_t held = NoBlock;
  int64_t heldCount = 0;
  bool brokenBefore = true;  // the first block's bytes were not looked at
  size_t i = Block;
  for (; i + 2 * Block <= n; i += Block) {
    const __m256i v = Load(p + i);
    const bool ascii = Bits(v) == 0;
    // An ASCII block breaks only where a character before it is cut short, or at a 26.
    const uint32_t ends = ascii ? Bits(Equal(v, EndOfFileByte)) : 0;
    const uint32_t broken =
        ascii ? ends | ((p[i - 1] >= 0xc0 || p[i - 2] >= 0xe0 || p[i - 3] >= 0xf0) ? 1u : 0u)
              : BrokenBits(p + i);
    if (held != NoBlock && (broken & FirstThree) != 0) {
      tally.count -= heldCount;
      CountFrom(p, n, held, held + Block, tally);
    }
    held = NoBlock;
    if (ends != 0) {
      CountFrom(p, n, i, i + Block, tally);
      return tally;
    }
    if (ascii) {
      // Its characters stand alone, whatever comes before or after.
      tally.count += Ones(StartBits(v));
      brokenBefore = false;
      continue;
    }
    if (broken == 0 && !brokenBefore) {
      heldCount = Ones(StartBits(v)) - Ones(UncountedBits(p + i, v, made));
      held = i;
      tally.count += heldCount;
      continue;
    }
    CountFrom(p, n, i, i + Block, tally);
    if (tally.ended) return tally;
    brokenBefore = broken != 0;
  }
  if (held != NoBlock) {
    tally.count -= heldCount;
    CountFrom(p, n, held, held + Block, tally);
  }
  CountFrom(p, n, i, n, tally);
  return tally;
}

// Runs of ASCII counted 32 bytes at a time; everything else byte by byte.
QUILLMARK_AVX2 size_t AsciiRunAvx2(const uint8_t* p, size_t n, int64_t& count) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(p + i);
    if (Bits(v) != 0 || Bits(Equal(v, EndOfFileByte)) != 0) break;
    count += Ones(StartBits(v));
  }
  return i;
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return Has;
}

#endif

bool IsShiftJisLead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

bool IsShiftJisTrail(uint8_t b) {
  return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc);
}

// The ideographic space U+3000, the one double-byte character that is white space.
constexpr uint8_t IdeographicSpaceLead = 0x81;
constexpr uint8_t IdeographicSpaceTrail = 0x40;

}  // namespace

bool Utf8ScanHasVectors() {
#ifdef QUILLMARK_X86
  static const bool Has = HasAvx2() && Forms().usable && Ascii().printableOnly;
  return Has;
#else
  return false;
#endif
}

CharTally ScanUtf8Bytes(std::span<const uint8_t> bytes) {
  CharTally tally;
  CountFrom(bytes.data(), bytes.size(), 0, bytes.size(), tally);
  return tally;
}

CharTally ScanUtf8(std::span<const uint8_t> bytes) {
#ifdef QUILLMARK_X86
  if (Utf8ScanHasVectors()) return ScanUtf8Avx2(bytes.data(), bytes.size());
#endif
  return ScanUtf8Bytes(bytes);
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
  const AsciiCounts& ascii = Ascii();
  CharTally tally;
  const uint8_t* const p = bytes.data();
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    if (lead != 0) {
      if (b != EndOfFileByte && IsShiftJisTrail(b)) {
        tally.count += !(lead == IdeographicSpaceLead && b == IdeographicSpaceTrail);
        ++i;
      } else {
        ++tally.count;  // a lead without its trail, a byte on its own; b is looked at afresh
      }
      lead = 0;
      continue;
    }
    if (b == EndOfFileByte) {
      tally.ended = true;
      return tally;
    }
    if (b < 0x80) {
#ifdef QUILLMARK_X86
      if (ascii.printableOnly && HasAvx2()) {
        const size_t run = AsciiRunAvx2(p + i, n - i, tally.count);
        if (run > 0) {
          i += run;
          continue;
        }
      }
#endif
      tally.count += ascii.counted[b];
      ++i;
      continue;
    }
    if (IsShiftJisLead(b)) {
      lead = b;
    } else {
      ++tally.count;  // half-width katakana, and the bytes that start no character
    }
    ++i;
  }
  return tally;
}

int64_t ShiftJisEnd(uint8_t lead) {
  return lead != 0 ? 1 : 0;
}
