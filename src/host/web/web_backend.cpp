#include "host/web/web_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/screen/screen_backend.h"
#include "host/screen/shown_picture.h"
#include "host/screen/typed_input.h"
#include "host/web/web_keys.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/visible_text.h"

// The page's side, in web_library.js.
extern "C" {
// Shows a frame of ScreenWidth x ScreenHeight pixels, each its R, G, B, A bytes.
void quillmark_present(const uint32_t* pixels);
// Yields to the browser until the page has input for the program, or timeoutMs have passed
// (never, for -1). Asynchronous: the program's stack is put aside while it sleeps.
void quillmark_wait(int timeoutMs);
// A square wave at toneHz on the page's audio, or silence for 0.
void quillmark_tone(int toneHz);
// toneHz for beepMs, then whatever the program sounds, without holding the program up.
void quillmark_beep(int toneHz, int beepMs);
// The screen's words, each row ended by a line feed, whenever they have changed.
void quillmark_screen_text(const char* text);
}

namespace {

// A canvas's pixels are R, G, B, A in memory: a little-endian word holds them as 0xAABBGGRR.
constexpr PixelColours RgbaColours = PackedColours(
    [](const Rgb& c) { return 0xFF000000u | (uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r; });

// What the page's keydown handler is told: whether the press was the program's.
constexpr int NotTaken = 0;
constexpr int KeystrokeTaken = 0x10000;
constexpr int FullscreenTaken = 0x20000;

class WebBackend : public ScreenBackend {
 public:
  bool OpenDisplay() override;
  void CloseDisplay() override;
  uint64_t NowMs() override { return static_cast<uint64_t>(emscripten_get_now() - startMs_); }
  void Tone(uint16_t toneHz) override { quillmark_tone(toneHz); }
  void Quiet() override { quillmark_tone(0); }

  int KeyDown(const char* key, const char* code, int modifiers);
  void Pointer(int x, int y, uint16_t buttons, bool over);
  void Dropped(const char* hostPath);
  void Typed(const char* text);

 private:
  // Input reaches the program only while it yields to the browser.
  bool WaitForInput(uint32_t waitMs) override;
  void PresentIfChanged() override;
  void TellScreenText();

  double startMs_ = 0;
  ShownPicture shown_;
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(size_t{ScreenWidth} * ScreenHeight);
  bool overPicture_ = false;  // the page's pointer
  bool arrived_ = false;      // input came since it was last taken in
  std::string toldText_;      // the words the page was last given
  uint32_t toldGeneration_ = 0;
};

// The page reaches the backend through the program's exports, which run while it sleeps.
WebBackend* Page = nullptr;

bool WebBackend::OpenDisplay() {
  startMs_ = emscripten_get_now();
  Page = this;
  return true;
}

void WebBackend::CloseDisplay() {
  PresentIfChanged();
  Quiet();
  Page = nullptr;
}

int WebBackend::KeyDown(const char* key, const char* code, int modifiers) {
  const WebKeyPress press = MapWebKey(key, code, static_cast<uint8_t>(modifiers));
  if (press.togglesFullscreen) return FullscreenTaken;
  if (!press.keystroke) return NotTaken;
  QueueKeystroke(*press.keystroke);
  arrived_ = true;
  return KeystrokeTaken | press.keystroke->scan << 8 | press.keystroke->ch;
}

void WebBackend::Pointer(int x, int y, uint16_t buttons, bool over) {
  overPicture_ = over;
  ReportPointer(x, y, buttons);
  arrived_ = true;
}

// As the window's drop: the file's DOS path typed, or the refusal's beep.
void WebBackend::Dropped(const char* hostPath) {
  if (const std::optional<std::string> path = DroppedPath(hostPath)) {
    QueueText(*path);
    arrived_ = true;
    return;
  }
  quillmark_beep(RefusedDropHz, RefusedDropMs);
}

void WebBackend::Typed(const char* text) {
  QueueTypedText(text);
  arrived_ = true;
}

void WebBackend::PresentIfChanged() {
  const bool pointer = PointerVisible() && overPicture_;
  if (!shown_.Stale(pointer)) return;
  shown_.Compose(rgba_, RgbaColours, pointer);
  quillmark_present(rgba_.data());
  TellScreenText();
}

// Only words that changed reach the page: a cursor's blink or the pointer's move changes
// none, and the page's screen reader reads a change it is given.
void WebBackend::TellScreenText() {
  if (FramebufferGeneration() == toldGeneration_) return;
  toldGeneration_ = FramebufferGeneration();
  std::string text = VisibleText();
  if (text == toldText_) return;
  toldText_ = std::move(text);
  quillmark_screen_text(toldText_.c_str());
}

bool WebBackend::WaitForInput(uint32_t waitMs) {
  if (waitMs > 0 && !arrived_) quillmark_wait(waitMs == UntilInput ? -1 : static_cast<int>(waitMs));
  return std::exchange(arrived_, false);
}

}  // namespace

// The page's handlers: a key press (its DOM key and code, and the modifier bits of
// web_keys.h), and the pointer in screen pixels with its buttons (1 left, 2 right) and
// whether it is over the picture. A key's answer is 0 when it is the browser's; otherwise
// 0x10000 with the keystroke's scan code and character in the low bytes, or 0x20000 for
// the fullscreen toggle.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyDown(const char* key, const char* code, int modifiers) {
  return Page != nullptr ? Page->KeyDown(key, code, modifiers) : NotTaken;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int x, int y, int buttons, int over) {
  if (Page != nullptr) Page->Pointer(x, y, static_cast<uint16_t>(buttons & 3), over != 0);
}

// The host path of the first file dropped onto the picture, once it is in the start folder.
extern "C" EMSCRIPTEN_KEEPALIVE void WebDropped(const char* hostPath) {
  if (Page != nullptr) Page->Dropped(hostPath);
}

// What the page's text field typed (the system keyboard's, on a touch screen), as UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTyped(const char* text) {
  if (Page != nullptr) Page->Typed(text);
}

std::unique_ptr<Backend> MakeWebBackend(const WindowOptions&) {
  return std::make_unique<WebBackend>();
}
