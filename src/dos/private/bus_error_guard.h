// The guard over reading mapped bytes that another program may take away: a file cut short
// while it is mapped loses the pages past its new end, and touching one raises SIGBUS.
//
// While a BusErrorCatch lives, SIGBUS is caught for every thread; a fault inside the bytes
// a ReadGuarded call is reading ends that call's read where it was, and any other SIGBUS is
// handled as it would have been without the catch. Guarded reads may nest, and run on
// several threads at once, each guarding its own bytes.
#pragma once

#include <setjmp.h>
#include <signal.h>

#include <cstddef>
#include <cstdint>

// Catches SIGBUS while it lives and puts back the handler it found.
class BusErrorCatch {
 public:
  BusErrorCatch();
  ~BusErrorCatch();
  BusErrorCatch(const BusErrorCatch&) = delete;
  BusErrorCatch& operator=(const BusErrorCatch&) = delete;

 private:
  struct sigaction found_ {};
};

// The mapping a thread is reading and where its reading goes on when a page of it vanishes.
struct MappedReading {
  const uint8_t* begin = nullptr;
  size_t length = 0;
  sigjmp_buf cutShort{};
};

// The reading of the calling thread, or nullptr; for ReadGuarded.
MappedReading*& CurrentReading();

// Runs read over mapped bytes from begin while a BusErrorCatch lives; false when a page of
// them vanished under it, which ends read where it was. read must hold nothing that needs
// destroying, since it is left without returning.
template <typename Read>
bool ReadGuarded(const uint8_t* begin, size_t length, const Read& read) {
  MappedReading reading{begin, length};
  MappedReading* const outer = CurrentReading();
  CurrentReading() = &reading;
  bool whole = true;
  if (sigsetjmp(reading.cutShort, 1) == 0) {
    read();
  } else {
    whole = false;
  }
  CurrentReading() = outer;
  return whole;
}
