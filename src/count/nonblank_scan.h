// The count's inner loop over bytes already in memory: the bytes from 33 to 255 that come
// before the first byte 26, found in one pass that counts and looks for the 26 together.
//
// ScanNonBlank uses the widest vectors this processor has, chosen once at run time; every
// width gives the same tally for the same bytes. It only computes, so any number of threads
// may call it at once.
#pragma once

#include <cstdint>
#include <span>

#include "count/vector_support.h"

struct NonBlankTally {
  int64_t count = 0;   // the bytes from 33 to 255 before the 26, or in all of them
  bool ended = false;  // a 26 was found
};

NonBlankTally ScanNonBlank(std::span<const uint8_t> bytes);

// For comparing the widths (the scan is written at Bytes, Sse2 and Avx2): whether it runs at
// one here, and the scan with it (with the byte loop where it does not).
bool NonBlankScanRuns(VectorWidth width);
NonBlankTally ScanNonBlankWith(VectorWidth width, std::span<const uint8_t> bytes);
