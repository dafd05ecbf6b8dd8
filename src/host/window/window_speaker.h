// The window's speaker: the PC speaker's square wave through SDL's audio.
//
// The audio device is opened at the first tone, and never when muted; without one the speaker
// stays silent and writes nothing to standard error. The device runs only while a tone
// sounds, so that a silent program wakes no audio thread.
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
  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<uint16_t> toneHz_{0};  // read by the device's callback
  uint32_t phase_ = 0;
};
