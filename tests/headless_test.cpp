// The headless backend's clock and script, as the tests outside this repository rely on
// them: what each check costs, when commands apply, and how shots and keys wait.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_host.h"
#include "host/script.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/program_end.h"

namespace {

// These tests run the platform on a script and check its simulated clock: time moves only with the
// program's calls, and script commands apply as they come due during those calls. Start writes the
// script to a temporary directory and starts the host, which puts its shots there as PNG files for
// ShotCorner to read back. Tests that end the program use EXPECT_EXIT, which runs them in a child
// process. The Script tests only parse, and the ProgramEnd test checks the hooks run at exit.
class Headless : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() / ("qmhl" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    // Keystrokes left unread by an earlier test in this process would otherwise be read before the
    // script's own.
    ClearKeyboard();
    ResetGraphicsState();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Start(const std::string& script) {
    const std::string path = (dir_ / "script").string();
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the host reads it.
    std::ofstream(path) << script;
    ASSERT_EQ(StartHeadless({"--script", path, "--shots", dir_.string()}), -1);
  }

  // The colour of the top-left pixel of a shot.
  int ShotCorner(const std::string& name) {
    FILE* in = std::fopen((dir_ / (name + ".png")).c_str(), "rb");
    // A missing file means that the shot has not been taken yet, which tests use to show that it
    // is held back.
    if (in == nullptr) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    int corner = -1;
    // libpng reports an error by jumping back here with a nonzero value; the reading is then
    // skipped, corner stays -1, and the clean-up below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, in);
      png_read_info(png, info);
      std::vector<uint8_t> row(png_get_rowbytes(png, info));
      png_read_row(png, row.data(), nullptr);
      // The byte is compared with colour numbers, so a shot must store one palette index per byte.
      corner = row[0];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return corner;
  }

  // The query is a check like KeyPressed and costs 1 ms of program time.
  static uint16_t QueryButtons() {
    uint16_t func = MouseQuery;
    uint16_t buttons = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    MouseCall(func, buttons, x, y);
    return buttons;
  }

  std::filesystem::path dir_;
};

TEST_F(Headless, ChecksAndQueriesTakeOneMillisecondAndDelaysTheirLength) {
  // The long wait keeps the key from coming due during the test, so that the checks find nothing
  // to read.
  Start("wait 100000\nkey a\n");
  const uint64_t start = ProgramTimeMs();
  KeyPressed();
  KeyPressed();
  QueryButtons();
  EXPECT_EQ(ProgramTimeMs() - start, 3u);
  Delay(250);
  EXPECT_EQ(ProgramTimeMs() - start, 253u);
  PutPixel(0, 0, 4);
  EXPECT_EQ(ProgramTimeMs() - start, 253u) << "drawing takes no time";
}

TEST_F(Headless, KeyReadOnAnEmptyBufferLetsTimePassUntilTheKeyComesDue) {
  Start("wait 700\nkey alt+q\n");
  EXPECT_FALSE(KeyPressed());
  // The check before took 1 ms, and this read passes the remaining 699. An extended key arrives as
  // a 0 followed by its scan code.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ProgramTimeMs(), 700u) << "the key came due at 700; reading it takes no time";
  EXPECT_TRUE(KeyPressed()) << "the scan code of an extended key waits to be read";
  EXPECT_EQ(ReadKey(), 16);
}

TEST_F(Headless, ScriptKeysWaitForRoomInTheBufferAndNoneIsLost) {
  const std::string typed = "abcdefghijklmnopqrstuvwxyz";
  Start("type " + typed + "\nwait 5000\nkey x\n");
  KeyPressed();
  // One check fills the buffer as far as it goes; the rest of the 26 letters stay with the script
  // until reads make room.
  EXPECT_EQ(KeystrokesWaiting(), KeyBufferCapacity);
  std::string read;
  while (read.size() < typed.size()) {
    ASSERT_TRUE(KeyPressed());
    read += static_cast<char>(ReadKey());
  }
  EXPECT_EQ(read, typed);
  EXPECT_LT(ProgramTimeMs(), 5000u) << "waiting for room takes no script time";
}

// A type line hands out its keystrokes as the buffer takes them, so a long line costs its own
// bytes and no more.
TEST(Script, ATypeLineIsOneCommandHoldingEveryByteAfterTheBlank) {
  const ScriptParse parse = ParseScript("type ab\tc # kept\r\nkey x\ntype\n");
  ASSERT_TRUE(parse.error.empty()) << parse.error;
  const std::vector<ScriptCommand>& commands = parse.script.commands;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Type);
  // In a type line the # is text and the tab is kept; only the line end, here CR LF, is dropped.
  EXPECT_EQ(commands[0].typed, "ab\tc # kept");
  EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Key);
  EXPECT_EQ(commands[1].line, 2);
  EXPECT_EQ(commands[2].kind, ScriptCommand::Kind::Type);
  EXPECT_EQ(commands[2].typed, "");
}

TEST(Script, ATextLineNamesItsFileAsAShotLineDoes) {
  const ScriptParse parse = ParseScript("text main # the main screen\nshot main\n");
  ASSERT_TRUE(parse.error.empty()) << parse.error;
  const std::vector<ScriptCommand>& commands = parse.script.commands;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Text);
  EXPECT_EQ(commands[0].name, "main");
  EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Shot);
  EXPECT_EQ(commands[1].name, "main");
  const ScriptParse refused = ParseScript("key esc\ntext a/b\n");
  EXPECT_EQ(refused.error,
            "line 2: expected a text name of printable characters without '/', not 'a/b'");
  // One bad line refuses the whole script, so even the valid key command before it is not
  // returned.
  EXPECT_TRUE(refused.script.commands.empty());
}

TEST_F(Headless, CommandsDueWithinADelayApplyAtTheirDueTimes) {
  Start("wait 30\nbuttons 1\nshot inside\nwait 100\nbuttons 0\nshot after\n");
  PutPixel(0, 0, 4);
  Delay(50);  // the buttons and the first shot come due at 30, inside this delay
  // Painted after the delay, so a shot taken only at its end, at 50 and not at 30, would still
  // show 4; the second shot, due at 130, must show this 2.
  PutPixel(0, 0, 2);
  EXPECT_EQ(ShotCorner("inside"), 4);
  EXPECT_EQ(QueryButtons(), 1);
  Delay(200);
  EXPECT_EQ(ShotCorner("after"), 2);
  EXPECT_EQ(QueryButtons(), 0);
}

TEST_F(Headless, AShotWaitsUntilNoKeystrokeIsLeft) {
  Start("key a\nkey b\nshot read\n");
  PutPixel(0, 0, 4);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ShotCorner("read"), -1) << "held while keys wait";
  ReadKey();
  // Each stage has its own colour, which tells when the shot was taken: this 9 must not appear,
  // since b is still waiting.
  PutPixel(0, 0, 9);
  KeyPressed();
  EXPECT_EQ(ShotCorner("read"), -1);
  ReadKey();
  PutPixel(0, 0, 2);
  KeyPressed();
  EXPECT_EQ(ShotCorner("read"), 2);
}

TEST_F(Headless, MousePositionsAreHeldAtTheScreensEdge) {
  Start("mouse -5 900\n");
  uint16_t func = MouseQuery;
  uint16_t buttons = 0;
  uint16_t x = 1;
  uint16_t y = 1;
  MouseCall(func, buttons, x, y);
  // The coordinates are unsigned, so -5 has to be raised to 0 before it is stored or it would read
  // as 65531.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
}

// The 60 seconds are program time, which the endless loop uses up at 1 ms a check.
TEST_F(Headless, AScriptUsedUpEndsTheProgramWith124After60Seconds) {
  EXPECT_EXIT(
      {
        Start("key a\n");
        ReadKey();
        while (true) KeyPressed();
      },
      testing::ExitedWithCode(124), "60 s");
}

// No key can come any more, so the read must end the program instead of waiting for ever.
TEST_F(Headless, AKeyReadAfterTheScriptEndsWith124) {
  EXPECT_EXIT(
      {
        Start("wait 10\n");
        ReadKey();
      },
      testing::ExitedWithCode(124), "60 s");
}

// A held-back command waits on the program, so its 60 s count from the last keystroke the
// program took: a type line longer than 60 s of reading goes on while keys are read, and
// ends the run only once they stop.
TEST_F(Headless, ALongTypeLineRunsOnWhileTheProgramReadsIt) {
  const std::string typed(50000, 'a');
  Start("type " + typed + "\nkey b\n");
  size_t read = 0;
  // 3 ms a key: 150 s of program time for the line.
  while (read < typed.size()) {
    Delay(2);
    ASSERT_TRUE(KeyPressed()) << "after " << read << " keys";
    ASSERT_EQ(ReadKey(), 'a');
    ++read;
  }
  // Two and a half times the 60 s limit, so the limit cannot have been counted from the start of
  // the line.
  EXPECT_GE(ProgramTimeMs(), 150000u);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'b');
}

// Reading 1000 keys takes 3 s, so the program is still running about 63 s after the start. The
// expected output needs that message before the one that ends the run.
TEST_F(Headless, ALongTypeLineEndsWith124SixtySecondsAfterTheLastKeyRead) {
  EXPECT_EXIT(
      {
        Start("type " + std::string(50000, 'a') + "\n");
        for (int n = 0; n < 1000; ++n) {
          Delay(2);
          KeyPressed();
          ReadKey();
        }
        const uint64_t lastReadMs = ProgramTimeMs();
        while (ProgramTimeMs() < lastReadMs + 59990) KeyPressed();
        std::fputs("still running\n", stderr);
        while (true) KeyPressed();
      },
      testing::ExitedWithCode(124), "still running\nquillmark: script line 1 waited 60 s");
}

void SayFirst() {
  std::fputs("first hook\n", stderr);
}
void SaySecond() {
  std::fputs("second hook\n", stderr);
}

// SayFirst is registered again after SaySecond but keeps its first place and runs once; had it
// moved to the latest, it would print before the second hook.
TEST(ProgramEnd, HooksRunLatestFirstOnceEachForEveryCodeBut124) {
  // Each pass registers its hooks in a child process, so none carry over to the next code.
  for (const int code : {0, 1, 2, 203}) {
    EXPECT_EXIT(
        {
          AtProgramEnd(SayFirst);
          AtProgramEnd(SaySecond);
          AtProgramEnd(SayFirst);
          EndProgram(code);
        },
        testing::ExitedWithCode(code), "^second hook\nfirst hook\n$")
        << code;
  }
  EXPECT_EXIT(
      {
        AtProgramEnd(SayFirst);
        EndProgram(124);
      },
      testing::ExitedWithCode(124), "^$");
}

}  // namespace
