// The code points that a writer does not count as characters of a text: Unicode's control
// characters (U+0000 to U+001F, U+007F to U+009F) and its white space (U+0020, U+00A0, the
// ideographic space U+3000 and the rest of the White_Space list), both taken from Debian's
// unicode-data when the program is built, and the byte-order mark U+FEFF, which marks how a
// text is encoded rather than being part of it.
#pragma once

#include <span>

struct CodeRange {
  char32_t first = 0;
  char32_t last = 0;  // included
};

// Unicode's control characters and white space: sorted, disjoint ranges (made at build time).
std::span<const CodeRange> UnicodeUncounted();

constexpr char32_t ByteOrderMark = 0xFEFF;

bool IsUncounted(char32_t code);
