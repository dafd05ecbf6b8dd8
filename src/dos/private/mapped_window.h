// One stretch of a file mapped for reading while it lives, and the file walked a window at a
// time, so that the memory a reading needs does not grow with the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// How much of a file a walk maps at once, and the pieces a window hands its bytes out in.
struct WindowSizes {
  size_t windowBytes = 0;
  size_t pieceBytes = 0;
};

class MappedWindow {
 public:
  // Maps length bytes of fd from offset, read ahead sequentially; Mapped() tells whether it could.
  MappedWindow(int fd, uint64_t offset, size_t length, size_t pieceBytes);
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  bool Mapped() const { return bytes_ != nullptr; }
  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }
  // Piece index of pieceBytes (the last one shorter).
  std::span<const uint8_t> Piece(size_t index) const;
  size_t Pieces() const { return (length_ + pieceBytes_ - 1) / pieceBytes_; }

 private:
  const uint8_t* bytes_ = nullptr;
  size_t length_;
  size_t pieceBytes_;
};

// How a walk over the windows ended: every window handled, one that could not be mapped
// (the rest of the file is left to be read from offset), or handle stopped it.
enum class WindowWalk { Whole, Rest, Stopped };

// Hands each window of a file of sizeBytes to handle, in order, until it returns false.
// offset is where the windows ended. A file that reports no size may still have bytes to
// read: it is left whole to the rest.
template <typename Handle>
WindowWalk ForEachWindow(int fd, uint64_t sizeBytes, WindowSizes sizes, uint64_t& offset,
                         const Handle& handle) {
  offset = 0;
  if (sizeBytes == 0) return WindowWalk::Rest;
  for (; offset < sizeBytes; offset += sizes.windowBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(sizes.windowBytes, sizeBytes - offset));
    MappedWindow window(fd, offset, length, sizes.pieceBytes);
    if (!window.Mapped()) return WindowWalk::Rest;
    if (!handle(window)) return WindowWalk::Stopped;
  }
  return WindowWalk::Whole;
}
