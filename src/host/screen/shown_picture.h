// The picture a backend shows: the framebuffer through the palette, with the program's own
// pointer (the mouse driver's arrow) drawn over it, never into the framebuffer.
//
// A backend keeps one ShownPicture and composes a frame only when the framebuffer, the
// pointer or its place changed since the last, so that an idle program shows nothing anew.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/palette.h"

// The 16 colours as the backend's pixels hold them.
using PixelColours = std::array<uint32_t, 16>;
// Each colour packed by pack.
template <typename Pack>
constexpr PixelColours PackedColours(const Pack& pack) {
  PixelColours colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = pack(VgaPalette[i]);
  return colours;
}

class ShownPicture {
 public:
  // True when a frame composed now, with the pointer drawn or not, would differ from the
  // last one, or none was composed since Forget.
  bool Stale(bool pointer) const;
  // Fills out (ScreenWidth x ScreenHeight pixels, row by row) and remembers it as shown.
  void Compose(std::span<uint32_t> out, const PixelColours& colours, bool pointer);
  // The next frame is composed whatever changed (the window was resized or uncovered).
  void Forget() { shownAny_ = false; }

 private:
  bool shownAny_ = false;
  uint32_t generation_ = 0;
  bool pointer_ = false;
  int x_ = -1;
  int y_ = -1;
};
