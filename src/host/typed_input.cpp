/*
 * Turns pasted text and dropped paths into keystrokes: PastedText and DroppedPath choose the text,
 * and a caller hands their result to QueueText.
 */
#include "host/typed_input.h"

#include "dos/dosfs.h"
#include "machine/keyboard.h"

std::string PastedText(std::string_view clipboard) {
  std::string text;
  for (const char c : clipboard.substr(0, clipboard.find_first_of("\r\n"))) {
    // The limit counts the characters kept, so skipped bytes use up none of it.
    if (text.size() == PasteLimit) break;
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) text += c;
  }
  return text;
}

std::optional<std::string> DroppedPath(std::string_view hostPath) {
  const std::optional<DosEntry> entry = DosEntryOfHost(hostPath);
  if (!entry || entry->dosPath.size() > DroppedPathLimit) return std::nullopt;
  return entry->dosPath;
}

void QueueText(std::string_view text) {
  for (const char c : text) QueueKeystroke(Keystroke{static_cast<uint8_t>(c), 0});
}
