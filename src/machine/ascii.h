// The small text helpers the platform needs in several places: ASCII case and the sets of
// characters, which the DOS side of the system knows and the host's locale must not change,
// the byte that ends a text, and whole numbers read from options and script lines.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Byte 26 (Ctrl+Z, ASCII's SUB) ends a DOS text file for reading, and the text a count
// counts.
constexpr uint8_t EndOfFileByte = 26;

// ASCII's printable characters, the blank among them (32 to 126): what a key types in the
// window and the page, what a paste keeps, what a report's line and a message line may hold.
constexpr bool IsPrintableAscii(unsigned char c) {
  return c >= 32 && c <= 126;
}

// The printable characters but the blank (33 to 126): a script's key named by its character,
// and the bytes the character count counts alone in ASCII.
constexpr bool IsVisibleAscii(unsigned char c) {
  return c >= 33 && c <= 126;
}

// ASCII's control characters, 0 to 31 and DEL (127); the bytes 128 to 255 are none of them.
// What a name shown on a terminal and a shot's name may not hold.
constexpr bool IsAsciiControl(unsigned char c) {
  return c < 32 || c == 127;
}

// The bytes the count counts: those above the blank, 32, DEL and 128 to 255 among them.
constexpr unsigned char LastBlank = 32;
constexpr bool IsAboveBlank(unsigned char c) {
  return c > LastBlank;
}

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
  return upper;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

// The whole text as a decimal number from low to high (a leading '-' allowed, no '+', no
// blanks); nothing for anything else.
inline std::optional<long long> WholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}
