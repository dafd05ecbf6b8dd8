/*
 * Shows the framebuffer in an SDL window, turns SDL events into keystrokes and pointer state, and
 * plays tones as a square wave. The window is redrawn and events are taken in only during
 * TakeInput, WaitForKeystroke and Delay, which work through PresentIfChanged and Pump. HandleEvent
 * passes what arrives to the keyboard buffer and the pointer state, where the rest of the program
 * reads it. Sound is made on SDL's audio thread, which gets the frequency through an atomic.
 */
#include "platform/backend_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/palette.h"
#include "platform/sdl_keys.h"

namespace {

// The longest pause given to a repeated poll that finds no input; see TakeInput.
constexpr uint32_t IdleWaitMs = 12;
constexpr int AudioRate = 44100;

// The pointer arrow: 'X' black outline, '.' white inside; the hot spot is the top-left.
constexpr std::array<std::string_view, 16> ArrowShape{{
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "      XX",
}};

// Packs an opaque pixel in the texture's ARGB8888 layout: r 170, g 85, b 0 gives 0xFFAA5500.
uint32_t ToArgb(const Rgb& c) {
  return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(SdlWindowOptions options) : options_(options) {}
  ~SdlBackend() override { CloseDisplay(); }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void TakeInput(InputCheck check) override;
  void WaitForKeystroke() override;
  void Delay(uint32_t delayMs) override;
  uint64_t NowMs() override { return SDL_GetTicks64() - startMs_; }
  void Tone(uint16_t toneHz) override;
  void Quiet() override;

 private:
  bool HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  // Takes in every event waiting, or waits up to waitMs for the first; true if any came.
  bool Pump(uint32_t waitMs);
  void PresentIfChanged();
  void OpenAudio();
  static void FillAudio(void* self, Uint8* stream, int length);

  SdlWindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  // Written by Tone and Quiet, read on the audio thread. phase_ needs no such care because
  // FillAudio alone touches it.
  std::atomic<uint16_t> toneHz_{0};
  uint32_t phase_ = 0;
  std::vector<uint32_t> argb_ = std::vector<uint32_t>(size_t{ScreenWidth} * ScreenHeight);
  uint64_t startMs_ = 0;
  uint32_t shownGeneration_ = 0;
  // False forces the next PresentIfChanged to draw, whatever the other shown values say.
  bool shownAny_ = false;
  bool shownPointer_ = false;
  int shownX_ = -1;
  int shownY_ = -1;
  bool lastWasPoll_ = false;
  bool dropText_ = false;  // the text event after an Alt or Ctrl key
};

bool SdlBackend::OpenDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver != nullptr && (std::strcmp(driver, "dummy") == 0 ||
                                               std::strcmp(driver, "offscreen") == 0);
  // A driver that shows nothing counts as a failure unless SDL_VIDEODRIVER names that very driver;
  // otherwise the program would wait for keys at a window nobody can see.
  if (invisible && (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    std::fprintf(stderr,
                 "quillmark: the graphics cannot start: no display (only SDL's %s driver)\n",
                 driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  int scale = options_.scale;
  // A scale of 0 or less asks for the largest whole scale that fits. A usable area of 1920 by 1040
  // gives min (1880 / 640, 960 / 480) = 2. If the bounds cannot be read, the preset 640 by 480
  // gives 0, which is raised to 1.
  if (scale <= 0) {
    SDL_Rect usable{0, 0, ScreenWidth, ScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min((usable.w - 40) / ScreenWidth, (usable.h - 80) / ScreenHeight));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Nearest-pixel scaling; SDL reads the hint when a texture is created, so it has to be set
  // before that.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  window_ = SDL_CreateWindow("qUiLLmArK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale, ScreenHeight * scale, flags);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  }
  // Each step above needs the one before, so this one test catches a failed window, renderer or
  // texture. The message is printed before CloseDisplay shuts SDL down.
  if (texture_ == nullptr) {
    std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", SDL_GetError());
    CloseDisplay();
    return false;
  }
  // With a logical size set, SDL also reports mouse events in 640x480 coordinates, so HandleEvent
  // can use them unscaled.
  SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  startMs_ = SDL_GetTicks64();
  OpenAudio();
  return true;
}

// Sound is optional: on any failure audio_ stays 0, and Tone and Quiet then leave the device
// alone.
void SdlBackend::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlBackend::FillAudio;
  want.userdata = this;
  // No format changes are allowed, so SDL converts if it must and FillAudio can count on 16-bit
  // mono. The device opens paused.
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

// The device runs only while a tone sounds, so that a silent program wakes no audio thread.
void SdlBackend::Tone(uint16_t toneHz) {
  toneHz_.store(toneHz);
  if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
}

void SdlBackend::Quiet() {
  toneHz_.store(0);
  if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
}

void SdlBackend::FillAudio(void* self, Uint8* stream, int length) {
  auto* backend = static_cast<SdlBackend*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  // The length is in bytes, two to a sample.
  const int count = length / 2;
  const uint32_t toneHz = backend->toneHz_.load();
  for (int i = 0; i < count; ++i) {
    if (toneHz == 0) {
      samples[i] = 0;
      continue;
    }
    // The phase counts half periods in units of the sample rate.
    backend->phase_ = (backend->phase_ + 2 * toneHz) % (2 * AudioRate);
    // At 441 Hz the phase moves 882 a sample and wraps at 88200, so a period is 100 samples, 50
    // high and 50 low. Keeping the phase between calls joins one buffer to the next without a
    // jump.
    samples[i] = backend->phase_ < AudioRate ? 6000 : -6000;
  }
}

// Can run more than once: EndProgram calls it and the destructor does so again, and OpenDisplay
// uses it after a partial start. Hence the null tests and resets. Audio goes first because its
// callback uses this object.
void SdlBackend::CloseDisplay() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SdlKeyPress press = MapSdlKey(key.keysym.sym, key.keysym.mod);
  // Set afresh by every key press, so a press whose text event never came cannot swallow the text
  // of a later key.
  dropText_ = press.dropsText;
  if (press.keystroke) PushKeystroke(*press.keystroke);
}

void SdlBackend::HandleText(const char* text) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  // Printable characters of the ASCII range; others have no code page 437 key here.
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // Text comes as UTF-8, where every byte of a character beyond ASCII is 128 or more, so such a
    // character is skipped whole.
    if (byte >= 32 && byte < 127) PushKeystroke(Keystroke{byte, 0});
  }
}

bool SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Does not return, so control cannot run on into the next case.
      EndProgram(0);
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      return true;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      return true;
    case SDL_MOUSEMOTION:
      SetPointerPosition(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
      uint16_t buttons = 0;
      if (state & SDL_BUTTON_LMASK) buttons |= 1;
      if (state & SDL_BUTTON_RMASK) buttons |= 2;
      SetPointerPosition(event.button.x, event.button.y);
      SetPointerButtons(buttons);
      return true;
    }
    case SDL_WINDOWEVENT:
      // The window's contents may be lost or resized, so the picture is drawn again even if no
      // pixel changed.
      shownAny_ = false;
      return true;
    default:
      // Events of no interest, such as a key release, do not count as input for Pump's callers.
      return false;
  }
}

bool SdlBackend::Pump(uint32_t waitMs) {
  bool any = false;
  SDL_Event event;
  if (waitMs > 0) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) == 0) return false;
    // HandleEvent stands first so that an earlier true cannot short-circuit it and leave an event
    // unhandled.
    any = HandleEvent(event) || any;
  }
  while (SDL_PollEvent(&event) != 0) any = HandleEvent(event) || any;
  return any;
}

void SdlBackend::PresentIfChanged() {
  if (renderer_ == nullptr) return;
  const bool pointer = PointerVisible();
  const int x = PointerX();
  const int y = PointerY();
  // A hidden pointer's movement needs no redraw, so its position is compared only while it is
  // visible.
  if (shownAny_ && FramebufferGeneration() == shownGeneration_ && pointer == shownPointer_ &&
      (!pointer || (x == shownX_ && y == shownY_))) {
    return;
  }
  // The whole picture is rebuilt from the framebuffer each time, which also wipes the arrow from
  // its old place.
  const uint8_t* pixels = FramebufferPixels();
  for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = ToArgb(VgaPalette[pixels[i] & 15]);
  if (pointer) {
    for (size_t row = 0; row < ArrowShape.size(); ++row) {
      for (size_t col = 0; col < ArrowShape[row].size(); ++col) {
        const char c = ArrowShape[row][col];
        const int px = x + static_cast<int>(col);
        const int py = y + static_cast<int>(row);
        // The position is never negative, so only the right and bottom edges need clipping.
        if (c == ' ' || px >= ScreenWidth || py >= ScreenHeight) continue;
        argb_[static_cast<size_t>(py) * ScreenWidth + px] = ToArgb(VgaPalette[c == 'X' ? 0 : 15]);
      }
    }
  }
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), ScreenWidth * 4);
  // Black for the borders left around the picture when the window is no exact multiple of its
  // size.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  shownAny_ = true;
  shownGeneration_ = FramebufferGeneration();
  shownPointer_ = pointer;
  shownX_ = x;
  shownY_ = y;
}

// Shows what has been drawn, then takes in events without waiting. A second poll in a row that
// finds nothing waits up to 12 ms, so a loop around KeyPressed or a mouse query does not keep the
// processor busy. Key reads are exempt: ReadKey either has a key already or goes on to
// WaitForKeystroke.
void SdlBackend::TakeInput(InputCheck check) {
  PresentIfChanged();
  const bool arrived = Pump(0);
  if (!arrived && lastWasPoll_ && check != InputCheck::KeyRead) {
    Pump(IdleWaitMs);
    PresentIfChanged();
  }
  lastWasPoll_ = true;
}

void SdlBackend::WaitForKeystroke() {
  while (KeystrokesWaiting() == 0) {
    PresentIfChanged();
    // Returns early on an event; the loop goes on until one has put a keystroke in the buffer.
    Pump(16);
  }
  lastWasPoll_ = false;
}

void SdlBackend::Delay(uint32_t delayMs) {
  PresentIfChanged();
  const uint64_t endMs = NowMs() + delayMs;
  for (uint64_t now = NowMs(); now < endMs; now = NowMs()) {
    // An event ends the wait early, so the remainder is worked out anew: in a 50 ms delay, an
    // event at 20 ms leaves 30 to wait.
    Pump(static_cast<uint32_t>(endMs - now));
    PresentIfChanged();
  }
  // Time has been given up here already, so the next poll returns without the idle wait.
  lastWasPoll_ = false;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(SdlWindowOptions options) {
  return std::make_unique<SdlBackend>(options);
}
