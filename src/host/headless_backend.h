// The headless backend: no window and no sound device, a virtual clock, input from a script.
//
// Program time starts at 0. Each key-waiting check and each pointer query takes 1 ms, a
// delay takes its length, drawing takes none. Before a check does its work every command
// that is due applies, in order; a delay applies the commands that come due within it at
// their due times; a key read on an empty buffer lets time pass until a keystroke arrives.
// A shot or a text holds back the commands after it until no keystroke is left in the buffer,
// and a key, each byte of a type line among them, waits for room in the buffer. When the script
// is used up and the program runs on for 60 s of program time, or a held-back command has waited
// that long since the program last took a keystroke, the program ends with exit code 124. A stop
// signal ends it with 0 at the next check.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/script.h"
#include "machine/backend.h"

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(Script script, std::string shotsDir, FILE* log);
  ~HeadlessBackend() override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void TakeInput(InputCheck check) override;
  void WaitForKeystroke() override;
  void Delay(uint32_t delayMs) override;
  uint64_t NowMs() override { return nowMs_; }
  void Tone(uint16_t toneHz) override;
  void Quiet() override;

 private:
  // Applies the commands due by now; false when the next one is held back.
  void ApplyDue();
  void ApplyDueCommands();
  bool ApplyNext();
  // Ends the program after a stop signal (0), or a script that has run its course (124).
  void CheckForEnd();

  Script script_;
  size_t next_ = 0;
  size_t typedNext_ = 0;  // the next byte of a type line to hand out
  uint64_t nowMs_ = 0;
  uint64_t dueMs_ = 0;       // when the next command comes due
  uint64_t waitingMs_ = 0;   // since when
  bool waiting_ = false;     // the script is used up or its next command is held back
  int keysLeftWaiting_ = 0;  // in the buffer when the commands were last applied
  std::string shotsDir_;
  FILE* log_ = nullptr;
};
