// The window's speaker: the PC speaker's square wave through SDL's audio.
//
// The audio device is opened at each tone and closed when it ends, never opened when muted;
// without one the speaker stays silent and writes nothing to standard error. No audio thread
// runs, or waits, while no tone sounds.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

class WindowSpeaker {
 public:
  explicit WindowSpeaker(bool mute) : mute_(mute) {}
  WindowSpeaker(const WindowSpeaker&) = delete;
  WindowSpeaker& operator=(const WindowSpeaker&) = delete;

  void Tone(uint16_t toneHz);
  void Quiet();
  // toneHz for beepMs, holding the caller up, then whatever sounded before.
  void Beep(uint16_t toneHz, uint32_t beepMs);

 private:
  void Open();
  static void Fill(void* self, Uint8* stream, int length);

  bool mute_;
  bool unavailable_ = false;  // a device would not open, and none is tried again
  SDL_AudioDeviceID device_ = 0;
  std::atomic<uint16_t> toneHz_{0};  // read by the device's callback
  uint32_t phase_ = 0;
};
