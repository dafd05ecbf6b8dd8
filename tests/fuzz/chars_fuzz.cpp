// The character count's vector loops against its byte loop: fuzzed bytes (UTF-8, Shift-JIS
// or neither, with 26 among them) scanned at every width the processor runs, as one text
// and cut in two at a fuzzed place (UTF-8 joined, Shift-JIS with its lead carried), and the
// bytes above 32 of each scan against the byte count's.
//
// Input: the place of the cut (2 bytes), then the text.
#include <cstdint>
#include <string>

#include "count/char_scan.h"
#include "count/nonblank_scan.h"
#include "fuzz_support.h"

namespace {

constexpr VectorWidth Widths[] = {VectorWidth::Bytes, VectorWidth::Avx2, VectorWidth::Avx512};

int64_t Utf8InTwo(VectorWidth width, std::span<const uint8_t> text, size_t cut) {
  const CharTally first = ScanUtf8With(width, text.first(cut));
  if (first.ended) return first.count;
  const std::span<const uint8_t> rest = text.subspan(cut);
  const std::span<const uint8_t> before = text.first(cut).last(std::min(cut, Utf8EdgeBytes));
  return first.count + JoinUtf8(before, rest.first(std::min(rest.size(), Utf8EdgeBytes))) +
         ScanUtf8With(width, rest).count;
}

int64_t ShiftJisInTwo(VectorWidth width, std::span<const uint8_t> text, size_t cut) {
  uint8_t lead = 0;
  const CharTally first = ScanShiftJisWith(width, text.first(cut), lead);
  if (first.ended) return first.count;
  const CharTally rest = ScanShiftJisWith(width, text.subspan(cut), lead);
  return first.count + rest.count + (rest.ended ? 0 : ShiftJisEnd(lead));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::span<const uint8_t> text(data + 2, size - 2);
  const size_t cut = (data[0] | (size_t{data[1]} << 8)) % (text.size() + 1);
  const std::string shown = Escaped(std::string(text.begin(), text.end()));
  const int64_t nonBlank = ScanNonBlank(text).count;
  const CharTally utf8 = ScanUtf8With(VectorWidth::Bytes, text);
  uint8_t lead = 0;
  const CharTally shiftJis = ScanShiftJisWith(VectorWidth::Bytes, text, lead);
  const int64_t shiftJisCount = shiftJis.count + (shiftJis.ended ? 0 : ShiftJisEnd(lead));
  Require(utf8.nonBlank == nonBlank && shiftJis.nonBlank == nonBlank,
          "the bytes above 32 of " + shown);
  for (const VectorWidth width : Widths) {
    if (!CharScansRun(width)) continue;
    const CharTally scanned = ScanUtf8With(width, text);
    Require(
        scanned.count == utf8.count && scanned.nonBlank == nonBlank && scanned.ended == utf8.ended,
        "UTF-8 at a width, " + shown);
    Require(Utf8InTwo(width, text, cut) == utf8.count, "UTF-8 cut in two, " + shown);
    Require(ShiftJisInTwo(width, text, cut) == shiftJisCount, "Shift-JIS cut in two, " + shown);
  }
  return 0;
}
