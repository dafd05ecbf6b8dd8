// The script parser over any text: it either refuses the text with one "line N: ..." message
// naming a line that exists, or gives commands that say exactly what the script said, so
// that writing them out again in plain form parses back to the same commands.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/script.h"

namespace {

int LineCount(std::string_view text) {
  int lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

// A shot name becomes a file name in the shots folder: no byte 0 to end it early, no
// control byte, no '/' to lead elsewhere, not hidden. Bytes above 127 may spell a host name.
bool SafeShotName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 32 || byte == 127 || c == '/') return false;
  }
  return true;
}

std::string PlainForm(const ScriptCommand& command) {
  switch (command.kind) {
    case ScriptCommand::Kind::Key:
      return command.key.scan == 0 ? "char " + std::to_string(command.key.ch)
                                   : "scan " + std::to_string(command.key.scan);
    case ScriptCommand::Kind::Mouse:
      return "mouse " + std::to_string(command.x) + " " + std::to_string(command.y);
    case ScriptCommand::Kind::Buttons:
      return "buttons " + std::to_string(command.buttons);
    case ScriptCommand::Kind::Wait:
      return "wait " + std::to_string(command.waitMs);
    case ScriptCommand::Kind::Shot:
      return "shot " + command.name;
  }
  return {};
}

bool Same(const ScriptCommand& a, const ScriptCommand& b) {
  return a.kind == b.kind && a.key.ch == b.key.ch && a.key.scan == b.key.scan && a.x == b.x &&
         a.y == b.y && a.buttons == b.buttons && a.waitMs == b.waitMs && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScriptParse parse = ParseScript(text);
  const int lines = LineCount(text);

  if (!parse.error.empty()) {
    Require(parse.commands.empty(), "a refused script gives no commands");
    Require(parse.error.starts_with("line "), "the message names a line: " + parse.error);
    const int line = std::atoi(parse.error.c_str() + 5);
    Require(line >= 1 && line <= lines, "the message names a line of the script: " + parse.error);
    return 0;
  }

  std::string plain;
  int previousLine = 0;
  for (const ScriptCommand& command : parse.commands) {
    Require(command.line >= previousLine && command.line >= 1 && command.line <= lines,
            "commands keep the order and numbers of their lines");
    previousLine = command.line;
    Require(command.key.ch == 0 || command.key.scan == 0,
            "a keystroke is a character or an extended key");
    if (command.kind == ScriptCommand::Kind::Shot) {
      Require(SafeShotName(command.name),
              "a shot name is a plain file name: " + Escaped(command.name));
    }
    plain += PlainForm(command) + "\n";
  }
  const ScriptParse again = ParseScript(plain);
  Require(again.error.empty(), "the plain form parses: " + again.error);
  Require(again.commands.size() == parse.commands.size(), "the plain form gives as many commands");
  for (size_t i = 0; i < parse.commands.size(); ++i) {
    Require(Same(again.commands[i], parse.commands[i]),
            "the plain form gives the same command: " + Escaped(PlainForm(parse.commands[i])));
  }
  return 0;
}
