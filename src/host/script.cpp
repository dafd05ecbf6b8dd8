#include "host/script.h"

#include <optional>

#include "machine/ascii.h"
#include "machine/keys.h"

namespace {

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Splits off the first word; the rest keeps its inner spacing.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  const size_t end = s.find_first_of(" \t");
  const std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  return word;
}

template <typename T>
std::optional<T> Number(std::string_view word, long long low, long long high) {
  const auto value = WholeNumber(word, low, high);
  if (!value) return std::nullopt;
  return static_cast<T>(*value);
}

// A shot's or a text's name becomes part of a host file name: a NUL would end it early, a "/"
// would lead into another folder, and a control byte has no business in a file name.
bool IsFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    if (IsAsciiControl(static_cast<unsigned char>(c)) || c == '/') return false;
  }
  return true;
}

// The text as it can stand in a message line: bytes that are not printable as \xNN.
std::string Visible(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintableAscii(byte)) {
      shown += c;
    } else {
      shown += {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
    }
  }
  return shown;
}

// What follows a command's arguments may only be a comment.
bool OnlyComment(std::string_view rest) {
  rest = Trim(rest);
  return rest.empty() || rest.front() == '#';
}

}  // namespace

ScriptParse ParseScript(std::string owned) {
  ScriptParse parse;
  parse.script.text = std::make_unique<const std::string>(std::move(owned));
  std::string_view text = *parse.script.text;
  std::vector<ScriptCommand>& commands = parse.script.commands;
  int lineNumber = 0;
  auto fail = [&](std::string_view why, std::string_view what) {
    parse.error =
        "line " + std::to_string(lineNumber) + ": " + std::string(why) + " '" + Visible(what) + "'";
    commands.clear();
    return std::move(parse);
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;

    std::string_view rest = trimmed;
    const std::string_view verb = NextWord(rest);
    ScriptCommand command;
    command.line = lineNumber;
    if (verb == "type") {
      // Every byte after the one blank that follows the verb, blanks and '#' included.
      const std::string_view after = line.substr(line.find("type") + 4);
      command.kind = ScriptCommand::Kind::Type;
      command.typed = after.empty() ? after : after.substr(1);
      commands.push_back(command);
      continue;
    }
    const std::string_view first = NextWord(rest);
    if (verb == "key") {
      const auto key = KeyByName(first);
      if (!key) return fail("unknown key", first);
      command.kind = ScriptCommand::Kind::Key;
      command.key = *key;
    } else if (verb == "char" || verb == "scan") {
      const auto code = Number<uint8_t>(first, 0, 255);
      if (!code) return fail("expected a number from 0 to 255, not", first);
      command.kind = ScriptCommand::Kind::Key;
      command.key = verb == "char" ? Keystroke{*code, 0} : Keystroke{0, *code};
    } else if (verb == "mouse") {
      const std::string_view second = NextWord(rest);
      const auto x = Number<int>(first, -100000, 100000);
      const auto y = Number<int>(second, -100000, 100000);
      if (!x || !y) return fail("expected a position X Y, not", trimmed.substr(5));
      command.kind = ScriptCommand::Kind::Mouse;
      command.x = *x;
      command.y = *y;
    } else if (verb == "buttons") {
      // 1 left, 2 right, 3 both: the mouse has no other buttons to report.
      const auto buttons = Number<uint16_t>(first, 0, 3);
      if (!buttons) return fail("expected a button word from 0 to 3, not", first);
      command.kind = ScriptCommand::Kind::Buttons;
      command.buttons = *buttons;
    } else if (verb == "wait") {
      const auto waitMs = Number<uint32_t>(first, 0, 86400000);
      if (!waitMs) return fail("expected milliseconds, not", first);
      command.kind = ScriptCommand::Kind::Wait;
      command.waitMs = *waitMs;
    } else if (verb == "shot" || verb == "text") {
      if (!IsFileName(first)) {
        return fail(
            "expected a " + std::string(verb) + " name of printable characters without '/', not",
            first);
      }
      command.kind = verb == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::Text;
      command.name = std::string(first);
    } else {
      return fail("unknown command", verb);
    }
    if (!OnlyComment(rest)) return fail("unexpected text", Trim(rest));
    commands.push_back(command);
  }
  return parse;
}
