// What a paste, a file dropped on the window or a text input types, the same for every
// backend that has them. The text goes into the keyboard's queue and reaches the program as
// keys typed one by one: a field takes what fits, and the rest goes to whatever reads keys next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A paste types at most this many characters.
constexpr size_t PasteLimit = 255;
// A dropped file's path is typed only when the file-name field holds it whole.
constexpr size_t DroppedPathLimit = 35;
// A drop that types nothing says so with the file check's own beep.
constexpr uint16_t RefusedDropHz = 1000;
constexpr uint32_t RefusedDropMs = 100;

// The clipboard's printable ASCII characters up to its first line end (CR or LF), other
// bytes skipped, cut at PasteLimit.
std::string PastedText(std::string_view clipboard);

// The same text taken from a clipboard that arrives in pieces, holding no more than it types
// however large the clipboard is: Text() after the pieces is PastedText of them joined.
class PasteText {
 public:
  void Take(std::string_view piece);
  const std::string& Text() const { return text_; }
  // A line end or PasteLimit has been reached: no later piece can change the text.
  bool Whole() const { return whole_; }

 private:
  std::string text_;
  bool whole_ = false;
};
// The DOS path of a dropped host file or folder, through the mapped drive that names it;
// nothing when no drive reaches it, it does not exist, or the path is longer than
// DroppedPathLimit.
std::optional<std::string> DroppedPath(std::string_view hostPath);
// Queues each character as a keystroke; those beyond the queue's room are dropped.
void QueueText(std::string_view text);
// Queues the characters a text input typed (UTF-8, as the window's text events and the page's
// text field give them) that have a keystroke here, the printable ASCII ones; every other
// character, each byte of a multi-byte one among them, is dropped.
void QueueTypedText(std::string_view typed);
