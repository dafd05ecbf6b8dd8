/*
 * Runs input checks, key waits and delays on one cycle: show what changed, take the window's
 * input, then feed the pointer, with PollPacing deciding when a check may sleep.
 */
#include "host/screen/screen_backend.h"

#include "machine/keyboard.h"

void ScreenBackend::TakeInput(InputCheck check) {
  PresentIfChanged();
  const bool query = check == InputCheck::PointerQuery;
  const bool pointerNews = pointer_.NewsFor(query);
  MoveQueuedKeystrokes();
  const bool keyNews = !query && KeystrokesWaiting() > 0;
  // WaitForInput(0) stands first so that || cannot skip it: waiting input is gathered even when
  // there is news already.
  bool news = WaitForInput(0) || pointerNews || keyNews;
  if (!news) {
    if (const uint32_t waitMs = pacing_.QuietWaitMs(check, NowMs())) news = WaitForInput(waitMs);
  }
  MoveQueuedKeystrokes();
  pacing_.Checked(check, pointer_.Apply(query) || news);
  PresentIfChanged();
}

void ScreenBackend::WaitForKeystroke() {
  MoveQueuedKeystrokes();
  while (KeystrokesWaiting() == 0) {
    PresentIfChanged();
    WaitForInput(UntilInput);
    pointer_.Apply(false);
    MoveQueuedKeystrokes();
  }
  pacing_.Paused();
}

void ScreenBackend::Delay(uint32_t delayMs) {
  // The delay runs from the program's call: showing what it drew before is part of the wait,
  // not added to it.
  const uint64_t endMs = NowMs() + delayMs;
  PresentIfChanged();
  for (uint64_t now = NowMs(); now < endMs; now = NowMs()) {
    WaitForInput(static_cast<uint32_t>(endMs - now));
    // A delay is no pointer query: a button change applied here stays unseen and holds back the
    // states after it.
    pointer_.Apply(false);
    PresentIfChanged();
  }
  pacing_.Paused();
}
