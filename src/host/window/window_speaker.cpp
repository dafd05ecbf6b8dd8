#include "host/window/window_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int AudioRate = 44100;

// The audio layers below SDL complain on standard error when there is no sound card; the
// program stays silent instead.
class StderrMuted {
 public:
  StderrMuted() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~StderrMuted() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_;
};

}  // namespace

void WindowSpeaker::Open() {
  const StderrMuted muted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unavailable_ = true;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &WindowSpeaker::Fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    // Not tried again: a machine without a sound card would pay for the audio layers' start
    // and end at every tone.
    unavailable_ = true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void WindowSpeaker::Tone(uint16_t toneHz) {
  if (mute_) return;
  if (device_ == 0 && !unavailable_) Open();
  toneHz_.store(toneHz);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

// A paused device would go on filling its buffers with silence, and the audio layers keep
// threads of their own (a search for new devices, a sound server's connection): all of it
// closes, which takes a buffer's length or two, once the tone has ended.
void WindowSpeaker::Quiet() {
  toneHz_.store(0);
  if (device_ == 0) return;
  const StderrMuted muted;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSpeaker::Beep(uint16_t toneHz, uint32_t beepMs) {
  const uint16_t soundingHz = toneHz_.load();
  Tone(toneHz);
  SDL_Delay(beepMs);
  if (soundingHz != 0) {
    Tone(soundingHz);
  } else {
    Quiet();
  }
}

void WindowSpeaker::Fill(void* self, Uint8* stream, int length) {
  auto* speaker = static_cast<WindowSpeaker*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length / 2;
  const uint32_t toneHz = speaker->toneHz_.load();
  for (int i = 0; i < count; ++i) {
    if (toneHz == 0) {
      samples[i] = 0;
      continue;
    }
    // The phase counts half periods in units of the sample rate.
    speaker->phase_ = (speaker->phase_ + 2 * toneHz) % (2 * AudioRate);
    samples[i] = speaker->phase_ < AudioRate ? 6000 : -6000;
  }
}
