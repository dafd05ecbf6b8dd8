// A file whose reading fails part-way, as a disk with a bad stretch fails it, while its size
// stays as it was: loaded into the program (LD_PRELOAD, after the sanitizer's runtime), the shim
// makes every read of a descriptor whose path holds QUILLMARK_FAIL_PATH fail with EIO from
// byte QUILLMARK_FAIL_AFTER on (a read across that byte gets the bytes before it first), through
// read, pread and preadv2. QUILLMARK_FAIL_MAPS says what a mapping of the file does: "refuse"
// fails it (ENODEV, as a file system without mapping does), so that the file is read in blocks;
// "fault" maps the bytes before the failing byte and leaves the pages from there on unreadable,
// as the kernel leaves a page it could not read in (a SIGBUS when it is touched). A pipe has no
// offsets: its bytes are counted as they are read. Every other descriptor passes through.
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Call>
Call Real(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

using ReadCall = ssize_t (*)(int, void*, size_t);
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using PreadvCall = ssize_t (*)(int, const iovec*, int, off_t, int);
using MapCall = void* (*)(void*, size_t, int, int, int, off_t);

bool Failing(int fd) {
  const char* const wanted = std::getenv("QUILLMARK_FAIL_PATH");
  if (wanted == nullptr || fd < 0) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strstr(path, wanted) != nullptr;
}

uint64_t FailAfter() {
  const char* const bytes = std::getenv("QUILLMARK_FAIL_AFTER");
  return bytes == nullptr ? 0 : std::strtoull(bytes, nullptr, 10);
}

bool MapsAre(const char* what) {
  const char* const maps = std::getenv("QUILLMARK_FAIL_MAPS");
  return maps != nullptr && std::strcmp(maps, what) == 0;
}

// How many of length bytes from offset may be read before the failing byte.
size_t Allowed(uint64_t offset, size_t length) {
  const uint64_t after = FailAfter();
  return offset >= after ? 0 : static_cast<size_t>(std::min<uint64_t>(length, after - offset));
}

// The bytes read so far from failing pipes, which have no offset of their own.
std::atomic<uint64_t> PipeBytes{0};

}  // namespace

extern "C" ssize_t read(int fd, void* into, size_t length) {
  static const auto RealRead = Real<ReadCall>("read");
  if (!Failing(fd)) return RealRead(fd, into, length);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const uint64_t offset = at < 0 ? PipeBytes.load() : static_cast<uint64_t>(at);
  const size_t allowed = Allowed(offset, length);
  if (allowed == 0 && length > 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = RealRead(fd, into, allowed);
  if (got > 0 && at < 0) PipeBytes += static_cast<uint64_t>(got);
  return got;
}

extern "C" ssize_t pread(int fd, void* into, size_t length, off_t offset) {
  static const auto RealPread = Real<PreadCall>("pread");
  if (!Failing(fd)) return RealPread(fd, into, length, offset);
  const size_t allowed = Allowed(static_cast<uint64_t>(offset), length);
  if (allowed == 0 && length > 0) {
    errno = EIO;
    return -1;
  }
  return RealPread(fd, into, allowed, offset);
}

extern "C" ssize_t pread64(int fd, void* into, size_t length, off_t offset) {
  return pread(fd, into, length, offset);
}

// Only the first buffer is filled: the program reads into one.
extern "C" ssize_t preadv2(int fd, const iovec* buffers, int count, off_t offset, int flags) {
  static const auto RealPreadv = Real<PreadvCall>("preadv2");
  if (!Failing(fd) || count < 1) return RealPreadv(fd, buffers, count, offset, flags);
  const size_t allowed = Allowed(static_cast<uint64_t>(offset), buffers[0].iov_len);
  if (allowed == 0 && buffers[0].iov_len > 0) {
    errno = EIO;
    return -1;
  }
  const iovec first{buffers[0].iov_base, allowed};
  return RealPreadv(fd, &first, 1, offset, flags);
}

extern "C" ssize_t preadv64v2(int fd, const iovec* buffers, int count, off_t offset, int flags) {
  return preadv2(fd, buffers, count, offset, flags);
}

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd,
                      off_t offset) {
  static const auto RealMap = Real<MapCall>("mmap");
  static const auto RealPread = Real<PreadCall>("pread");
  if (!Failing(fd) || (!MapsAre("refuse") && !MapsAre("fault"))) {
    return RealMap(address, length, protection, flags, fd, offset);
  }
  if (MapsAre("refuse")) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  // The readable bytes in a file of their own, as long as they are: the pages past its end
  // fault when they are touched, while the counted file keeps its size.
  const int copy = memfd_create("quillmark-fail", MFD_CLOEXEC);
  if (copy < 0) return MAP_FAILED;
  const size_t readable = Allowed(static_cast<uint64_t>(offset), length);
  std::string bytes(readable, '\0');
  if (RealPread(fd, bytes.data(), readable, offset) != static_cast<ssize_t>(readable) ||
      write(copy, bytes.data(), readable) != static_cast<ssize_t>(readable)) {
    close(copy);
    errno = EIO;
    return MAP_FAILED;
  }
  void* const mapped = RealMap(address, length, protection, flags, copy, 0);
  close(copy);
  return mapped;
}
