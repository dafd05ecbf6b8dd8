// A file cut short at a known point of its count, as another program may cut it: loaded into
// the program (LD_PRELOAD, after the sanitizer's runtime), the shim truncates the file whose
// name is QUILLMARK_SHRINK_NAME to QUILLMARK_SHRINK_BYTES bytes right after it is first
// mapped, before a byte of it is read. Every other mapping passes through untouched.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using MapCall = void* (*)(void*, size_t, int, int, int, off_t);

// The path a descriptor was opened by.
std::string PathOf(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd,
                      off_t offset) {
  static const auto Real = reinterpret_cast<MapCall>(dlsym(RTLD_NEXT, "mmap"));
  static std::atomic<bool> Cut{false};
  void* const mapped = Real(address, length, protection, flags, fd, offset);
  const char* const name = std::getenv("QUILLMARK_SHRINK_NAME");
  const char* const bytes = std::getenv("QUILLMARK_SHRINK_BYTES");
  if (mapped == MAP_FAILED || fd < 0 || name == nullptr || bytes == nullptr || Cut.load()) {
    return mapped;
  }
  const std::string path = PathOf(fd);
  if (std::string_view(path).ends_with("/" + std::string(name)) && !Cut.exchange(true)) {
    if (truncate(path.c_str(), std::atoll(bytes)) != 0) _exit(99);
  }
  return mapped;
}
