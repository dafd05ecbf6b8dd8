/*
 * Checks and decodes one UTF-8 character: Utf8Length validates it and gives the length that
 * Utf8CodePoint needs, which checks nothing itself.
 */
#include "count/utf8.h"

size_t Utf8Length(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return 1;
  // Stays 0 for the leads 0x80 to 0xc1 and 0xf5 to 0xff, which start no character.
  size_t length = 0;
  uint8_t low = 0x80;  // the bounds of the second byte, narrower after some leads
  uint8_t high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  }
  // The size is tested before bytes[1] is read, since a lead may be the last byte.
  if (length == 0 || bytes.size() < length || bytes[1] < low || bytes[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xbf) return 0;
  }
  return length;
}

size_t Utf8Length(std::string_view text) {
  return Utf8Length(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

char32_t Utf8CodePoint(const uint8_t* bytes, size_t length) {
  // Indexed by length: e3 81 82 gives 3, then 0xc1, then 0x3042.
  static constexpr uint8_t LeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t code = bytes[0] & LeadBits[length];
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (bytes[i] & 0x3f);
  return code;
}
