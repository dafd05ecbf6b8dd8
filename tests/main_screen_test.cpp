// The program from start-up to Alt+Q: the main screen's pixels and the command loop's
// handling of clicks and keys, run headless through scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "case_name.h"
#include "scenario.h"

namespace {

// Runs the whole program on short scripts of keys, mouse moves, waits and shots, then checks the
// exit code, the error text, files in the scenario's directory or pixels by colour number.
// Scenario runs the script first, and LoadShot then fetches a picture by the name the script gave
// it. MainScreenRun wraps this for one shot of the idle main screen, and each test that uses it
// makes a fresh run. The click tests share one body that compares a shot taken during a button's
// pause with one taken after it.
struct MainScreenRun {
  Scenario scenario;
  RunResult result;
  Shot shot;
  MainScreenRun() {
    result = scenario.Run(std::string(SkipSplash) + "shot main\nkey alt+q\n");
    shot = scenario.LoadShot("main");
  }
};

TEST(StartUp, AltQEndsWithZeroAndLeavesReportFolder) {
  MainScreenRun run;
  EXPECT_EQ(run.result.exitCode, 0) << run.result.errorText;
  EXPECT_TRUE(std::filesystem::is_directory(run.scenario.Dir() + "/REPORT"));
}

TEST(StartUp, PlainFileNamedReportStopsTheFolder) {
  Scenario scenario;
  // The file's name is in lower case and the folder's in capitals, so on a case-sensitive host
  // this also shows that the program matches the name regardless of case and makes no folder
  // beside the file.
  scenario.WriteFile("report", "mine\n");
  const RunResult result = scenario.Run(std::string(SkipSplash) + "key alt+q\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(scenario.ReadFile("report"), "mine\n");
  EXPECT_FALSE(std::filesystem::exists(scenario.Dir() + "/REPORT"));
}

TEST(StartUp, ScriptThatLeavesTheProgramRunningEndsWith124) {
  Scenario scenario;
  // An empty script sends no alt+q, so the program is still waiting for input when the script has
  // run out.
  const RunResult result = scenario.Run("");
  EXPECT_EQ(result.exitCode, 124);
  EXPECT_NE(result.errorText.find("60 s"), std::string::npos) << result.errorText;
}

// The command loop takes a typed key in more than a millisecond of program time, so 50,000
// of them take longer than the 60 s a script waits on a program that has stopped reading.
TEST(StartUp, ALongTypeLineIsReadToItsEnd) {
  Scenario scenario;
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + "type " + std::string(50000, 'x') + "\nkey alt+q\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.errorText, "");
}

TEST(StartUp, HeapTooSmallForTheDesktopEndsWith203) {
  Scenario scenario;
  const RunResult result = scenario.Run("key alt+q\n", {"--heap", "4"});
  EXPECT_EQ(result.exitCode, 203);
}

TEST(MainScreen, DesktopBarsAndBorders) {
  MainScreenRun run;
  const Shot& shot = run.shot;
  ASSERT_FALSE(shot.Empty());
  // Count takes two corners, both inclusive, and a colour: columns 0 to 4 and rows 0 to 479 make 5
  // * 480 pixels.
  EXPECT_EQ(shot.Count(0, 0, 4, 479, 0), 5 * 480) << "columns 0 to 4 stay black";
  EXPECT_EQ(shot.Count(0, 0, 639, 0, 0), 640) << "row 0 stays black";
  for (const int y : {1, 15, 465, 479}) {
    // From 5 to 635 inclusive is 631 pixels. Column 636 belongs to the right border, which is
    // checked on its own below.
    EXPECT_EQ(shot.Count(5, y, 635, y, 7), 631) << "grey border line at y " << y;
  }
  EXPECT_EQ(shot.Count(5, 1, 5, 479, 7), 479) << "left border";
  EXPECT_EQ(shot.Count(636, 1, 636, 479, 7), 479) << "right border at x 636";
  EXPECT_EQ(shot.At(300, 8), 1) << "blue top bar";
  EXPECT_EQ(shot.At(600, 472), 1) << "blue bottom bar";
  // Texts are checked by a minimum number of pixels in their box, so the test does not depend on
  // the exact glyph shapes.
  EXPECT_GT(shot.Count(10, 5, 81, 12, 15), 20) << "the white title at (10, 5)";
  EXPECT_GT(shot.Count(216, 469, 423, 476, 15), 40) << "the centred credit line";
}

TEST(MainScreen, MenuPanelWithFiveRaisedButtons) {
  MainScreenRun run;
  const Shot& shot = run.shot;
  ASSERT_FALSE(shot.Empty());
  EXPECT_EQ(shot.At(400, 20), 8) << "dark grey menu panel";
  EXPECT_EQ(shot.At(635, 58), 8);
  struct Button {
    int x1, x2;
  };
  // Each pair holds the columns of a button's left and right edges, both part of the button.
  for (const Button b : {Button{8, 60}, {62, 114}, {116, 184}, {186, 246}, {248, 300}}) {
    EXPECT_EQ(shot.At(b.x1, 27), 15) << "white left edge of the button at " << b.x1;
    // Three pixels in from the left edge keeps the probe clear of the corner, where the white and
    // black edges meet.
    EXPECT_EQ(shot.At(b.x1 + 3, 18), 15) << "white top edge at " << b.x1;
    EXPECT_EQ(shot.At(b.x2, 27), 0) << "black right edge at " << b.x2;
    EXPECT_EQ(shot.At(b.x1 + 3, 36), 0) << "black bottom edge at " << b.x1;
    // Neighbouring buttons are one column apart: the first ends at 60 and the second starts at 62,
    // so column 61 must show the panel.
    EXPECT_EQ(shot.At(b.x2 + 1, 27), 8) << "panel right of the button at " << b.x2;
    // The hot letter is the first: an underline from x + 10 to x + 17 at y 31.
    EXPECT_EQ(shot.Count(b.x1 + 10, 31, b.x1 + 17, 31, 0), 8) << "underline at " << b.x1;
    EXPECT_EQ(shot.At(b.x1 + 18, 31), 7) << "underline ends at " << b.x1 + 17;
  }
}

TEST(MainScreen, PathFieldWorkAreaAndStatusLine) {
  MainScreenRun run;
  const Shot& shot = run.shot;
  ASSERT_FALSE(shot.Empty());
  // The field (58, 39)-(628, 54) with its sunken frame one pixel inside.
  EXPECT_EQ(shot.At(400, 39), 7);
  // Sunken is the reverse of a raised button: black at the top and left, white at the bottom and
  // right. The field's own grey still shows outside this frame, at y 39 and y 54.
  EXPECT_EQ(shot.At(400, 40), 0);
  EXPECT_EQ(shot.At(400, 53), 15);
  EXPECT_EQ(shot.At(400, 54), 7);
  EXPECT_EQ(shot.At(59, 47), 0);
  EXPECT_EQ(shot.At(627, 47), 15);
  EXPECT_EQ(shot.At(628, 47), 7);
  // Column 629 already shows the panel, which fixes the field's right end at 628.
  EXPECT_EQ(shot.At(629, 47), 8);
  EXPECT_GT(shot.Count(65, 43, 200, 50, 0), 30) << "the current directory in black";
  EXPECT_GT(shot.Count(18, 43, 49, 50, 15), 10) << "the white Path caption";
  // The sunken work area (6, 59)-(635, 443).
  EXPECT_EQ(shot.At(300, 59), 0);
  EXPECT_EQ(shot.At(6, 300), 0);
  EXPECT_EQ(shot.At(300, 443), 15);
  EXPECT_EQ(shot.At(635, 300), 15);
  // The medium-shade band in light grey fills the work area about half.
  const int grey = shot.Count(100, 100, 199, 199, 7);
  EXPECT_GT(grey, 3000);
  EXPECT_LT(grey, 7000);
  // The status panel with shadowed texts: black at (52, 453), white at (50, 451).
  EXPECT_EQ(shot.At(620, 446), 8);
  EXPECT_GT(shot.Count(50, 451, 140, 458, 15), 30);
  EXPECT_GT(shot.Count(52, 453, 142, 460, 0), 10);
}

// A click released over a menu button shows the button pressed during its 300 ms pause.
struct ClickCase {
  const char* name;
  const char* input;
  int pressedX;  // the left edge of the button drawn pressed, or -1 for none
};

class MenuClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(MenuClicks, PressTheButtonUnderTheRelease) {
  const ClickCase& c = GetParam();
  // The first shot comes 100 ms after the input, inside the 300 ms pause. A wait longer than the
  // pause would find the button raised again.
  Scenario scenario;
  // The escapes close whatever dialog the command opened, and do nothing on the main screen.
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + c.input +
                   "wait 100\nshot during\nwait 500\nkey esc\nwait 500\nkey esc\nwait 500\n"
                   "key esc\nwait 500\nshot after\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot during = scenario.LoadShot("during");
  const Shot after = scenario.LoadShot("after");
  ASSERT_FALSE(during.Empty());
  for (const int x : {8, 62, 116, 186, 248}) {
    // A pressed button's left edge turns from white to black. All five are probed, so a wrong
    // button going down fails as well, and a pressedX of -1 matches none and expects five white
    // edges.
    const int expected = x == c.pressedX ? 0 : 15;
    EXPECT_EQ(during.At(x, 27), expected) << c.name << ": left edge of the button at " << x;
    EXPECT_EQ(after.At(x, 27), 15) << c.name << ": raised again at " << x;
  }
}

// The clickable area can be narrower than the drawing: File is drawn from 8 to 60, but 58 hits and
// 59 misses. In height, 18 and 36 hit and 37 misses. The place of the release decides, not that of
// the press. Buttons is a bit mask, so going from 1 to 3 adds the right button; that already
// counts as the release, and the later move to y 200 changes nothing. With no wait between the
// release and alt+l, both are pending together and the key's button, List, goes down. F1 expects
// no pressed button 100 ms later.
INSTANTIATE_TEST_SUITE_P(
    CommandLoop, MenuClicks,
    testing::Values(
        ClickCase{"FileAt8", "mouse 8 18\nbuttons 1\nwait 20\nbuttons 0\n", 8},
        ClickCase{"FileAt58", "mouse 58 36\nbuttons 1\nwait 20\nbuttons 0\n", 8},
        ClickCase{"FileAt59", "mouse 59 25\nbuttons 1\nwait 20\nbuttons 0\n", -1},
        ClickCase{"FileAt60", "mouse 60 25\nbuttons 1\nwait 20\nbuttons 0\n", -1},
        ClickCase{"BelowTheBar", "mouse 30 37\nbuttons 1\nwait 20\nbuttons 0\n", -1},
        ClickCase{"ListAt114", "mouse 114 25\nbuttons 1\nwait 20\nbuttons 0\n", 62},
        ClickCase{"ReportAt116", "mouse 116 25\nbuttons 1\nwait 20\nbuttons 0\n", 116},
        ClickCase{"AboutAt246", "mouse 246 25\nbuttons 1\nwait 20\nbuttons 0\n", 186},
        ClickCase{"PressOnFileReleaseOutside",
                  "mouse 30 25\nbuttons 1\nwait 20\nmouse 30 200\nwait 20\nbuttons 0\n", -1},
        ClickCase{"PressOutsideReleaseOnList",
                  "mouse 90 200\nbuttons 1\nwait 20\nmouse 90 25\nwait 20\nbuttons 0\n", 62},
        ClickCase{"BothButtonsAtOnceDoNothing", "mouse 30 25\nbuttons 3\nwait 20\nbuttons 0\n", -1},
        ClickCase{"RightButtonWhileLeftHeldEndsTheWait",
                  "mouse 30 25\nbuttons 1\nwait 20\nbuttons 3\nwait 20\nmouse 30 200\nbuttons 0\n",
                  8},
        ClickCase{"KeyBeatsClickInOnePoll",
                  "mouse 30 25\nbuttons 1\nwait 20\nbuttons 0\nkey alt+l\n", 62},
        ClickCase{"AltRPressesReport", "key alt+r\n", 116},
        ClickCase{"AltAPressesAbout", "key alt+a\n", 186},
        ClickCase{"F1RaisesAboutAgainAtOnce", "key f1\n", -1},
        ClickCase{"EscapeDoesNothing", "key esc\n", -1},
        ClickCase{"UnknownExtendedKeyDoesNothing", "key f5\nscan 200\n", -1}),
    CaseName<ClickCase>);

TEST(CommandLoop, UnknownKeysLeaveTheMainScreenAsItWas) {
  Scenario scenario;
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                        "shot before\nkey f5\nkey x\nchar 200\nkey esc\nwait 100\n"
                                        "shot after\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot before = scenario.LoadShot("before");
  // Without this check two shots that failed to load could compare equal and let the test pass.
  ASSERT_FALSE(before.Empty());
  EXPECT_EQ(before.pixels, scenario.LoadShot("after").pixels);
}

}  // namespace
