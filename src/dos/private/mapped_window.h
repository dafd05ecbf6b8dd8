// One stretch of a file mapped for reading while it lives, and the file walked a window of
// FileWindowBytes at a time, so that the memory a reading needs does not grow with the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/pieces.h"

class Window {
 public:
  // Maps length bytes of fd from offset, read ahead sequentially; Mapped() tells whether it could.
  Window(int fd, uint64_t offset, size_t length);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Mapped() const { return bytes_ != nullptr; }
  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }
  // Piece index of FilePieceBytes (the last one shorter).
  std::span<const uint8_t> Piece(size_t index) const;
  size_t Pieces() const { return (length_ + FilePieceBytes - 1) / FilePieceBytes; }

 private:
  const uint8_t* bytes_ = nullptr;
  size_t length_;
};

// How a walk over the windows ended: every window handled, one that could not be mapped
// (the rest of the file is left to be read from offset), or handle stopped it.
enum class Mapped { Whole, Rest, Stopped };

// Hands each window of a file of sizeBytes to handle, in order, until it returns false.
// offset is where the windows ended. A file that reports no size may still have bytes to
// read: it is left whole to the rest.
template <typename Handle>
Mapped ForEachWindow(int fd, uint64_t sizeBytes, uint64_t& offset, const Handle& handle) {
  offset = 0;
  if (sizeBytes == 0) return Mapped::Rest;
  for (; offset < sizeBytes; offset += FileWindowBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(FileWindowBytes, sizeBytes - offset));
    Window window(fd, offset, length);
    if (!window.Mapped()) return Mapped::Rest;
    if (!handle(window)) return Mapped::Stopped;
  }
  return Mapped::Whole;
}
