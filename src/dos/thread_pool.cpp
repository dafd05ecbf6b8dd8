#include "dos/thread_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The bytes of a file in memory come faster with every core that reads them, here up to the
// last; the pieces are shared by one counter, which more than this would wear out.
constexpr unsigned MaxThreads = 64;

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

CrewWhenWanted::CrewWhenWanted(bool allowed)
    : hold_(CrewInUse, std::defer_lock),
      allowed_(allowed && ThreadsToUse() > 1 && hold_.try_lock()) {}

void CrewWhenWanted::Run(bool helps, const std::function<void()>& work) {
  if (allowed_ && helps) {
    SharedCrew().Run(work);
  } else {
    work();
  }
}
