#include "dos/pieces.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "dos/dosfs.h"
#include "dos/host_fd.h"

namespace {

// More threads than this gain nothing once the bytes come from memory.
constexpr unsigned MaxThreads = 4;
// Below this a window is counted sooner than threads are woken for it.
constexpr size_t ThreadedWindowBytes = size_t{8} << 20;
constexpr size_t NoPiece = std::numeric_limits<size_t>::max();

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

// Catches SIGBUS, for every thread, while it lives and puts back the handler it found.
class BusErrorCatch {
 public:
  BusErrorCatch() {
    struct sigaction catching {};
    catching.sa_sigaction = OnBusError;
    catching.sa_flags = SA_SIGINFO;
    sigemptyset(&catching.sa_mask);
    sigaction(SIGBUS, &catching, &found_);
    // A reading inside another's take finds our own handler.
    if ((found_.sa_flags & SA_SIGINFO) == 0 || found_.sa_sigaction != OnBusError) {
      EarlierBusAction = found_;
    }
  }
  ~BusErrorCatch() { sigaction(SIGBUS, &found_, nullptr); }
  BusErrorCatch(const BusErrorCatch&) = delete;
  BusErrorCatch& operator=(const BusErrorCatch&) = delete;

 private:
  struct sigaction found_ {};
};

// Runs read over mapped bytes from begin; false when a page of them vanished under it,
// which ends read where it was. read must hold nothing that needs destroying.
template <typename Read>
bool ReadGuarded(const uint8_t* begin, size_t length, const Read& read) {
  MappedReading reading{begin, length};
  MappedReading* const outer = Reading;
  Reading = &reading;
  bool whole = true;
  if (sigsetjmp(reading.cutShort, 1) == 0) {
    read();
  } else {
    whole = false;
  }
  Reading = outer;
  return whole;
}

// One stretch of a file, mapped while it lives.
class Window {
 public:
  Window(int fd, uint64_t offset, size_t length) : length_(length) {
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset));
    if (mapped == MAP_FAILED) return;
    bytes_ = static_cast<const uint8_t*>(mapped);
    madvise(mapped, length, MADV_SEQUENTIAL);
  }
  ~Window() {
    if (bytes_ != nullptr) munmap(const_cast<uint8_t*>(bytes_), length_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Mapped() const { return bytes_ != nullptr; }
  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }
  std::span<const uint8_t> Piece(size_t index) const {
    const size_t offset = index * FilePieceBytes;
    return {bytes_ + offset, std::min(FilePieceBytes, length_ - offset)};
  }
  size_t Pieces() const { return (length_ + FilePieceBytes - 1) / FilePieceBytes; }

  // Lets go of a share of the pages, then of another, until none is left; every thread that
  // read the window calls it. Unmapping a window whose pages are all still mapped is one
  // thread's work and takes as long as counting it; letting go of one piece at a time costs
  // more than it saves where the page cache keeps large pages.
  void ReleaseShares() {
    for (size_t share = nextShare_++; share < Shares; share = nextShare_++) {
      const size_t from = share * length_ / Shares;
      const size_t to = (share + 1) * length_ / Shares;
      madvise(const_cast<uint8_t*>(bytes_) + from, to - from, MADV_DONTNEED);
    }
  }

 private:
  static constexpr size_t Shares = 8;
  const uint8_t* bytes_ = nullptr;
  size_t length_;
  std::atomic<size_t> nextShare_{0};
};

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

// The file is mapped a window at a time; a window that cannot be mapped leaves the rest of
// the file to be read from offset. handle returns false to stop.
enum class Mapped { Whole, Rest, Stopped };

template <typename Handle>
Mapped ForEachWindow(int fd, uint64_t sizeBytes, uint64_t& offset, const Handle& handle) {
  offset = 0;
  // A file that reports no size may still have bytes to read.
  if (sizeBytes == 0) return Mapped::Rest;
  for (; offset < sizeBytes; offset += FileWindowBytes) {
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(FileWindowBytes, sizeBytes - offset));
    Window window(fd, offset, length);
    if (!window.Mapped()) return Mapped::Rest;
    if (!handle(window)) return Mapped::Stopped;
  }
  return Mapped::Whole;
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

// Whether a stretch is in the page cache, so that threads find its bytes in memory and do
// not make the disk seek between their pieces. The last page of each piece is asked for:
// asking for every page (mincore over a window) takes as long as counting it.
// resident(offset) asks for the page at offset in the stretch.
template <typename Resident>
bool PiecesResident(size_t length, const Resident& resident) {
  for (size_t end = std::min(FilePieceBytes, length);;
       end = std::min(end + FilePieceBytes, length)) {
    if (!resident(end - 1)) return false;
    if (end == length) return true;
  }
}

// A mapped window is asked through its mapping, which leaves the file's read-ahead alone.
bool WindowResident(const Window& window) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return PiecesResident(window.Length(), [&](size_t at) {
    unsigned char state = 0;
    return mincore(const_cast<uint8_t*>(window.Bytes()) + at / page * page, 1, &state) == 0 &&
           (state & 1) != 0;
  });
}

// A stretch to be read is asked with a read that must not wait for the disk.
bool StretchResident(int fd, uint64_t offset, size_t length) {
  return PiecesResident(length, [&](size_t at) {
    uint8_t byte = 0;
    iovec into{&byte, 1};
    return preadv2(fd, &into, 1, static_cast<off_t>(offset + at), RWF_NOWAIT) == 1;
  });
}

// Threads that work beside the calling one, each round on the same work.
class Crew {
 public:
  explicit Crew(unsigned helpers) {
    // The program's signals stay with the threads it had; only the faults of a reading
    // reach these.
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    for (unsigned i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { Help(); });
      } catch (const std::system_error&) {
        break;  // fewer threads: the work is shared among those there are
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  // It lives, parked between rounds, as long as the program.
  ~Crew() = delete;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // work runs on every thread of the crew and on the caller; returns when all are done.
  void Run(const std::function<void()>& work) {
    {
      const std::lock_guard lock(mutex_);
      work_ = &work;
      ++round_;
      running_ = threads_.size();
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void Help() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return round_ != seen; });
      seen = round_;
      const std::function<void()>* work = work_;
      lock.unlock();
      (*work)();
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void()>* work_ = nullptr;
  uint64_t round_ = 0;
  size_t running_ = 0;
};

void LowerTo(std::atomic<size_t>& bound, size_t value) {
  size_t now = bound.load();
  while (value < now && !bound.compare_exchange_weak(now, value)) {
  }
}

// The tallies of one stretch of the file, its pieces taken in file order by whoever is
// free. A piece past the first that is last, or past one cut short, is not needed and not
// taken. A piece that comes short is where the file ends.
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

unsigned ThreadsToUse() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
}

// The threads that help the counts: made when a count first wants them, then kept, parked,
// for the next, since making them takes longer than counting a window. They are never
// ended: they wait, doing nothing, until the program ends. A count that finds another
// using them counts alone.
std::mutex CrewInUse;

Crew& SharedCrew() {
  static Crew* const Shared = new Crew(ThreadsToUse() - 1);
  return *Shared;
}

class CrewWhenWanted {
 public:
  explicit CrewWhenWanted(bool allowed)
      : hold_(CrewInUse, std::defer_lock),
        allowed_(allowed && ThreadsToUse() > 1 && hold_.try_lock()) {}
  bool Allowed() const { return allowed_; }
  // work on the crew when that helps the stretch, else on the caller alone.
  void Run(bool helps, const std::function<void()>& work) {
    if (allowed_ && helps) {
      SharedCrew().Run(work);
    } else {
      work();
    }
  }

 private:
  std::unique_lock<std::mutex> hold_;
  const bool allowed_;
};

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
        return ReadPiece(fd, offset + at, std::min<uint64_t>(FilePieceBytes, length - at));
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
