#include "dos/pieces.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include "dos/bus_error_guard.h"
#include "dos/dosfs.h"
#include "dos/host_fd.h"
#include "dos/mapped_window.h"
#include "dos/page_cache.h"
#include "dos/thread_pool.h"

namespace {

// Below this a window is counted sooner than threads are woken for it.
constexpr size_t ThreadedWindowBytes = size_t{8} << 20;
constexpr size_t NoPiece = std::numeric_limits<size_t>::max();

// The descriptor of a regular file opened for reading, or -1.
int OpenRegular(std::string_view dosPath, uint64_t& sizeBytes) {
  const auto host = ResolveDosPath(dosPath);
  if (!host || !host->exists) return -1;
  const int fd = open(host->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    close(fd);
    return -1;
  }
  sizeBytes = static_cast<uint64_t>(status.st_size);
  return fd;
}

// A read buffer that starts on a page: the kernel copies into it at full speed. Each thread
// keeps its own, so that its pages are made once, not at every reading.
class AlignedBlock {
 public:
  AlignedBlock() {
    void* bytes = nullptr;
    if (posix_memalign(&bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE)), FilePieceBytes) == 0) {
      bytes_ = static_cast<uint8_t*>(bytes);
    }
  }
  ~AlignedBlock() { free(bytes_); }
  AlignedBlock(const AlignedBlock&) = delete;
  AlignedBlock& operator=(const AlignedBlock&) = delete;
  uint8_t* Bytes() const { return bytes_; }

 private:
  uint8_t* bytes_ = nullptr;
};

uint8_t* ThreadBlock() {
  thread_local const AlignedBlock Block;
  return Block.Bytes();
}

// False when a read failed or take stopped. A descriptor that is not ready is waited for.
template <typename Take>
bool TakeRead(int fd, const Take& take) {
  uint8_t* const block = ThreadBlock();
  if (block == nullptr) return false;
  while (true) {
    const ssize_t got = read(fd, block, FilePieceBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (got == 0) return true;
    if (got < 0) return false;
    if (!take(std::span<const uint8_t>(block, static_cast<size_t>(got)))) return false;
  }
}

// Up to length bytes from offset into this thread's block; fewer where the file ends or
// fails.
std::span<const uint8_t> ReadPiece(int fd, uint64_t offset, size_t length) {
  uint8_t* const block = ThreadBlock();
  size_t got = 0;
  while (block != nullptr && got < length) {
    const ssize_t more = pread(fd, block + got, length - got, static_cast<off_t>(offset + got));
    if (more < 0 && errno == EINTR) continue;
    if (more <= 0) break;
    got += static_cast<size_t>(more);
  }
  return {block, got};
}

void LowerTo(std::atomic<size_t>& bound, size_t value) {
  size_t now = bound.load();
  while (value < now && !bound.compare_exchange_weak(now, value)) {
  }
}

// Whether the file is now shorter than the size it had when the reading began.
bool Shrank(int fd, uint64_t sizeBytes) {
  struct stat status {};
  return fstat(fd, &status) == 0 && static_cast<uint64_t>(status.st_size) < sizeBytes;
}

// The tallies of one stretch of the file, its pieces taken in file order by whoever is
// free. A piece past the first that is last, or past one cut short, is not needed and not
// taken. A piece that comes short is where the file ends, unless the piece's source has
// found the file cut short (CutAt).
class StretchTallies {
 public:
  StretchTallies(size_t length, PieceScan scan)
      : length_(length), scan_(scan), tallies_((length + FilePieceBytes - 1) / FilePieceBytes) {}

  // piece(k) gives the bytes of piece k.
  template <typename Piece>
  void Take(const Piece& piece) {
    for (size_t k = next_++; k < tallies_.size() && k <= bound_.load(); k = next_++) {
      const std::span<const uint8_t> bytes = piece(k);
      PieceTally tally = scan_(bytes);
      tally.last =
          tally.last || bytes.size() < std::min(FilePieceBytes, length_ - k * FilePieceBytes);
      tallies_[k] = tally;
      if (tally.last) LowerTo(bound_, k);
    }
  }

  void CutAt(size_t piece) {
    LowerTo(cutAt_, piece);
    LowerTo(bound_, piece);
  }

  // Adds the stretch's pieces to total; false when the reading ends in this stretch.
  bool AddTo(ScanTotal& total) const {
    const size_t end = std::min(bound_.load(), tallies_.size() - 1);
    if (cutAt_.load() <= end) {
      total = {0, false};
      return false;
    }
    for (size_t k = 0; k <= end; ++k) total.total += tallies_[k].value;
    return end == tallies_.size() - 1 && !tallies_[end].last;
  }

 private:
  const size_t length_;
  const PieceScan scan_;
  std::vector<PieceTally> tallies_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> bound_{NoPiece};
  std::atomic<size_t> cutAt_{NoPiece};
};

void TakeMappedPieces(StretchTallies& tallies, Window& window) {
  volatile size_t at = NoPiece;
  while (!ReadGuarded(window.Bytes(), window.Length(), [&] {
    tallies.Take([&](size_t k) {
      at = k;
      return window.Piece(k);
    });
  })) {
    tallies.CutAt(at);
  }
  window.ReleaseShares();
}

// The file read from offset on: in stretches of pieces, read by pread, when its size is
// known; in order to its end when it is not.
void ScanRead(int fd, uint64_t offset, uint64_t sizeBytes, PieceScan scan, CrewWhenWanted& crew,
              ScanTotal& total) {
  if (sizeBytes == 0) {
    TakeRead(fd, [&](std::span<const uint8_t> bytes) {
      const PieceTally tally = scan(bytes);
      total.total += tally.value;
      return !tally.last;
    });
    return;
  }
  for (; offset < sizeBytes; offset += FileWindowBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(FileWindowBytes, sizeBytes - offset));
    StretchTallies tallies(length, scan);
    const bool helps =
        crew.Allowed() && length >= ThreadedWindowBytes && StretchResident(fd, offset, length);
    crew.Run(helps, [&] {
      tallies.Take([&](size_t k) {
        const uint64_t at = k * FilePieceBytes;
        const auto wanted = static_cast<size_t>(std::min<uint64_t>(FilePieceBytes, length - at));
        const std::span<const uint8_t> bytes = ReadPiece(fd, offset + at, wanted);
        // Short of the size the file had at the start: cut short under the reading, unless
        // the file only holds fewer bytes than it says (as some of the kernel's files do).
        if (bytes.size() < wanted && Shrank(fd, sizeBytes)) tallies.CutAt(k);
        return bytes;
      });
    });
    if (!tallies.AddTo(total)) return;
  }
}

}  // namespace

bool ReadFileBlocks(std::string_view dosPath, const BlockSink& take, BlockMethod method) {
  uint64_t sizeBytes = 0;
  const HostFd file(OpenRegular(dosPath, sizeBytes));
  const int fd = file.Fd();
  if (fd < 0) return true;
  if (method != BlockMethod::ReadOnly) {
    const BusErrorCatch catching;
    bool whole = true;
    uint64_t offset = 0;
    const Mapped outcome = ForEachWindow(fd, sizeBytes, offset, [&](const Window& window) {
      bool more = true;
      whole = ReadGuarded(window.Bytes(), window.Length(), [&] {
        for (size_t k = 0; more && k < window.Pieces(); ++k) more = take(window.Piece(k));
      });
      return whole && more;
    });
    if (outcome != Mapped::Rest) return whole;
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return true;
  }
  TakeRead(fd, take);
  return true;
}

ScanTotal ScanFilePieces(std::string_view dosPath, PieceScan scan, BlockMethod method) {
  ScanTotal total;
  uint64_t sizeBytes = 0;
  const HostFd file(OpenRegular(dosPath, sizeBytes));
  const int fd = file.Fd();
  if (fd < 0) return total;
  CrewWhenWanted crew(method != BlockMethod::MapOneThread);
  uint64_t offset = 0;
  if (method != BlockMethod::ReadOnly) {
    const BusErrorCatch catching;
    const Mapped outcome = ForEachWindow(fd, sizeBytes, offset, [&](Window& window) {
      StretchTallies tallies(window.Length(), scan);
      const bool helps =
          crew.Allowed() && window.Length() >= ThreadedWindowBytes && WindowResident(window);
      crew.Run(helps, [&] { TakeMappedPieces(tallies, window); });
      return tallies.AddTo(total);
    });
    if (outcome != Mapped::Rest) return total;
  }
  ScanRead(fd, offset, sizeBytes, scan, crew, total);
  return total;
}

bool ReadStandardInput(const BlockSink& take) {
  return TakeRead(STDIN_FILENO, take);
}
