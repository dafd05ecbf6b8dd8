#include "app/shell_output.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte, narrower after some leads
  unsigned char high = 0xbf;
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
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

void Say(const std::string& line) {
  std::fprintf(stderr, "quillmark: %s\n", line.c_str());
}

int Refuse(std::string_view subcommand, const std::string& why) {
  Say(std::string(subcommand) + ": " + why);
  return ShellBadArgument;
}

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string JsonText(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    size_t taken = 1;
    if (c == '"' || c == '\\') {
      json += {'\\', c};
    } else if (byte < 32) {
      json += {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 15]};
    } else if (byte < 128) {
      json += c;
    } else if (const size_t length = Utf8Length(text); length > 0) {
      json += text.substr(0, length);
      taken = length;
    } else {
      json += "\\ufffd";
    }
    text.remove_prefix(taken);
  }
  return json + "\"";
}

std::string Padded(std::string_view text, size_t width, bool right) {
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}
