/*
 * Samples the last byte of each piece, through the mapping or the descriptor, and stops at the
 * first that is not in memory.
 */
#include "dos/page_cache.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

namespace {

// resident(offset) asks for the page at offset in the stretch.
template <typename Resident>
bool PiecesResident(size_t length, const Resident& resident) {
  for (size_t end = std::min(FilePieceBytes, length);;
       end = std::min(end + FilePieceBytes, length)) {
    if (!resident(end - 1)) return false;
    if (end == length) return true;
  }
}

}  // namespace

bool WindowResident(const Window& window) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return PiecesResident(window.Length(), [&](size_t at) {
    unsigned char state = 0;
    // mincore takes a page-aligned address: with pages of 4096 bytes, offset 1048575 rounds down
    // to 1044480.
    return mincore(const_cast<uint8_t*>(window.Bytes()) + at / page * page, 1, &state) == 0 &&
           (state & 1) != 0;
  });
}

bool StretchResident(int fd, uint64_t offset, size_t length) {
  return PiecesResident(length, [&](size_t at) {
    uint8_t byte = 0;
    iovec into{&byte, 1};
    // The explicit offset leaves the descriptor's own position where it was.
    return preadv2(fd, &into, 1, static_cast<off_t>(offset + at), RWF_NOWAIT) == 1;
  });
}
