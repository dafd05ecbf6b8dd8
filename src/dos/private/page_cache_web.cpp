// The browser's files are all in memory, and one thread counts them: no stretch is worth
// sharing out, so none is reported resident, and pieces are read as pread reads them.
#include <unistd.h>

#include "dos/private/page_cache.h"

Residency ByteCached(int, uint64_t) {
  return {};
}

ssize_t ReadAt(int fd, void* into, size_t length, uint64_t offset, int) {
  return pread(fd, into, length, static_cast<off_t>(offset));
}
