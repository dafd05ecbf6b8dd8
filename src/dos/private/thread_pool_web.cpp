// The browser page runs the program on its one thread: every count counts alone.
#include "dos/private/thread_pool.h"

CrewWhenWanted::CrewWhenWanted(bool) : allowed_(false) {}

void CrewWhenWanted::Run(const std::function<void()>& work) {
  work();
}
