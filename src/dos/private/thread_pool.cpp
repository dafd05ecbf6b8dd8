#include "dos/private/thread_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The bytes of a file in memory come faster with every core that reads them, here up to the
// last; the pieces are shared by one counter, which more than this would wear out.
constexpr unsigned MaxThreads = 64;

// How long the caller looks for the others' end before it sleeps.
constexpr auto LookForDone = std::chrono::milliseconds(2);

// Threads that work beside the calling one, each round on the same work.
class Crew {
 public:
  explicit Crew(unsigned helpers) {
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

  void Run(const std::function<void()>& work) {
    work_ = &work;
    running_.store(static_cast<uint32_t>(threads_.size()), std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    work();
    // The others are at their last pieces by now: they are looked for a while before the
    // caller sleeps, since waking takes longer than a piece.
    const auto until = std::chrono::steady_clock::now() + LookForDone;
    for (uint32_t left = running_.load(std::memory_order_acquire); left != 0;
         left = running_.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      } else {
        running_.wait(left, std::memory_order_acquire);
      }
    }
  }

 private:
  void Help() {
    uint32_t seen = 0;
    while (true) {
      round_.wait(seen, std::memory_order_acquire);
      seen = round_.load(std::memory_order_acquire);
      (*work_)();
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  // Set before each round begins, read by the threads after they see it begin.
  const std::function<void()>* work_ = nullptr;
  std::atomic<uint32_t> round_{0};
  std::atomic<uint32_t> running_{0};
};

// The cores this process may run on, of those online: found once, since asking reads a file.
unsigned ThreadsToUse() {
  static const unsigned Threads = [] {
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      cores = std::min(cores, static_cast<unsigned>(CPU_COUNT(&allowed)));
    }
    return std::clamp(cores, 1u, MaxThreads);
  }();
  return Threads;
}

std::mutex CrewInUse;

Crew& SharedCrew() {
  static Crew* const Shared = new Crew(ThreadsToUse() - 1);
  return *Shared;
}

}  // namespace

PieceThreads::PieceThreads(bool allowed)
    : hold_(CrewInUse, std::defer_lock),
      allowed_(allowed && ThreadsToUse() > 1 && hold_.try_lock()) {}

void PieceThreads::Run(const std::function<void()>& work) {
  if (allowed_) {
    SharedCrew().Run(work);
  } else {
    work();
  }
}
