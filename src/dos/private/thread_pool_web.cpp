// The browser page runs the program on its one thread: every count counts alone.
#include "dos/private/thread_pool.h"

PieceThreads::PieceThreads(bool) : allowed_(false) {}

void PieceThreads::Run(const std::function<void()>& work) {
  work();
}
