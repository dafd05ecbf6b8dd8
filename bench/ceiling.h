// The machine's ceiling for the count of a file in the page cache: the file mapped whole and
// its bytes above 32 counted by a plain AVX2 loop on every core the process may run on, with
// no early stop at a 26 and nothing else around it. The count's rate is shown as a fraction
// of this one, measured in the same run, so that the fraction holds however fast the machine
// is at the moment.
#pragma once

#include <cstdint>
#include <string>

struct CeilingRun {
  int64_t counted = -1;  // the bytes from 33 to 255 in the whole file; -1: it failed, or
                         // this processor lacks AVX2
  double seconds = 0;    // from the mapping to the last thread's end
};

// Threads are started and waiting before the clock starts; the mapping is undone after it
// stops.
CeilingRun CountAtCeiling(const std::string& path);
