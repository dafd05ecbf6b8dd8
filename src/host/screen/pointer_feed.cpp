/*
 * Queues the reported pointer states, merging runs of moves, and hands them to the mouse driver
 * until a button change has to wait for a pointer query.
 */
#include "host/screen/pointer_feed.h"

#include "machine/mouse.h"

void PointerFeed::Report(int x, int y, uint16_t buttons) {
  const uint16_t before = pending_.empty() ? appliedButtons_ : pending_.back().buttons;
  const State state{x, y, buttons, buttons == before};
  if (state.moveOnly && !pending_.empty() && pending_.back().moveOnly) {
    pending_.back() = state;
  } else {
    pending_.push_back(state);
  }
}

bool PointerFeed::NewsFor(bool query) const {
  return query ? changeUnseen_ || !pending_.empty() : !pending_.empty() && !changeUnseen_;
}

bool PointerFeed::Apply(bool query) {
  bool applied = false;
  while (!pending_.empty() && !changeUnseen_) {
    applied = true;
    const State next = pending_.front();
    pending_.pop_front();
    changeUnseen_ = next.buttons != appliedButtons_;
    appliedButtons_ = next.buttons;
    SetPointerPosition(next.x, next.y);
    SetPointerButtons(next.buttons);
  }
  // Cleared only after the loop, so that this query sees the change just applied and the states
  // behind it wait for the next Apply.
  if (query) changeUnseen_ = false;
  return applied;
}
