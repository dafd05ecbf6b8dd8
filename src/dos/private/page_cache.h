// Whether a file's bytes are in the page cache, so that threads find them in memory and do
// not make the disk seek between their pieces, and the reading of a piece from memory alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Whether the byte at offset is in memory, and the flags that make ReadAt read a piece of the
// file from memory alone. A file system that cannot read without waiting (tmpfs) is asked
// through a mapping of the byte's page; its pieces are then read as they are.
struct Residency {
  bool cached = false;
  int flags = 0;
};
Residency ByteCached(int fd, uint64_t offset);

// Up to length bytes from offset, as pread reads them; with a Residency's flags, only what is
// in the page cache: fewer, perhaps none, where a page of it is not.
ssize_t ReadAt(int fd, void* into, size_t length, uint64_t offset, int flags);
