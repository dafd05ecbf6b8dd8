// The browser's files are all in memory, and one thread counts them: no stretch is worth
// sharing out, so none is reported resident.
#include "dos/page_cache.h"

bool WindowResident(const Window&) {
  return false;
}

bool StretchResident(int, uint64_t, size_t) {
  return false;
}
