#include "dos/private/bus_error_guard.h"

namespace {

thread_local MappedReading* Reading = nullptr;
struct sigaction EarlierBusAction {};

void OnBusError(int number, siginfo_t* info, void* context) {
  MappedReading* reading = Reading;
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  // si_code > 0: the fault of a memory access, not a signal that was sent.
  if (reading != nullptr && info->si_code > 0 && at >= reading->begin &&
      at < reading->begin + reading->length) {
    siglongjmp(reading->cutShort, 1);
  }
  // Not ours: handled as it would have been without us.
  if ((EarlierBusAction.sa_flags & SA_SIGINFO) != 0) {
    EarlierBusAction.sa_sigaction(number, info, context);
    return;
  }
  if (EarlierBusAction.sa_handler == SIG_IGN) return;
  if (EarlierBusAction.sa_handler != SIG_DFL) {
    EarlierBusAction.sa_handler(number);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

}  // namespace

MappedReading*& CurrentReading() {
  return Reading;
}

BusErrorCatch::BusErrorCatch() {
  struct sigaction catching {};
  catching.sa_sigaction = OnBusError;
  catching.sa_flags = SA_SIGINFO;
  sigemptyset(&catching.sa_mask);
  sigaction(SIGBUS, &catching, &found_);
  // A reading inside another's take finds our own handler.
  if ((found_.sa_flags & SA_SIGINFO) == 0 || found_.sa_sigaction != OnBusError) {
    EarlierBusAction = found_;
  }
}

BusErrorCatch::~BusErrorCatch() {
  sigaction(SIGBUS, &found_, nullptr);
}
