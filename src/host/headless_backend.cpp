/*
 * Plays a script of keys, pointer moves, waits and screen captures to the program on a simulated
 * clock, nowMs_, which the program's own input checks, waits and delays move forward. Each of
 * these first applies the commands that have come due, then looks for a stop request or a timeout.
 * A command that cannot be applied yet stays at next_ and is tried again at the next check, so the
 * script's order holds.
 */
#include "host/headless_backend.h"

#include <cinttypes>

#include "host/file_in_place.h"
#include "host/png_shot.h"
#include "host/stop_signals.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/program_end.h"
#include "machine/visible_text.h"

namespace {

constexpr uint64_t TimeoutMs = 60000;

bool WriteVisibleText(std::FILE* out) {
  const std::string text = VisibleText();
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// A shot's picture or a text's words, into the shots folder; a failure is said and the run
// goes on.
void WriteScreen(const ScriptCommand& command, const std::string& shotsDir) {
  const bool shot = command.kind == ScriptCommand::Kind::Shot;
  const std::string path = shotsDir + "/" + command.name + (shot ? ".png" : ".txt");
  const ShotWriter writer = shot ? ShotWriterAtHand() : WriteVisibleText;
  if (writer == nullptr || !WriteInPlace(path, writer)) {
    std::fprintf(stderr, "quillmark: cannot write the %s %s\n", shot ? "shot" : "text",
                 path.c_str());
  }
}

}  // namespace

HeadlessBackend::HeadlessBackend(Script script, std::string shotsDir, FILE* log)
    : script_(std::move(script)), shotsDir_(std::move(shotsDir)), log_(log) {}

HeadlessBackend::~HeadlessBackend() {
  CloseDisplay();
}

bool HeadlessBackend::OpenDisplay() {
  CatchStopSignals();
  return true;
}

// Clearing log_ makes a second call harmless: the destructor calls this again after an explicit
// close.
void HeadlessBackend::CloseDisplay() {
  if (log_ != nullptr) {
    std::fclose(log_);
    log_ = nullptr;
  }
}

// Needs next_ within the script. False means the command is held back and next_ stays on it.
bool HeadlessBackend::ApplyNext() {
  const ScriptCommand& command = script_.commands[next_];
  switch (command.kind) {
    case ScriptCommand::Kind::Key:
      if (!PushKeystroke(command.key)) return false;
      break;
    case ScriptCommand::Kind::Type:
      // typedNext_ outlives the call, so a text cut short by a refused keystroke resumes at that
      // character instead of repeating earlier ones.
      for (; typedNext_ < command.typed.size(); ++typedNext_) {
        if (!PushKeystroke(Keystroke{static_cast<uint8_t>(command.typed[typedNext_]), 0})) {
          return false;
        }
      }
      typedNext_ = 0;
      break;
    case ScriptCommand::Kind::Shot:
    case ScriptCommand::Kind::Text:
      // The capture waits until the program has taken every earlier key.
      if (KeystrokesWaiting() > 0) return false;
      WriteScreen(command, shotsDir_);
      break;
    case ScriptCommand::Kind::Mouse:
      SetPointerPosition(command.x, command.y);
      break;
    case ScriptCommand::Kind::Buttons:
      SetPointerButtons(command.buttons);
      break;
    case ScriptCommand::Kind::Wait:
      // Holds back what follows: a wait of 200 at nowMs_ 500 makes the next command due at 700.
      dueMs_ = nowMs_ + command.waitMs;
      break;
  }
  ++next_;
  return true;
}

void HeadlessBackend::ApplyDue() {
  // A command held back waits on the program; while it takes keys, it is still reading, and
  // the wait counts from the last keystroke it took.
  if (waiting_ && next_ < script_.commands.size() && KeystrokesWaiting() < keysLeftWaiting_) {
    waitingMs_ = nowMs_;
  }
  ApplyDueCommands();
  keysLeftWaiting_ = KeystrokesWaiting();
}

void HeadlessBackend::ApplyDueCommands() {
  while (next_ < script_.commands.size() && dueMs_ <= nowMs_) {
    if (!ApplyNext()) {
      if (!waiting_) {
        waiting_ = true;
        waitingMs_ = nowMs_;
      }
      return;
    }
    waiting_ = false;
  }
  // The same timer then limits how long the program may run on after the script's last command.
  if (next_ == script_.commands.size() && !waiting_) {
    waiting_ = true;
    waitingMs_ = nowMs_;
  }
}

void HeadlessBackend::CheckForEnd() {
  if (StopRequested()) EndProgram(0);
  if (waiting_ && nowMs_ - waitingMs_ >= TimeoutMs) {
    if (next_ == script_.commands.size()) {
      std::fprintf(stderr,
                   "quillmark: the script ended and the program was still running 60 s later\n");
    } else {
      std::fprintf(stderr,
                   "quillmark: script line %d waited 60 s for the program to read its keys\n",
                   script_.commands[next_].line);
    }
    EndProgram(124);
  }
}

void HeadlessBackend::TakeInput(InputCheck check) {
  ApplyDue();
  CheckForEnd();
  // Checks other than KeyRead cost a millisecond, so a program that polls in a loop still reaches
  // the next due time or the timeout.
  if (check != InputCheck::KeyRead) {
    ++nowMs_;
    CheckForEnd();
  }
}

void HeadlessBackend::WaitForKeystroke() {
  while (KeystrokesWaiting() == 0) {
    ApplyDue();
    if (KeystrokesWaiting() > 0) break;
    // With no key to give, the clock jumps straight to the next due time, or to the deadline when
    // waiting: waiting since 1000 leads to 61000, where CheckForEnd reports the timeout.
    const uint64_t untilMs = waiting_ ? waitingMs_ + TimeoutMs : dueMs_;
    nowMs_ = std::max(untilMs, nowMs_);
    CheckForEnd();
  }
}

void HeadlessBackend::Delay(uint32_t delayMs) {
  const uint64_t endMs = nowMs_ + delayMs;
  // Commands due within the delay apply at their due times; those due at its very end
  // wait for the next check, after the program has gone on.
  while (true) {
    ApplyDue();
    // From 100, a delay of 50 applies a command due at 120 but leaves one due at 150.
    if (waiting_ || next_ == script_.commands.size() || dueMs_ >= endMs) break;
    nowMs_ = std::max(nowMs_, dueMs_);
  }
  nowMs_ = endMs;
  CheckForEnd();
}

void HeadlessBackend::Tone(uint16_t toneHz) {
  if (log_ != nullptr) std::fprintf(log_, "%" PRIu64 " tone %u\n", nowMs_, toneHz);
}

void HeadlessBackend::Quiet() {
  if (log_ != nullptr) std::fprintf(log_, "%" PRIu64 " quiet\n", nowMs_);
}
