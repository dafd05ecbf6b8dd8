// The BIOS keystroke buffer.
//
// A keystroke is a character, or character 0 and a scan code for an extended key. Reading
// an extended key gives 0 and the next read gives its scan code, which counts as a key
// waiting until it is read. The buffer holds 15 keystrokes, as the BIOS does.
//
// A backend whose keys come faster than the program reads them (typing, a paste, a drop)
// keeps them in the queue in front of the buffer, which hands them on in order as room
// appears, so that the program still sees at most 15 waiting and none is lost or reordered.
#pragma once

#include <cstddef>
#include <cstdint>

struct Keystroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

constexpr int KeyBufferCapacity = 15;
constexpr size_t KeyQueueCapacity = 4096;

// Tells, without reading, whether a key is waiting. Input that has arrived is taken in first.
bool KeyPressed();
// Waits for and returns one character; see above for extended keys.
uint8_t ReadKey();

// For the backends.
bool PushKeystroke(Keystroke key);  // false when the buffer is full
int KeystrokesWaiting();            // keystrokes in the buffer, a pending scan code not included
// Empties the buffer and the queue.
void ClearKeyboard();
// Puts a keystroke at the end of the queue; false when the queue is full and it is dropped.
bool QueueKeystroke(Keystroke key);
// Moves queued keystrokes into the buffer, oldest first, while it has room.
void MoveQueuedKeystrokes();
size_t QueuedKeystrokes();
