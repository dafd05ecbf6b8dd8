/*
 * Piece lends out views into one mapping, and they dangle once the destructor unmaps it.
 */
#include "dos/private/mapped_window.h"

#include <sys/mman.h>

#include <algorithm>

MappedWindow::MappedWindow(int fd, uint64_t offset, size_t length, size_t pieceBytes)
    : length_(length), pieceBytes_(pieceBytes) {
  // mmap fails unless offset is a multiple of the page size.
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) return;
  bytes_ = static_cast<const uint8_t*>(mapped);
  madvise(mapped, length, MADV_SEQUENTIAL);
}

MappedWindow::~MappedWindow() {
  if (bytes_ != nullptr) munmap(const_cast<uint8_t*>(bytes_), length_);
}

std::span<const uint8_t> MappedWindow::Piece(size_t index) const {
  const size_t offset = index * pieceBytes_;
  // Of 10 bytes in pieces of 4, piece 2 gets 2; index must stay below Pieces(), or the subtraction
  // can wrap.
  return {bytes_ + offset, std::min(pieceBytes_, length_ - offset)};
}
