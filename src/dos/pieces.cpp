#include "dos/pieces.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
#include "dos/thread_pool.h"

namespace {

// Below this a file is counted sooner than threads are woken for it.
constexpr size_t ThreadedWindowBytes = size_t{8} << 20;
// What threads share at a time: each stretch ends with a wait for the slowest of them, and
// reading holds no pages, so only its tallies grow with it.
constexpr size_t SharedStretchBytes = size_t{1} << 30;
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
// fails. With RWF_NOWAIT in flags, only what is in the page cache: fewer, perhaps none,
// where a page of it is not.
std::span<const uint8_t> ReadPiece(int fd, uint64_t offset, size_t length, int flags = 0) {
  uint8_t* const block = ThreadBlock();
  size_t got = 0;
  while (block != nullptr && got < length) {
    iovec into{block + got, length - got};
    const ssize_t more = preadv2(fd, &into, 1, static_cast<off_t>(offset + got), flags);
    if (more < 0 && errno == EINTR) continue;
    if (more <= 0) break;
    got += static_cast<size_t>(more);
  }
  return {block, got};
}

// Whether the byte at offset is in memory, and the flags that read a piece of the stretch
// from memory alone. A file system that cannot read without waiting (tmpfs) is asked
// through a mapping of the byte's page; its pieces are then read as they are.
struct Residency {
  bool cached = false;
  int flags = RWF_NOWAIT;
};
Residency ByteCached(int fd, uint64_t offset) {
  uint8_t byte = 0;
  iovec into{&byte, 1};
  const ssize_t got = preadv2(fd, &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  if (got >= 0 || errno != EOPNOTSUPP) return {got == 1, RWF_NOWAIT};
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset / page * page));
  if (mapped == MAP_FAILED) return {false, 0};
  unsigned char state = 0;
  const bool cached = mincore(mapped, page, &state) == 0 && (state & 1) != 0;
  munmap(mapped, page);
  return {cached, 0};
}

void LowerTo(std::atomic<size_t>& bound, size_t value) {
  size_t now = bound.load();
  while (value < now && !bound.compare_exchange_weak(now, value)) {
  }
}

// The tallies of one stretch of the file, its pieces taken in file order. A piece past the
// first that is last, or past one cut short, is not needed and not taken. A piece that comes
// shorter than the size the file had when it was opened was cut short under the reading.
class StretchTallies {
 public:
  StretchTallies(size_t length, PieceScan scan)
      : length_(length), scan_(scan), tallies_((length + FilePieceBytes - 1) / FilePieceBytes) {}

  // By whoever is free, piece k as cached(k) gives it from memory: one that comes short is
  // not all there (or was cut short), and it is left with every piece after it to one reader
  // in order, which is what the disk serves best.
  template <typename Cached>
  void Share(const Cached& cached) {
    for (size_t k = next_++; Needed(k) && k < left_.load(); k = next_++) {
      const std::span<const uint8_t> bytes = cached(k);
      if (bytes.size() < LengthOf(k)) {
        LowerTo(left_, k);
        return;
      }
      Tally(k, bytes);
    }
  }

  // By the caller alone, in order: every piece that Share left or that it was not used for.
  template <typename Piece>
  void TakeInOrder(const Piece& piece) {
    for (size_t k = 0; Needed(k); ++k) {
      if (!tallies_[k].taken && !Tally(k, piece(k))) return;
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
    for (size_t k = 0; k <= end; ++k) total.total += tallies_[k].tally.value;
    return end == tallies_.size() - 1 && !tallies_[end].tally.last;
  }

 private:
  struct Piece {
    PieceTally tally;
    bool taken = false;
  };

  // Not past the first piece that is last, nor from a piece found cut short on.
  bool Needed(size_t k) const {
    return k < tallies_.size() && k <= bound_.load() && k < cutAt_.load();
  }

  size_t LengthOf(size_t k) const { return std::min(FilePieceBytes, length_ - k * FilePieceBytes); }

  // False when the piece came short.
  bool Tally(size_t k, std::span<const uint8_t> bytes) {
    if (bytes.size() < LengthOf(k)) {
      CutAt(k);
      return false;
    }
    tallies_[k] = {scan_(bytes), true};
    if (tallies_[k].tally.last) LowerTo(bound_, k);
    return true;
  }

  const size_t length_;
  const PieceScan scan_;
  std::vector<Piece> tallies_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> left_{NoPiece};
  std::atomic<size_t> bound_{NoPiece};
  std::atomic<size_t> cutAt_{NoPiece};
};

void TakeMappedPieces(StretchTallies& tallies, const Window& window) {
  volatile size_t at = NoPiece;
  while (!ReadGuarded(window.Bytes(), window.Length(), [&] {
    tallies.TakeInOrder([&](size_t k) {
      at = k;
      return window.Piece(k);
    });
  })) {
    tallies.CutAt(at);
  }
}

// The file read from offset on: in stretches of pieces when its size is known, in order to
// its end when it is not. Threads share a stretch while its pieces are in the page cache;
// from the first that is not, the caller reads the rest of the stretch in order, which the
// disk's read-ahead serves best.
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
  // The disk's read-ahead doubled, as cat asks for it.
  if (sizeBytes > FilePieceBytes) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (; offset < sizeBytes; offset += SharedStretchBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(SharedStretchBytes, sizeBytes - offset));
    StretchTallies tallies(length, scan);
    const auto piece = [&](size_t k, int flags) {
      const uint64_t at = k * FilePieceBytes;
      return ReadPiece(fd, offset + at, std::min<uint64_t>(FilePieceBytes, length - at), flags);
    };
    // A stretch whose first byte is not in memory wakes no thread, and the disk's read-ahead
    // starts where the reading in order goes on.
    if (crew.Allowed() && length >= ThreadedWindowBytes) {
      const Residency first = ByteCached(fd, offset);
      if (first.cached)
        crew.Run([&] { tallies.Share([&](size_t k) { return piece(k, first.flags); }); });
    }
    tallies.TakeInOrder([&](size_t k) { return piece(k, 0); });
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
  // Threads read the pieces they share: a mapping that several threads have read takes as
  // long to undo as the count itself. A file of one piece is read as well, in one call, where
  // a mapping would take several.
  const bool mapping = method == BlockMethod::MapOneThread ||
                       (method == BlockMethod::MapWhenPossible && sizeBytes > FilePieceBytes &&
                        !(crew.Allowed() && sizeBytes >= ThreadedWindowBytes));
  if (mapping) {
    const BusErrorCatch catching;
    const Mapped outcome = ForEachWindow(fd, sizeBytes, offset, [&](const Window& window) {
      StretchTallies tallies(window.Length(), scan);
      TakeMappedPieces(tallies, window);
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
