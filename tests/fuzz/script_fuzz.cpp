// The script parser over any text: it either refuses the text with one "line N: ..." message
// naming a line that exists, or gives commands that say exactly what the script said, so
// that writing them out again in plain form parses back to the same commands (a type line
// to the keystrokes it types, one "char" line each).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A shot's or a text's name becomes a file name in the shots folder: no byte 0 to end it
// early, no control byte, no '/' to lead elsewhere, not hidden. Bytes above 127 may spell a
// host name.
bool SafeFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 32 || byte == 127 || c == '/') return false;
  }
  return true;
}

std::string PlainKey(const Keystroke& key) {
  return key.scan == 0 ? "char " + std::to_string(key.ch) : "scan " + std::to_string(key.scan);
}

std::string PlainForm(const ScriptCommand& command) {
  switch (command.kind) {
    case ScriptCommand::Kind::Key:
      return PlainKey(command.key);
    case ScriptCommand::Kind::Type: {
      std::string lines;
      for (const char c : command.typed) {
        lines += (lines.empty() ? "" : "\n") + PlainKey({static_cast<uint8_t>(c), 0});
      }
      return lines;
    }
    case ScriptCommand::Kind::Mouse:
      return "mouse " + std::to_string(command.x) + " " + std::to_string(command.y);
    case ScriptCommand::Kind::Buttons:
      return "buttons " + std::to_string(command.buttons);
    case ScriptCommand::Kind::Wait:
      return "wait " + std::to_string(command.waitMs);
    case ScriptCommand::Kind::Shot:
      return "shot " + command.name;
    case ScriptCommand::Kind::Text:
      return "text " + command.name;
  }
  return {};
}

// The commands with each type line given as the key commands of the bytes it types.
std::vector<ScriptCommand> KeysTyped(const std::vector<ScriptCommand>& commands) {
  std::vector<ScriptCommand> keys;
  for (const ScriptCommand& command : commands) {
    if (command.kind != ScriptCommand::Kind::Type) {
      keys.push_back(command);
      continue;
    }
    for (const char c : command.typed) {
      ScriptCommand key = command;
      key.kind = ScriptCommand::Kind::Key;
      key.key = Keystroke{static_cast<uint8_t>(c), 0};
      key.typed = {};
      keys.push_back(key);
    }
  }
  return keys;
}

bool Same(const ScriptCommand& a, const ScriptCommand& b) {
  return a.kind == b.kind && a.key.ch == b.key.ch && a.key.scan == b.key.scan && a.x == b.x &&
         a.y == b.y && a.buttons == b.buttons && a.waitMs == b.waitMs && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScriptParse parse = ParseScript(std::string(text));
  const std::vector<ScriptCommand>& commands = parse.script.commands;
  const int lines = LineCount(text);

  if (!parse.error.empty()) {
    Require(commands.empty(), "a refused script gives no commands");
    Require(parse.error.starts_with("line "), "the message names a line: " + parse.error);
    const int line = std::atoi(parse.error.c_str() + 5);
    Require(line >= 1 && line <= lines, "the message names a line of the script: " + parse.error);
    return 0;
  }

  std::string plain;
  int previousLine = 0;
  for (const ScriptCommand& command : commands) {
    Require(command.line >= previousLine && command.line >= 1 && command.line <= lines,
            "commands keep the order and numbers of their lines");
    previousLine = command.line;
    Require(command.key.ch == 0 || command.key.scan == 0,
            "a keystroke is a character or an extended key");
    if (command.kind == ScriptCommand::Kind::Shot || command.kind == ScriptCommand::Kind::Text) {
      Require(SafeFileName(command.name),
              "a shot's or a text's name is a plain file name: " + Escaped(command.name));
    }
    if (command.kind == ScriptCommand::Kind::Type) {
      const auto* const textBegin = parse.script.text->data();
      Require(command.typed.data() >= textBegin &&
                  command.typed.data() + command.typed.size() <=
                      textBegin + parse.script.text->size() &&
                  command.typed.find('\n') == std::string_view::npos,
              "a type line's bytes are its own line of the script's text");
    }
    plain += PlainForm(command) + "\n";
  }
  const ScriptParse again = ParseScript(plain);
  Require(again.error.empty(), "the plain form parses: " + again.error);
  const std::vector<ScriptCommand> typed = KeysTyped(commands);
  const std::vector<ScriptCommand> typedAgain = KeysTyped(again.script.commands);
  Require(typedAgain.size() == typed.size(), "the plain form gives as many keystrokes");
  for (size_t i = 0; i < typed.size(); ++i) {
    Require(Same(typedAgain[i], typed[i]),
            "the plain form gives the same command: " + Escaped(PlainForm(typed[i])));
  }
  return 0;
}
