// The pacing of the window's and the page's polls over the program's own call sequences, on a
// simulated clock: the loops the program times keep their times, and those with no pause of
// their own sleep nearly all the time.
#include "host/screen/poll_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A poll takes this long on the simulated clock, far longer than on a real machine.
constexpr uint64_t PollCostUs = 20;

std::string Repeat(const std::string& calls, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += calls + " ";
  return all;
}

struct Clock {
  uint64_t nowUs = 0;
  uint64_t sleptUs = 0;
  uint64_t longestSleepUs = 0;
  uint64_t firstSleepAtUs = 0;  // 0 before the first sleep
};

// Runs the calls: K a key check and Q a pointer query that find nothing, N a poll that finds
// something new, R a key read that finds a key, Dms a delay. No input comes during a sleep.
void RunCalls(const std::string& calls, PollPacing& pacing, Clock& clock) {
  std::istringstream in(calls);
  for (std::string call; in >> call;) {
    if (call[0] == 'D') {
      clock.nowUs += std::stoull(call.substr(1)) * 1000;
      pacing.Paused();
    } else {
      clock.nowUs += PollCostUs;
      const InputCheck check = call == "R"   ? InputCheck::KeyRead
                               : call == "Q" ? InputCheck::PointerQuery
                                             : InputCheck::KeyCheck;
      const bool news = call == "N" || call == "R";
      if (!news) {
        const uint64_t waitUs = uint64_t{pacing.QuietWaitMs(check, clock.nowUs / 1000)} * 1000;
        if (waitUs > 0 && clock.firstSleepAtUs == 0) clock.firstSleepAtUs = clock.nowUs;
        clock.nowUs += waitUs;
        clock.sleptUs += waitUs;
        clock.longestSleepUs = std::max(clock.longestSleepUs, waitUs);
      }
      pacing.Checked(check, news);
    }
  }
}

// The calls of a loop the program times: they last as long as their delays, with no sleep of
// the host's added.
struct TimedCase {
  std::string name;
  std::string before;  // what the program did before, not measured
  std::string calls;
  uint64_t delaysMs;  // the time the calls ask for
};

TEST(PollPacing, TheLoopsTheProgramTimesKeepTheirTimes) {
  const std::string idleCommandLoop = Repeat("Q K", 2000);
  const std::vector<TimedCase> cases{
      // A key check, the bar's line, 50 ms, LeftClickSpot's query.
      {"the splash's 200 steps", "Q", Repeat("K D50 Q", 200) + "D50", 10050},
      // 100 ms, a query, and a second one with the pointer in the item column.
      {"the popup's passes, the pointer still", "", Repeat("D100 Q Q", 20), 2000},
      {"the popup's passes, the pointer moving", "", Repeat("D100 N Q", 20), 2000},
      // "_" shown 250 ms, erased 300 ms; the check that ends the loop, then the next blink's.
      {"the cursor's blink", "K D250 K D300 K", Repeat("K D250 K D300 K", 10), 5500},
      {"the About glide's 13 steps", "", Repeat("K D50 K D100", 13), 1950},
      // The release seen after a long idle wait, the key check of the same poll, the button's
      // pause.
      {"a menu button clicked in an idle command loop", idleCommandLoop, "N K D300", 300},
      // F1's keystroke read in two, then the panel's first key check.
      {"the About glide after F1 in an idle command loop", idleCommandLoop + "N R R",
       Repeat("K D50 K D100", 13), 1950},
  };
  for (const TimedCase& c : cases) {
    PollPacing pacing;
    Clock clock;
    RunCalls(c.before, pacing, clock);
    const Clock start = clock;
    RunCalls(c.calls, pacing, clock);
    EXPECT_EQ(clock.sleptUs, start.sleptUs) << c.name << ": the host slept in a timed loop";
    const double ms = static_cast<double>(clock.nowUs - start.nowUs) / 1000;
    const auto delaysMs = static_cast<double>(c.delaysMs);
    EXPECT_NEAR(ms, delaysMs, delaysMs * 0.01) << c.name;
  }
}

// The calls of a loop with no pause of its own, repeated for ten seconds: the host sleeps
// nearly all that time, soon after the loop begins, and each sleep is short.
struct IdleCase {
  std::string name;
  std::string before;
  std::string loop;
};

TEST(PollPacing, TheLoopsWithNoPauseOfTheirOwnSleep) {
  const std::vector<IdleCase> cases{
      {"the command loop", "", "Q K"},
      {"the command loop after a command's pause", "D300", "Q K"},
      {"\"Invalid path !!\" waiting for a key after its tone", "D300", "K"},
      {"a wait for the left button's release", "D50 N", "Q"},
      {"the About panel's wait for a key or a click", "K D100 K Q", "Q Q K"},
  };
  for (const IdleCase& c : cases) {
    PollPacing pacing;
    Clock clock;
    RunCalls(c.before, pacing, clock);
    clock.firstSleepAtUs = 0;
    const Clock start = clock;
    while (clock.nowUs - start.nowUs < 10'000'000) RunCalls(c.loop, pacing, clock);
    const double sleepingShare = static_cast<double>(clock.sleptUs - start.sleptUs) /
                                 static_cast<double>(clock.nowUs - start.nowUs);
    EXPECT_GT(sleepingShare, 0.99) << c.name;
    EXPECT_LE(clock.firstSleepAtUs - start.nowUs, uint64_t{PollGraceMs} * 1000 + PollCostUs)
        << c.name << ": a long spin before the first sleep";
    EXPECT_LE(clock.longestSleepUs, uint64_t{IdleWaitMs} * 1000) << c.name;
  }
}

}  // namespace
