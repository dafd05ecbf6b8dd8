/*
 * Records a stop signal in a flag that stays set once raised.
 */
#include "host/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

// A handler may write a volatile sig_atomic_t, and each poll reads it afresh.
volatile sig_atomic_t Requested = 0;

void NoteStop(int) {
  Requested = 1;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = &NoteStop;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
    sigaction(signalNumber, &action, nullptr);
}

bool StopRequested() {
  return Requested != 0;
}
