// The build step that writes the program's desktop icon at one size: the icon the window
// shows too (host/screen/app_icon.h), drawn at that size, as an RGBA PNG.
//
// usage: icongen SIZE OUT.png
#include <png.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/app_icon.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "icongen: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: icongen SIZE OUT.png");
  const std::string_view text = argv[1];
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
    Fail("SIZE is not a number from 1 to 1024: " + std::string(text));
  }
  const std::vector<uint32_t> argb = DrawAppIcon(size);
  std::vector<png_byte> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4] = static_cast<png_byte>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<png_byte>(argb[i]);
    rgba[i * 4 + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr) == 0) {
    Fail(std::string(argv[2]) + ": " + image.message);
  }
  return 0;
}
