#include "dos/thread_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The byte count, bound by memory once its bytes come from the page cache, gains nothing
// past four threads; the character count, which computes far more a byte, runs at cat's rate
// only with about eight.
constexpr unsigned MaxThreads = 8;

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

unsigned ThreadsToUse() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads);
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
