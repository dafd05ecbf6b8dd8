#include "host/window/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/app_icon.h"
#include "host/screen/placement.h"
#include "host/screen/screen_backend.h"
#include "host/screen/shown_picture.h"
#include "host/screen/typed_input.h"
#include "host/stop_signals.h"
#include "host/window/sdl_keys.h"
#include "host/window/window_speaker.h"
#include "host/window/x11_display.h"
#include "host/window/x11_selection.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/palette.h"
#include "machine/program_end.h"
#include "machine/visible_text.h"

namespace {

// SDL's wait for input ends only at an event of its own: a stop signal is seen between steps
// of this length.
constexpr uint32_t StopCheckMs = 100;

// The sizes of the window's icon; a window manager picks the one that suits it.
constexpr std::array<int, 3> WindowIconSizes{16, 32, 48};

// The picture's pixels are in the format of a usual X visual's window surface, so that the
// scaled copy onto it converts nothing; another format SDL converts as it copies.
constexpr SDL_PixelFormatEnum PictureFormat = SDL_PIXELFORMAT_XRGB8888;
constexpr PixelColours PictureColours =
    PackedColours([](const Rgb& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; });

class SdlBackend : public ScreenBackend {
 public:
  explicit SdlBackend(const WindowOptions& options) : options_(options), speaker_(options.mute) {}
  ~SdlBackend() override { CloseDisplay(); }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  uint64_t NowMs() override { return SDL_GetTicks64() - startMs_; }
  void Tone(uint16_t toneHz) override { speaker_.Tone(toneHz); }
  void Quiet() override { speaker_.Quiet(); }

 private:
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void Paste();
  void Copy();
  void HandleDrop(const char* hostPath);
  void HandlePointer(int windowX, int windowY, uint16_t buttons);
  bool WaitForInput(uint32_t waitMs) override;
  // Takes in every event waiting, or waits up to waitMs for the first; true if any came.
  bool Pump(uint32_t waitMs);
  void PresentIfChanged() override;
  void SetIcon();
  void SetFullscreen(bool on);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* picture_ = nullptr;  // over pixels_
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place before a fullscreen of its own
  WindowSpeaker speaker_;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t{ScreenWidth} * ScreenHeight);
  uint64_t startMs_ = 0;
  ShownPicture shown_;
  bool dropText_ = false;       // the text event after an Alt or Ctrl key
  bool dropTyped_ = false;      // a file or text of the drop under way has typed
  uint16_t windowButtons_ = 0;  // after every event taken in
  bool overPicture_ = false;    // the host's pointer
};

bool SdlBackend::OpenDisplay() {
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  // The stop signals are the program's own, caught alike in every backend.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The desktop entry's StartupWMClass names the window's class, whatever the program file
  // is called; SDL takes it from the environment, which the user may still set.
  setenv("SDL_VIDEO_X11_WMCLASS", "quillmark", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver != nullptr && (std::strcmp(driver, "dummy") == 0 ||
                                               std::strcmp(driver, "offscreen") == 0);
  if (invisible && (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    std::fprintf(stderr,
                 "quillmark: the graphics cannot start: no display (only SDL's %s driver)\n",
                 driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    EndOnDisplayFaults();
  }
  // A display whose bounds SDL cannot tell keeps the scale asked for, or 1.
  int scale = std::max(1, options_.scale);
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = FitWindowScale(options_.scale, usable.w, usable.h);
    if (options_.scale > scale) {
      std::fprintf(stderr,
                   "quillmark: --scale %d is larger than the display's %dx%d: the window opens "
                   "at scale %d\n",
                   options_.scale, usable.w, usable.h, scale);
    }
  }
  // The picture is copied onto the window's own surface, scaled by whole numbers: SDL would
  // otherwise back that surface with a GL texture, whose software rasteriser alone, where
  // there is no GPU, runs a thread for each core and holds some 90 MB.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("qUiLLmArK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale, ScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr && SDL_GetWindowSurface(window_) != nullptr) {
    picture_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), ScreenWidth, ScreenHeight, 32,
                                                  ScreenWidth * 4, PictureFormat);
  }
  if (picture_ == nullptr) {
    std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", SDL_GetError());
    CloseDisplay();
    return false;
  }
  CatchStopSignals();
  SetIcon();
  if (options_.fullscreen) SetFullscreen(true);
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  startMs_ = SDL_GetTicks64();
  return true;
}

void SdlBackend::SetIcon() {
  std::vector<IconImage> icons;
  for (const int side : WindowIconSizes) icons.push_back(IconImage{side, DrawAppIcon(side)});
  IconImage& largest = icons.back();
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(largest.pixels.data(), largest.side, largest.side, 32,
                                         largest.side * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  OfferIcons(window_, icons);
}

void SdlBackend::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  fullscreen_ = on;
  shown_.Forget();
  if (HasWindowManager(window_)) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // With no window manager to honour SDL's request, the window itself covers the display.
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect bounds{0, 0, ScreenWidth, ScreenHeight};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void SdlBackend::CloseDisplay() {
  speaker_.Quiet();
  if (!DisplayLost()) {
    if (picture_ != nullptr) SDL_FreeSurface(picture_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (window_ != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  picture_ = nullptr;
  window_ = nullptr;
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SdlKeyPress press = MapSdlKey(key.keysym.sym, key.keysym.mod);
  dropText_ = press.dropsText;
  if (press.togglesFullscreen) {
    if (key.repeat == 0) SetFullscreen(!fullscreen_);
    return;
  }
  if (press.pastes) Paste();
  if (press.copies) Copy();
  if (press.keystroke) QueueKeystroke(*press.keystroke);
}

void SdlBackend::Paste() {
  if (const char* display = X11DisplayName(window_)) {
    PasteText paste;
    // SDL's own connection answers while the window waits, for a copy the window holds.
    const ClipboardRead read = ReadClipboard(
        display, [&paste](std::string_view piece) { paste.Take(piece); }, [] { SDL_PumpEvents(); });
    // A read cut short types a line only when it arrived whole.
    if (read == ClipboardRead::Whole || paste.Whole()) QueueText(paste.Text());
    return;
  }
  char* clipboard = SDL_GetClipboardText();
  if (clipboard != nullptr) QueueText(PastedText(clipboard));
  SDL_free(clipboard);
}

// SDL holds the copy and answers for it from the window's own connection, whenever the window
// takes in its events: the program polls often enough for another program's paste, and the
// window's own paste lets SDL answer while it waits (Paste). SDL's claim of the clipboard waits
// in its connection's buffer until SDL next talks to the X server, so the copy sends it at once:
// a paste just after, the window's own among them, finds the window holding the clipboard.
void SdlBackend::Copy() {
  SDL_SetClipboardText(VisibleText().c_str());
  SDL_PumpEvents();
}

// Of several files dropped at once only the first types its path: the next would run on
// into the same field.
void SdlBackend::HandleDrop(const char* hostPath) {
  if (dropTyped_) return;
  dropTyped_ = true;
  if (const std::optional<std::string> path = DroppedPath(hostPath)) {
    QueueText(*path);
    return;
  }
  speaker_.Beep(RefusedDropHz, RefusedDropMs);
}

void SdlBackend::HandleText(const char* text) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  QueueTypedText(text);
}

void SdlBackend::HandlePointer(int windowX, int windowY, uint16_t buttons) {
  int windowW = 1;
  int windowH = 1;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  int outputW = windowW;
  int outputH = windowH;
  SDL_GetWindowSizeInPixels(window_, &outputW, &outputH);
  const PicturePoint at = PointOnPicture(windowX, windowY, {windowW, windowH}, {outputW, outputH});
  if (at.over != overPicture_) {
    overPicture_ = at.over;
    // Beside the picture the host's own pointer shows where the mouse is.
    SDL_ShowCursor(at.over ? SDL_DISABLE : SDL_ENABLE);
  }
  ReportPointer(at.x, at.y, buttons);
}

uint16_t ButtonBit(uint8_t button) {
  if (button == SDL_BUTTON_LEFT) return 1;
  if (button == SDL_BUTTON_RIGHT) return 2;
  return 0;
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      EndProgram(0);
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
      dropTyped_ = false;
      break;
    case SDL_DROPFILE:
      HandleDrop(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_DROPTEXT:
      // Text dragged onto the window types as a paste of it does: its first line, which is
      // the drop's first text event (SDL sends one a line).
      if (!dropTyped_) QueueText(PastedText(event.drop.file));
      dropTyped_ = true;
      SDL_free(event.drop.file);
      break;
    case SDL_MOUSEMOTION:
      HandlePointer(event.motion.x, event.motion.y, windowButtons_);
      break;
    case SDL_MOUSEBUTTONDOWN:
      windowButtons_ |= ButtonBit(event.button.button);
      HandlePointer(event.button.x, event.button.y, windowButtons_);
      break;
    case SDL_MOUSEBUTTONUP:
      windowButtons_ &= static_cast<uint16_t>(~ButtonBit(event.button.button));
      HandlePointer(event.button.x, event.button.y, windowButtons_);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) overPicture_ = false;
      shown_.Forget();
      break;
    default:
      break;
  }
}

bool SdlBackend::WaitForInput(uint32_t waitMs) {
  const uint64_t endMs = NowMs() + waitMs;
  bool any = Pump(std::min(waitMs, StopCheckMs));
  for (uint64_t now = NowMs(); !any && now < endMs; now = NowMs()) {
    any = Pump(static_cast<uint32_t>(std::min<uint64_t>(endMs - now, StopCheckMs)));
  }
  return any;
}

bool SdlBackend::Pump(uint32_t waitMs) {
  bool any = false;
  SDL_Event event;
  if (StopRequested()) EndProgram(0);
  if (waitMs > 0) {
    any = SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) != 0;
    if (any) HandleEvent(event);
  }
  while (SDL_PollEvent(&event) != 0) {
    HandleEvent(event);
    any = true;
  }
  if (StopRequested()) EndProgram(0);
  return any;
}

// The window's surface is asked for anew each time, since a resize replaces it; while the
// window has none, nothing is composed and the next present tries again.
void SdlBackend::PresentIfChanged() {
  if (picture_ == nullptr) return;
  const bool pointer = PointerVisible() && overPicture_;
  if (!shown_.Stale(pointer)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  shown_.Compose(pixels_, PictureColours, pointer);
  const PixelRect place = PlacePicture({surface->w, surface->h});
  SDL_Rect picture{place.x, place.y, place.w, place.h};
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_BlitScaled(picture_, nullptr, surface, &picture);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const WindowOptions& options) {
  return std::make_unique<SdlBackend>(options);
}
