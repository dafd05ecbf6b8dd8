// When a backend with a screen of its own (the window, the page) lets a poll sleep.
//
// The program polls the keyboard and the pointer in loops of two kinds. Some have no pause of
// their own (the command loop, "Invalid path !!" waiting for a key, a wait for a button's
// release): on today's machines they would spin a core, so a poll there sleeps until input
// comes or IdleWaitMs have passed. Others are timed by the program's own delays (the splash's
// steps, the popup's passes, the cursor's blink) and poll only once or twice between two
// delays: a sleep there would lengthen the times the program keeps.
//
// The two are told apart by time, not by the order of the calls: a poll sleeps only once the
// program has gone on polling, finding nothing, for PollGraceMs since its first such poll after
// it last paused (a delay, or a key read), and not right after a poll that found something new,
// when the program is busy with it. A timed loop never polls that long between its delays, and
// what it draws between them does not count; an idle loop then costs a wake-up in IdleWaitMs.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/backend.h"

// A sleep ends as soon as input arrives; its length bounds only how late a stop signal is
// noticed, and how often an idle program wakes.
inline constexpr uint32_t IdleWaitMs = 100;
// Far longer than the polls between two delays of a timed loop take, and short enough that a
// loop with no pause of its own sleeps almost at once.
inline constexpr uint32_t PollGraceMs = 20;

class PollPacing {
 public:
  // A check at nowMs that has found nothing new: how long it may wait for input, 0 when it
  // goes on at once. A key read never waits here: it waits for its key by itself.
  uint32_t QuietWaitMs(InputCheck check, uint64_t nowMs);
  // Every check once it is done: whether it found something new, before its wait or in it.
  // A key read ends the polling, as a delay does.
  void Checked(InputCheck check, bool news);
  // A delay has run out, or a key read has waited for its key.
  void Paused();

 private:
  std::optional<uint64_t> quietSinceMs_;  // the first quiet poll since the last pause
  bool lastHadNews_ = false;
};
