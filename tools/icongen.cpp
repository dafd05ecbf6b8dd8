// The build step that turns a headless shot of the program into its desktop icon: it cuts a
// square out of the shot and resamples it to the icon's size.
//
// usage: icongen SHOT.png X Y SIDE SIZE OUT.png
//
// The square's top-left corner is (X, Y) and its side SIDE pixels; the icon is SIZE by SIZE.
// Each icon pixel is the average of the shot's pixels under it, each weighted by how much of
// it the icon pixel covers, so that shrinking keeps thin strokes as shades and growing draws
// each of the shot's pixels as a block, blended only at its edges. Any input that does not
// look as expected stops the build.
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "icongen: %s\n", why.c_str());
  std::exit(1);
}

int Number(std::string_view text, const char* what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    Fail(std::string(what) + " is not a number: " + std::string(text));
  }
  return value;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<png_byte> rgba;  // 4 bytes a pixel, rows top to bottom
};

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    Fail(path + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    Fail(path + ": " + image.message);
  }
  return picture;
}

void WritePng(const std::string& path, const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) == 0) {
    Fail(path + ": " + image.message);
  }
}

// How much of the source pixel [at, at + 1) lies under [from, to), in source pixels.
double Overlap(int at, double from, double to) {
  return std::max(0.0, std::min(to, at + 1.0) - std::max(from, static_cast<double>(at)));
}

Picture Resample(const Picture& shot, int left, int top, int side, int size) {
  Picture icon{size, size, std::vector<png_byte>(static_cast<size_t>(size) * size * 4)};
  const double step = static_cast<double>(side) / size;
  for (int iy = 0; iy < size; ++iy) {
    const double y0 = top + iy * step;
    const double y1 = y0 + step;
    for (int ix = 0; ix < size; ++ix) {
      const double x0 = left + ix * step;
      const double x1 = x0 + step;
      double sum[4] = {0, 0, 0, 0};
      double weight = 0;
      // Rounding never reaches past the square.
      const int yEnd = std::min(static_cast<int>(std::ceil(y1)), top + side);
      const int xEnd = std::min(static_cast<int>(std::ceil(x1)), left + side);
      for (int sy = static_cast<int>(y0); sy < yEnd; ++sy) {
        for (int sx = static_cast<int>(x0); sx < xEnd; ++sx) {
          const double w = Overlap(sx, x0, x1) * Overlap(sy, y0, y1);
          const png_byte* pixel = &shot.rgba[(static_cast<size_t>(sy) * shot.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += w * pixel[c];
          weight += w;
        }
      }
      png_byte* out = &icon.rgba[(static_cast<size_t>(iy) * size + ix) * 4];
      for (int c = 0; c < 4; ++c) out[c] = static_cast<png_byte>(sum[c] / weight + 0.5);
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) Fail("usage: icongen SHOT.png X Y SIDE SIZE OUT.png");
  const Picture shot = ReadPng(argv[1]);
  const int left = Number(argv[2], "X");
  const int top = Number(argv[3], "Y");
  const int side = Number(argv[4], "SIDE");
  const int size = Number(argv[5], "SIZE");
  if (side < 1 || size < 1) Fail("SIDE and SIZE must be at least 1");
  if (left + side > shot.width || top + side > shot.height) {
    Fail(std::string(argv[1]) + ": the square lies outside the shot");
  }
  WritePng(argv[6], Resample(shot, left, top, side, size));
  return 0;
}
