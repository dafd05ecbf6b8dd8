// Well-formed UTF-8, as Unicode defines it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The length of the well-formed character at the start of bytes, 0 when none starts there
// (an ASCII byte is a character of length 1).
size_t Utf8Length(std::span<const uint8_t> bytes);
size_t Utf8Length(std::string_view text);
// The code point of the well-formed character of that length at bytes.
char32_t Utf8CodePoint(const uint8_t* bytes, size_t length);
