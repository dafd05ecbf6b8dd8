// The BIOS keystroke buffer.
//
// A keystroke is a character, or character 0 and a scan code for an extended key. Reading
// an extended key gives 0 and the next read gives its scan code, which counts as a key
// waiting until it is read. The buffer holds 15 keystrokes, as the BIOS does.
#pragma once

#include <cstdint>

struct Keystroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

constexpr int KeyBufferCapacity = 15;

// Tells, without reading, whether a key is waiting. Input that has arrived is taken in first.
bool KeyPressed();
// Waits for and returns one character; see above for extended keys.
uint8_t ReadKey();

// For the backends.
bool PushKeystroke(Keystroke key);  // false when the buffer is full
int KeystrokesWaiting();            // keystrokes in the buffer, a pending scan code not included
void ClearKeyboard();
