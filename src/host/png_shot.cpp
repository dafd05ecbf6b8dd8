/*
 * Encodes the framebuffer as a palette PNG through libpng, whose errors jump back to the setjmp in
 * WritePng so that success and failure share one cleanup.
 */
#include "host/png_shot.h"

#include <png.h>

#include "machine/graphics.h"
#include "machine/palette.h"

bool WritePng(std::FILE* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Volatile because it changes after setjmp: a plain local's value would be indeterminate after a
  // jump back.
  volatile bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (size_t i = 0; i < VgaPalette.size(); ++i) {
      colours[i] = png_color{VgaPalette[i].r, VgaPalette[i].g, VgaPalette[i].b};
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    const uint8_t* pixels = FramebufferPixels();
    for (int y = 0; y < ScreenHeight; ++y) {
      // One byte per pixel, rows end to end: row 2 starts at byte 1280.
      png_write_row(png, pixels + static_cast<size_t>(y) * ScreenWidth);
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Flushing first brings out write errors still hidden by buffering.
  return std::fflush(out) == 0 && written;
}
