// What the backends with a screen of their own (the window, the page) do alike: the program's
// input checks, key waits and delays on the real clock. Each backend says only how it waits
// for input and how it shows a frame.
//
// A check waits only when nothing is there for it: a key check with a keystroke in the buffer,
// or a pointer query with a change of buttons to see, goes on at once. A change waiting for a
// query is no news to a key check, nor a keystroke to a query. A check that finds nothing
// waits for input as long as the pacing lets it (poll_pacing.h), so that a loop with no pause
// of its own sleeps and a loop the program times keeps its time. A key read on an empty buffer
// waits until a keystroke comes, and a delay lasts its length: input that comes during either
// moves the pointer, and keys wait in the queue.
//
// The pointer's states reach the mouse driver through the feed (pointer_feed.h), every change
// of buttons seen by a query. The picture is shown, when it changed, before every wait and at
// each check's start and end.
#pragma once

#include <cstdint>

#include "host/screen/pointer_feed.h"
#include "host/screen/poll_pacing.h"
#include "machine/backend.h"

// A wait that only input ends.
inline constexpr uint32_t UntilInput = UINT32_MAX;

class ScreenBackend : public Backend {
 public:
  void TakeInput(InputCheck check) final;
  void WaitForKeystroke() final;
  void Delay(uint32_t delayMs) final;

 protected:
  // Takes in the input that has arrived; when none has, waits up to waitMs (none for 0) for
  // the first. True if any came.
  virtual bool WaitForInput(uint32_t waitMs) = 0;
  // Shows the picture with the pointer, when either changed since the frame shown last.
  virtual void PresentIfChanged() = 0;
  // A pointer state in screen pixels, as the backend's input brings it.
  void ReportPointer(int x, int y, uint16_t buttons) { pointer_.Report(x, y, buttons); }

 private:
  PointerFeed pointer_;
  PollPacing pacing_;
};
