/*
 * Sends results to standard output and diagnostics to standard error, so piped output holds no
 * messages. SayOf and RefuseArgument build their line and hand it to Say, which adds the program's
 * name. JsonText, Shown and Padded only return text for the caller to print.
 */
#include "app/shell_output.h"

#include <cstdio>

#include "count/utf8.h"
#include "host/name_quoting.h"
#include "machine/ascii.h"

void Say(const std::string& line) {
  std::fprintf(stderr, "quillmark: %s\n", line.c_str());
}

void SayOf(std::string_view name, const std::string& what) {
  Say(QuotedName(name) + ": " + what);
}

int RefuseArgument(std::string_view subcommand, const std::string& why) {
  Say(std::string(subcommand) + ": " + why);
  std::fputs("Try 'quillmark help' for more information.\n", stderr);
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
      // Only one byte is consumed, so a well-formed character right behind it is still recognised.
      json += "\\ufffd";
    }
    text.remove_prefix(taken);
  }
  return json + "\"";
}

std::string Shown(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (IsAsciiControl(static_cast<unsigned char>(c))) c = '?';
  }
  return shown;
}

std::string Padded(std::string_view text, size_t width, bool right) {
  // Widths count bytes. Text already at or past width comes back uncut, and the test keeps the
  // unsigned subtraction from wrapping.
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}
