/*
 * Lets a poll wait only after PollGraceMs of polling without news, counted from the first quiet
 * poll since Paused.
 */
#include "host/poll_pacing.h"

uint32_t PollPacing::QuietPollWaitMs(uint64_t nowMs) {
  if (!quietSinceMs_) quietSinceMs_ = nowMs;
  return !lastHadNews_ && nowMs - *quietSinceMs_ >= PollGraceMs ? IdleWaitMs : 0;
}

void PollPacing::PollDone(bool news) {
  lastHadNews_ = news;
}

void PollPacing::Paused() {
  quietSinceMs_.reset();
  lastHadNews_ = false;
}
