/*
 * Asks for one byte without waiting, and falls back to a one-page mapping and mincore where the
 * file system does not support such reads.
 */
#include "dos/private/page_cache.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

Residency ByteCached(int fd, uint64_t offset) {
  uint8_t byte = 0;
  iovec into{&byte, 1};
  const ssize_t got = preadv2(fd, &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  // End of file and other errors count as not cached.
  if (got >= 0 || errno != EOPNOTSUPP) return {got == 1, RWF_NOWAIT};
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // mmap needs a page-aligned offset: with 4096-byte pages, offset 5000 maps from 4096.
  void* mapped =
      mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset / page * page));
  if (mapped == MAP_FAILED) return {false, 0};
  unsigned char state = 0;
  const bool cached = mincore(mapped, page, &state) == 0 && (state & 1) != 0;
  munmap(mapped, page);
  return {cached, 0};
}

ssize_t ReadAt(int fd, void* into, size_t length, uint64_t offset, int flags) {
  iovec bytes{into, length};
  return preadv2(fd, &bytes, 1, static_cast<off_t>(offset), flags);
}
