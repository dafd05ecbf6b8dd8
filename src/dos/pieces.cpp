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

#include "dos/dosfs.h"
#include "dos/host_fd.h"
#include "dos/private/bus_error_guard.h"
#include "dos/private/mapped_window.h"
#include "dos/private/page_cache.h"
#include "dos/private/thread_pool.h"

namespace {

// Below this a file is counted sooner than threads are woken for it.
constexpr size_t ThreadedWindowBytes = size_t{8} << 20;
// What threads share at a time: each stretch ends with a wait for the slowest of them, and
// reading holds no pages, so only its tallies grow with it.
constexpr size_t SharedStretchBytes = size_t{1} << 30;
constexpr size_t NoPiece = std::numeric_limits<size_t>::max();
constexpr WindowSizes FileWindows{FileWindowBytes, FilePieceBytes};

// The descriptor of a regular file opened for reading, or -1.
int OpenRegularDosFile(std::string_view dosPath, uint64_t& sizeBytes) {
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

// How a reading in order ended: at the end of what the descriptor gives, stopped by take, or
// with a read that failed (error, its error number).
struct ReadStop {
  bool stopped = false;
  int error = 0;
};

// A descriptor that is not ready is waited for.
template <typename Take>
ReadStop TakeRead(int fd, const Take& take) {
  uint8_t* const block = ThreadBlock();
  if (block == nullptr) return {false, ENOMEM};
  while (true) {
    const ssize_t got = read(fd, block, FilePieceBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (got == 0) return {};
    if (got < 0) return {false, errno};
    if (!take(std::span<const uint8_t>(block, static_cast<size_t>(got)))) return {true, 0};
  }
}

// The bytes of a piece as they were read, and the error number of the read that ended them
// short, if one did.
struct PieceRead {
  std::span<const uint8_t> bytes;
  int error = 0;
};

// Up to length bytes from offset into this thread's block; fewer where the file ends or
// fails. With the flags of a Residency, only what is in the page cache: fewer, perhaps none,
// where a page of it is not.
PieceRead ReadPiece(int fd, uint64_t offset, size_t length, int flags = 0) {
  uint8_t* const block = ThreadBlock();
  if (block == nullptr) return {{}, ENOMEM};
  size_t got = 0;
  int error = 0;
  while (got < length) {
    const ssize_t more = ReadAt(fd, block + got, length - got, offset + got, flags);
    if (more < 0 && errno == EINTR) continue;
    if (more < 0) error = errno;
    if (more <= 0) break;
    got += static_cast<size_t>(more);
  }
  return {{block, got}, error};
}

void LowerTo(std::atomic<size_t>& bound, size_t value) {
  size_t now = bound.load();
  while (value < now && !bound.compare_exchange_weak(now, value)) {
  }
}

// The file a reading belongs to, and the size it had when it was opened.
struct ReadFile {
  int fd = -1;
  uint64_t sizeBytes = 0;
};

// Why a reading came short of the size the file had when it was opened: the file was cut
// short under it when it is shorter now; else error, the failure of the read that came short
// (EIO for a mapped page that could not be read). Whole when there was none: the file only
// holds fewer bytes than it says, as some of the kernel's files do.
ReadEnd ShortBecause(const ReadFile& file, int error) {
  struct stat status {};
  if (fstat(file.fd, &status) == 0 && static_cast<uint64_t>(status.st_size) < file.sizeBytes) {
    return {false, 0};
  }
  return {error == 0, error};
}

// The first PieceEdgeBytes bytes of a piece, and its last.
PieceEdge Head(std::span<const uint8_t> piece) {
  PieceEdge head;
  head.Append(piece.first(std::min(piece.size(), PieceEdgeBytes)));
  return head;
}

PieceEdge Tail(std::span<const uint8_t> piece) {
  PieceEdge tail;
  tail.Append(piece);
  return tail;
}

// What a piece's units add to the total after the bytes before it, and the edge it leaves.
int64_t JoinedUnits(PieceJoin join, PieceEdge& before, const PieceEdge& head, const PieceEdge& tail,
                    int64_t units) {
  if (join == nullptr) return units;
  if (before.size > 0) units += join(before.Bytes(), head.Bytes());
  before.Append(tail.Bytes());
  return units;
}

// The tallies of one stretch of the file, its pieces taken in file order. A piece past the
// first that ends the reading, or past one whose reading failed, is not needed and not taken.
// A piece that comes short of its length ends the file there, unless the file was cut short
// under the reading or a read failed (ShortBecause): then the reading is not whole.
class StretchTallies {
 public:
  StretchTallies(size_t length, PieceScan scan, PieceJoin join, ReadFile file)
      : length_(length),
        scan_(scan),
        join_(join),
        file_(file),
        tallies_((length + FilePieceBytes - 1) / FilePieceBytes) {}

  // By whoever is free, piece k as cached(k) gives it from memory: one that comes short is
  // not all there (or was cut short), and it is left with every piece after it to one reader
  // in order, which is what the disk serves best.
  template <typename Cached>
  void Share(const Cached& cached) {
    for (size_t k = next_++; Needed(k) && k < left_.load(); k = next_++) {
      const PieceRead read = cached(k);
      if (read.bytes.size() < LengthOf(k)) {
        LowerTo(left_, k);
        return;
      }
      Tally(k, read);
    }
  }

  // By the caller alone, in order: every piece that Share left or that it was not used for.
  template <typename Piece>
  void TakeInOrder(const Piece& piece) {
    for (size_t k = 0; Needed(k); ++k) {
      if (!tallies_[k].taken && !Tally(k, piece(k))) return;
    }
  }

  // By the caller alone: the reading of the piece did not end whole.
  void FailAt(size_t piece, ReadEnd why) {
    if (piece < failedAt_.load()) failure_ = why;
    LowerTo(failedAt_, piece);
    LowerTo(bound_, piece);
  }

  // The mapped bytes of a piece vanished under the reading.
  void FaultAt(size_t piece) { FailedShort(piece, EIO); }

  // Adds the stretch's pieces to total, after the bytes that before ends; false when the
  // reading ends in this stretch.
  bool AddTo(ScanTotal& total, PieceEdge& before) const {
    const size_t end = std::min(bound_.load(), tallies_.size() - 1);
    if (failedAt_.load() <= end) {
      total = {0, 0, failure_};
      return false;
    }
    for (size_t k = 0; k <= end; ++k) {
      const Piece& piece = tallies_[k];
      total.countedUnits +=
          JoinedUnits(join_, before, piece.head, piece.tail, piece.tally.countedUnits);
      total.countedBytes += piece.tally.countedBytes;
    }
    return end == tallies_.size() - 1 && !tallies_[end].tally.ended;
  }

 private:
  struct Piece {
    PieceTally tally;
    PieceEdge head;
    PieceEdge tail;
    bool taken = false;
  };

  // Whether the reading of a piece that came short failed (ShortBecause), which then ends it.
  // Out of line: inlined into a mapped reading, its values would live across the sigsetjmp
  // that the reading's guard returns to.
  [[gnu::noinline]] bool FailedShort(size_t k, int error) {
    const ReadEnd why = ShortBecause(file_, error);
    if (!why.whole) FailAt(k, why);
    return !why.whole;
  }

  // Not past the first piece that ends the reading, nor from a piece whose reading failed on.
  bool Needed(size_t k) const {
    return k < tallies_.size() && k <= bound_.load() && k < failedAt_.load();
  }

  size_t LengthOf(size_t k) const { return std::min(FilePieceBytes, length_ - k * FilePieceBytes); }

  // False when the piece came short: the file ends there, or its reading failed.
  bool Tally(size_t k, const PieceRead& read) {
    const std::span<const uint8_t> bytes = read.bytes;
    const bool whole = bytes.size() == LengthOf(k);
    if (!whole && FailedShort(k, read.error)) return false;
    tallies_[k] = {scan_(bytes), Head(bytes), Tail(bytes), true};
    tallies_[k].tally.ended = tallies_[k].tally.ended || !whole;
    if (tallies_[k].tally.ended) LowerTo(bound_, k);
    return whole;
  }

  const size_t length_;
  const PieceScan scan_;
  const PieceJoin join_;
  const ReadFile file_;
  std::vector<Piece> tallies_;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> left_{NoPiece};
  std::atomic<size_t> bound_{NoPiece};
  std::atomic<size_t> failedAt_{NoPiece};
  ReadEnd failure_;  // why the reading failed at failedAt_
};

void TakeMappedPieces(StretchTallies& tallies, const MappedWindow& window) {
  volatile size_t at = NoPiece;
  while (!ReadGuarded(window.Bytes(), window.Length(), [&] {
    tallies.TakeInOrder([&](size_t k) {
      at = k;
      return PieceRead{window.Piece(k)};
    });
  })) {
    tallies.FaultAt(at);
  }
}

// The file read from offset on: in stretches of pieces when its size is known, in order to
// its end when it is not. Threads share a stretch while its pieces are in the page cache;
// from the first that is not, the caller reads the rest of the stretch in order, which the
// disk's read-ahead serves best.
void ScanRead(int fd, uint64_t offset, uint64_t sizeBytes, PieceScan scan, PieceJoin join,
              PieceThreads& threads, ScanTotal& total, PieceEdge& before) {
  if (sizeBytes == 0) {
    const ReadStop stop = TakeRead(fd, [&](std::span<const uint8_t> bytes) {
      const PieceTally tally = scan(bytes);
      total.countedUnits += JoinedUnits(join, before, Head(bytes), Tail(bytes), tally.countedUnits);
      total.countedBytes += tally.countedBytes;
      return !tally.ended;
    });
    if (stop.error != 0) total = {0, 0, {false, stop.error}};
    return;
  }
  // The disk's read-ahead doubled, as cat asks for it.
  if (sizeBytes > FilePieceBytes) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (; offset < sizeBytes; offset += SharedStretchBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(SharedStretchBytes, sizeBytes - offset));
    StretchTallies tallies(length, scan, join, {fd, sizeBytes});
    const auto piece = [&](size_t k, int flags) {
      const size_t at = k * FilePieceBytes;
      return ReadPiece(fd, offset + at, std::min(FilePieceBytes, length - at), flags);
    };
    // A stretch whose first byte is not in memory wakes no thread, and the disk's read-ahead
    // starts where the reading in order goes on.
    if (threads.Allowed() && length >= ThreadedWindowBytes) {
      const Residency first = ByteCached(fd, offset);
      if (first.cached) {
        threads.Run([&] { tallies.Share([&](size_t k) { return piece(k, first.flags); }); });
      }
    }
    tallies.TakeInOrder([&](size_t k) { return piece(k, 0); });
    if (!tallies.AddTo(total, before)) return;
  }
}

}  // namespace

ReadEnd ReadFileBlocks(std::string_view dosPath, const BlockSink& take, BlockMethod method) {
  uint64_t sizeBytes = 0;
  const HostFd opened(OpenRegularDosFile(dosPath, sizeBytes));
  const ReadFile file{opened.Fd(), sizeBytes};
  if (file.fd < 0) return {};
  if (method != BlockMethod::ReadOnly) {
    const BusErrorCatch catching;
    ReadEnd end;
    uint64_t offset = 0;
    const WindowWalk outcome =
        ForEachWindow(file.fd, sizeBytes, FileWindows, offset, [&](const MappedWindow& window) {
          bool more = true;
          if (!ReadGuarded(window.Bytes(), window.Length(), [&] {
                for (size_t k = 0; more && k < window.Pieces(); ++k) more = take(window.Piece(k));
              })) {
            end = ShortBecause(file, EIO);
          }
          return end.whole && more;
        });
    if (outcome != WindowWalk::Rest) return end;
    if (lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return {false, errno};
  }
  const ReadStop stop = TakeRead(file.fd, take);
  if (stop.stopped) return {};
  // A reading that came to its end short of the size the file had at the start met it cut
  // short, as a mapped one does.
  return ShortBecause(file, stop.error);
}

ScanTotal ScanFilePieces(std::string_view dosPath, PieceScan scan, BlockMethod method,
                         PieceJoin join) {
  ScanTotal total;
  PieceEdge before;
  uint64_t sizeBytes = 0;
  const HostFd file(OpenRegularDosFile(dosPath, sizeBytes));
  const int fd = file.Fd();
  if (fd < 0) return total;
  PieceThreads threads(method != BlockMethod::MapOneThread);
  uint64_t offset = 0;
  // Threads read the pieces they share: a mapping that several threads have read takes as
  // long to undo as the count itself. A file of one piece is read as well, in one call, where
  // a mapping would take several.
  const bool mapping = method == BlockMethod::MapOneThread ||
                       (method == BlockMethod::MapWhenPossible && sizeBytes > FilePieceBytes &&
                        !(threads.Allowed() && sizeBytes >= ThreadedWindowBytes));
  if (mapping) {
    const BusErrorCatch catching;
    const WindowWalk outcome =
        ForEachWindow(fd, sizeBytes, FileWindows, offset, [&](const MappedWindow& window) {
          StretchTallies tallies(window.Length(), scan, join, {fd, sizeBytes});
          TakeMappedPieces(tallies, window);
          return tallies.AddTo(total, before);
        });
    if (outcome != WindowWalk::Rest) return total;
  }
  ScanRead(fd, offset, sizeBytes, scan, join, threads, total, before);
  return total;
}

ReadEnd ReadStandardInput(const BlockSink& take) {
  const ReadStop stop = TakeRead(STDIN_FILENO, take);
  return {stop.error == 0, stop.error};
}
