/*
 * Lets a check wait only once quiet polling has lasted PollGraceMs; a key read or a delay restarts
 * that count through Paused.
 */
#include "host/screen/poll_pacing.h"

uint32_t PollPacing::QuietWaitMs(InputCheck check, uint64_t nowMs) {
  if (check == InputCheck::KeyRead) return 0;
  if (!quietSinceMs_) quietSinceMs_ = nowMs;
  return !lastHadNews_ && nowMs - *quietSinceMs_ >= PollGraceMs ? IdleWaitMs : 0;
}

void PollPacing::Checked(InputCheck check, bool news) {
  if (check == InputCheck::KeyRead) {
    Paused();
  } else {
    lastHadNews_ = news;
  }
}

void PollPacing::Paused() {
  quietSinceMs_.reset();
  lastHadNews_ = false;
}
