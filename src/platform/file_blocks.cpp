#include "platform/file_blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/dosfs.h"

namespace {

constexpr size_t BlockBytes = size_t{1} << 20;

class OpenFile {
 public:
  explicit OpenFile(const char* hostPath)
      : fd_(open(hostPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// False when the file cannot be mapped; nothing has been handed over then.
bool TakeMapped(int fd, uint64_t sizeBytes, const BlockSink& take) {
  if (sizeBytes == 0 || sizeBytes > std::numeric_limits<size_t>::max()) return false;
  const size_t length = static_cast<size_t>(sizeBytes);
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  madvise(mapped, length, MADV_SEQUENTIAL);
  const auto* bytes = static_cast<const uint8_t*>(mapped);
  for (size_t offset = 0; offset < length; offset += BlockBytes) {
    if (!take({bytes + offset, std::min(BlockBytes, length - offset)})) break;
  }
  munmap(mapped, length);
  return true;
}

void TakeRead(int fd, const BlockSink& take) {
  std::vector<uint8_t> block(BlockBytes);
  while (true) {
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    if (!take({block.data(), static_cast<size_t>(got)})) return;
  }
}

}  // namespace

void ReadFileBlocks(std::string_view dosPath, const BlockSink& take, BlockMethod method) {
  uint16_t error = DosOk;
  const auto host = ResolveDosPath(dosPath, error);
  if (!host || !host->exists) return;
  const OpenFile file(host->path.c_str());
  struct stat status {};
  if (file.Fd() < 0 || fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  if (method == BlockMethod::MapWhenPossible &&
      TakeMapped(file.Fd(), static_cast<uint64_t>(status.st_size), take)) {
    return;
  }
  TakeRead(file.Fd(), take);
}
