// The threads that help the counts share out the pieces of a stretch of a file.
//
// One for each core the process may run on, besides the caller, up to 64 in all. They are
// made when a count first wants them, then kept, parked, for the next, since making them
// takes longer than counting a stretch; they wait, doing nothing, until the program ends. Only the
// faults of a reading reach them: the program's signals stay with the threads it had. A count that
// finds another using them counts alone.
#pragma once

#include <functional>
#include <mutex>

// The threads, held for one reading of a file in pieces while it lives.
class PieceThreads {
 public:
  // Takes the threads for the caller's count when allowed, there are several cores to run
  // them and no other count holds them.
  explicit PieceThreads(bool allowed);
  bool Allowed() const { return allowed_; }
  // work on every thread and on the caller when allowed, else on the caller alone; returns
  // when all are done.
  void Run(const std::function<void()>& work);

 private:
  std::unique_lock<std::mutex> hold_;
  const bool allowed_;
};
