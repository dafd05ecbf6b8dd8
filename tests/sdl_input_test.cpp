// A paste and a drop as the window receives them, fed with SDL events pushed into its queue:
// they type through the keyboard's queue, and a drop that types nothing beeps. SDL's dummy
// video driver stands in for a display and its disk audio driver for the sound card, so
// that the beep can be heard in a file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "disk_audio.h"
#include "host/runner.h"
#include "host/window/sdl_backend.h"
#include "machine/backend.h"
#include "machine/keyboard.h"
#include "sdl_events.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

// A drop of one or more files (or texts: SDL's X11 drop sends one a line), with the events
// that frame it.
void PushDrop(const std::vector<std::string>& items, SDL_EventType type = SDL_DROPFILE) {
  SDL_Event event{};
  event.type = SDL_DROPBEGIN;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  for (const std::string& item : items) {
    event = SDL_Event{};
    event.type = type;
    // The backend frees it, as it frees SDL's own.
    event.drop.file = SDL_strdup(item.c_str());
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  event = SDL_Event{};
  event.type = SDL_DROPCOMPLETE;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class SdlInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new TempFolder;
    Folder->File("LETTER.TXT", "Dear Anna\r\n");
    Folder->File("NOTES.TXT", "Milk\r\n");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Folder->Path("audio.raw").c_str(), 1);
    std::string drive = "D=" + Folder->Path();
    char name[] = "quillmark";
    char scale[] = "--scale";
    char one[] = "1";
    char driveOption[] = "--drive";
    char* argv[] = {name, scale, one, driveOption, drive.data(), nullptr};
    ASSERT_EQ(StartHost(5, argv, "", MakeSdlBackend).exitCode, -1);
    Opened = ActiveBackend().OpenDisplay();
  }
  static void TearDownTestSuite() {
    ActiveBackend().CloseDisplay();
    delete Folder;
  }
  void SetUp() override {
    ASSERT_TRUE(Opened);
    KeysRead();
  }

  static inline TempFolder* Folder = nullptr;
  static inline bool Opened = false;
};

TEST_F(SdlInput, ShiftInsertTypesTheClipboardsFirstLine) {
  ASSERT_EQ(SDL_SetClipboardText("NO\tTES.TXT\nsecond line"), 0) << SDL_GetError();
  PushKey(SDLK_INSERT, KMOD_LSHIFT);
  EXPECT_EQ(KeysRead(), "NOTES.TXT");
  PushKey(SDLK_INSERT, KMOD_NONE);
  EXPECT_EQ(KeysRead(), "") << "Insert alone";
}

TEST_F(SdlInput, APasteLongerThanTheBufferArrivesWhole) {
  const std::string text(200, 'x');
  ASSERT_EQ(SDL_SetClipboardText(text.c_str()), 0) << SDL_GetError();
  PushKey(SDLK_INSERT, KMOD_RSHIFT);
  EXPECT_EQ(KeysRead(), text);
}

// The first file of a drop types its DOS path, silently; a drop that no drive reaches types
// nothing and beeps.
TEST_F(SdlInput, ADroppedFileTypesItsDosPathOrBeeps) {
  PushDrop({Folder->Path("LETTER.TXT"), Folder->Path("NOTES.TXT")});
  EXPECT_EQ(KeysRead(), "D:\\LETTER.TXT");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(SoundingSamples(Folder->Read("audio.raw")), 0u) << "no beep for a typed path";

  PushDrop({Folder->Path("GONE.TXT")});
  EXPECT_EQ(KeysRead(), "");
  // The disk driver writes in real time and its file is buffered: give it time to flush.
  std::this_thread::sleep_for(500ms);
  EXPECT_GT(SoundingSamples(Folder->Read("audio.raw")), 0u) << "the refused drop's beep";
}

// A dropped text types as its paste does, its first line only, however many text events
// the drop sends; the next drop types again.
TEST_F(SdlInput, ADroppedTextTypesItsFirstLine) {
  PushDrop({"NO\tTES.TXT", "second", "third"}, SDL_DROPTEXT);
  EXPECT_EQ(KeysRead(), "NOTES.TXT");
  PushDrop({"LETTER.TXT"}, SDL_DROPTEXT);
  EXPECT_EQ(KeysRead(), "LETTER.TXT");
}

}  // namespace
