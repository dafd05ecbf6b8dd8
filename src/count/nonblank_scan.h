// The count's inner loop over bytes already in memory: the bytes from 33 to 255 that come
// before the first byte 26, found in one pass that counts and looks for the 26 together.
//
// ScanNonBlank uses the widest vectors this processor has, chosen once at run time; every
// width gives the same tally for the same bytes. It only computes, so any number of threads
// may call it at once.
#pragma once

#include <cstdint>
#include <span>

struct NonBlankTally {
  int64_t count = 0;   // the bytes from 33 to 255 before the 26, or in all of them
  bool ended = false;  // a 26 was found
};

enum class ScanWidth { Bytes, Sse2, Avx2 };

NonBlankTally ScanNonBlank(std::span<const uint8_t> bytes);

// For comparing the widths: whether this processor runs one, and the scan with it.
bool HasScanWidth(ScanWidth width);
NonBlankTally ScanNonBlankWith(ScanWidth width, std::span<const uint8_t> bytes);
