#include "count/uncounted.h"

#include <algorithm>

bool IsUncounted(char32_t code) {
  if (code == ByteOrderMark) return true;
  const std::span<const CodeRange> ranges = UnicodeUncounted();
  // Most characters of a text lie above the last range: kana, kanji, and all but a few blanks.
  static const char32_t Highest = ranges.empty() ? 0 : ranges.back().last;
  if (code > Highest) return false;
  const auto after =
      std::upper_bound(ranges.begin(), ranges.end(), code,
                       [](char32_t value, const CodeRange& range) { return value < range.first; });
  return after != ranges.begin() && std::prev(after)->last >= code;
}
