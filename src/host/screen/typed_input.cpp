/*
 * Cuts pasted, dropped and typed text down to what can be typed. Paste and drop text goes back to
 * the caller, who queues it with QueueText; QueueTypedText filters and queues in one pass.
 */
#include "host/screen/typed_input.h"

#include "dos/dosfs.h"
#include "machine/ascii.h"
#include "machine/keyboard.h"

std::string PastedText(std::string_view clipboard) {
  PasteText paste;
  paste.Take(clipboard);
  return paste.Text();
}

void PasteText::Take(std::string_view piece) {
  for (const char c : piece) {
    if (whole_) return;
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') {
      whole_ = true;
    } else if (IsPrintableAscii(byte)) {
      text_ += c;
      // Characters are added singly, so the size meets the limit exactly: the 255th sets whole_,
      // and a later piece returns at its first byte.
      whole_ = text_.size() == PasteLimit;
    }
  }
}

std::optional<std::string> DroppedPath(std::string_view hostPath) {
  const std::optional<DosEntry> entry = DosEntryOfHost(hostPath);
  if (!entry || entry->dosPath.size() > DroppedPathLimit) return std::nullopt;
  return entry->dosPath;
}

void QueueText(std::string_view text) {
  for (const char c : text) QueueKeystroke(Keystroke{static_cast<uint8_t>(c), 0});
}

void QueueTypedText(std::string_view typed) {
  // Printable characters of the ASCII range; others have no code page 437 key here.
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintableAscii(byte)) QueueKeystroke(Keystroke{byte, 0});
  }
}
