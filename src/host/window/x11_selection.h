// The X11 clipboard, read by the window itself to its end however large it is. SDL 2.26
// reads only a selection that fits one property: a larger one (from about 2 MB) comes in X's
// incremental form (INCR), which SDL leaves unread, so that nothing is typed and the program
// holding the clipboard waits on for the rest to be taken.
//
// ReadClipboard asks the holder of the CLIPBOARD selection for its text (UTF8_STRING, or
// STRING from a holder that offers only that) on a connection of its own, so that the
// program's events are neither taken nor held up, and hands each piece to take as it
// arrives, in order; each chunk of an incremental transfer is deleted once read, which asks
// the holder for the next. Every answer must come within ClipboardStepLimitMs of the last,
// and the whole within ClipboardWholeLimitMs. whileWaiting runs between its short waits:
// when the program itself holds the clipboard, only its own connection can answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

constexpr uint32_t ClipboardStepLimitMs = 1000;
constexpr uint32_t ClipboardWholeLimitMs = 10000;

enum class ClipboardRead {
  Whole,     // every piece was taken (none for an empty clipboard)
  Nothing,   // no program holds the clipboard, or its holder has no text in it
  CutShort,  // the time limit ended it, or the display could not be reached
};

ClipboardRead ReadClipboard(const char* displayName,
                            const std::function<void(std::string_view)>& take,
                            const std::function<void()>& whileWaiting);
