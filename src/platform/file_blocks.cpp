#include "platform/file_blocks.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/dosfs.h"
#include "platform/host_fd.h"

namespace {

constexpr size_t BlockBytes = size_t{1} << 20;

// The mapping this thread is reading and where its reading goes on when a page of it
// vanishes: another program that truncates the file takes the pages past the new end away,
// and touching one raises SIGBUS.
struct MappedReading {
  const uint8_t* begin = nullptr;
  size_t length = 0;
  sigjmp_buf cutShort{};
};
thread_local MappedReading* Reading = nullptr;
struct sigaction EarlierBusAction {};

void OnBusError(int number, siginfo_t* info, void* context) {
  MappedReading* reading = Reading;
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  // si_code > 0: the fault of a memory access, not a signal that was sent.
  if (reading != nullptr && info->si_code > 0 && at >= reading->begin &&
      at < reading->begin + reading->length) {
    siglongjmp(reading->cutShort, 1);
  }
  // Not ours: handled as it would have been without us.
  if ((EarlierBusAction.sa_flags & SA_SIGINFO) != 0) {
    EarlierBusAction.sa_sigaction(number, info, context);
    return;
  }
  if (EarlierBusAction.sa_handler == SIG_IGN) return;
  if (EarlierBusAction.sa_handler != SIG_DFL) {
    EarlierBusAction.sa_handler(number);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

// Catches SIGBUS while it lives and puts back the handler it found.
class BusErrorCatch {
 public:
  explicit BusErrorCatch(MappedReading& reading) : outer_(Reading) {
    struct sigaction catching {};
    catching.sa_sigaction = OnBusError;
    catching.sa_flags = SA_SIGINFO;
    sigemptyset(&catching.sa_mask);
    sigaction(SIGBUS, &catching, &found_);
    if (outer_ == nullptr) EarlierBusAction = found_;
    Reading = &reading;
  }
  ~BusErrorCatch() {
    Reading = outer_;
    sigaction(SIGBUS, &found_, nullptr);
  }
  BusErrorCatch(const BusErrorCatch&) = delete;
  BusErrorCatch& operator=(const BusErrorCatch&) = delete;

 private:
  MappedReading* outer_;
  struct sigaction found_ {};
};

enum class Mapped { No, Whole, CutShort };

// No when the file cannot be mapped; nothing has been handed over then.
Mapped TakeMapped(int fd, uint64_t sizeBytes, const BlockSink& take) {
  if (sizeBytes == 0 || sizeBytes > std::numeric_limits<size_t>::max()) return Mapped::No;
  const size_t length = static_cast<size_t>(sizeBytes);
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return Mapped::No;
  madvise(mapped, length, MADV_SEQUENTIAL);
  const auto* bytes = static_cast<const uint8_t*>(mapped);
  Mapped outcome = Mapped::Whole;
  {
    MappedReading reading{bytes, length};
    const BusErrorCatch catching(reading);
    if (sigsetjmp(reading.cutShort, 1) == 0) {
      for (size_t offset = 0; offset < length; offset += BlockBytes) {
        if (!take({bytes + offset, std::min(BlockBytes, length - offset)})) break;
      }
    } else {
      outcome = Mapped::CutShort;
    }
  }
  munmap(mapped, length);
  return outcome;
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

bool ReadFileBlocks(std::string_view dosPath, const BlockSink& take, BlockMethod method) {
  uint16_t error = DosOk;
  const auto host = ResolveDosPath(dosPath, error);
  if (!host || !host->exists) return true;
  const HostFd file(open(host->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (file.Fd() < 0 || fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  if (method == BlockMethod::MapWhenPossible) {
    const Mapped outcome = TakeMapped(file.Fd(), static_cast<uint64_t>(status.st_size), take);
    if (outcome != Mapped::No) return outcome == Mapped::Whole;
  }
  TakeRead(file.Fd(), take);
  return true;
}
