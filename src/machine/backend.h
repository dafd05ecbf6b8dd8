// The one seam between the DOS-like services and the host: a real window or a script.
//
// Everything above the platform reaches a backend only through the services of keyboard,
// mouse, clock, speaker and graphics, which call the backend at these points.
#pragma once

#include <cstdint>

enum class InputCheck {
  KeyCheck,      // a key-waiting check
  KeyRead,       // a key read, before it looks at the buffer
  PointerQuery,  // mouse function 3
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the screen visible; false when it cannot, after saying why on standard error.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  // Takes in the input that has arrived, before the check does its work.
  virtual void TakeInput(InputCheck check) = 0;
  // Returns once the keyboard buffer holds a keystroke.
  virtual void WaitForKeystroke() = 0;
  virtual void Delay(uint32_t delayMs) = 0;
  virtual uint64_t NowMs() = 0;
  virtual void Tone(uint16_t toneHz) = 0;
  virtual void Quiet() = 0;
};

Backend& ActiveBackend();
