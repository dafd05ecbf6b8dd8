/*
 * Holds keystrokes in a ring of 15 that PushKeystroke fills and ReadKey empties, with a longer
 * queue in front that moves up only when MoveQueuedKeystrokes is called. An extended key leaves
 * the ring at its first read, and its scan code then waits in PendingScan.
 */
#include "machine/keyboard.h"

#include <array>
#include <deque>

#include "machine/backend.h"

namespace {

std::array<Keystroke, KeyBufferCapacity> Buffer;
int Head = 0;
int Count = 0;
// The scan code of an extended key whose 0 has been read.
bool ScanPending = false;
uint8_t PendingScan = 0;
std::deque<Keystroke> Queue;

}  // namespace

bool KeyPressed() {
  ActiveBackend().TakeInput(InputCheck::KeyCheck);
  return ScanPending || Count > 0;
}

uint8_t ReadKey() {
  if (ScanPending) {
    ScanPending = false;
    return PendingScan;
  }
  ActiveBackend().TakeInput(InputCheck::KeyRead);
  // WaitForKeystroke must not return before a push has raised Count, since the slot at Head is
  // taken unchecked.
  if (Count == 0) ActiveBackend().WaitForKeystroke();
  const Keystroke key = Buffer[Head];
  Head = (Head + 1) % KeyBufferCapacity;
  --Count;
  if (key.ch == 0) {
    ScanPending = true;
    PendingScan = key.scan;
  }
  return key.ch;
}

bool PushKeystroke(Keystroke key) {
  if (Count == KeyBufferCapacity) return false;
  // With Head 13 and Count 4 the free slot is 17 % 15 = 2.
  Buffer[(Head + Count) % KeyBufferCapacity] = key;
  ++Count;
  return true;
}

int KeystrokesWaiting() {
  return Count;
}

void ClearKeyboard() {
  Head = 0;
  Count = 0;
  ScanPending = false;
  Queue.clear();
}

bool QueueKeystroke(Keystroke key) {
  if (Queue.size() == KeyQueueCapacity) return false;
  Queue.push_back(key);
  return true;
}

void MoveQueuedKeystrokes() {
  while (!Queue.empty() && PushKeystroke(Queue.front())) Queue.pop_front();
}

size_t QueuedKeystrokes() {
  return Queue.size();
}
