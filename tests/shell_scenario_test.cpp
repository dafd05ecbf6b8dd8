// The splash and About panels, the change-path dialog and the popup menu, driven headless.
//
// Timing used below, in program time: each key check and each pointer query takes 1 ms.
// A splash step is a key check, its line, a 50 ms delay and a pointer query: 52 ms, the
// first line drawn at 2 ms. An About step is a key check, 50 ms, a key check, 100 ms: 152 ms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/maker_texts.h"
#include "case_name.h"
#include "machine/graphics.h"
#include "scenario.h"
#include "screen_text.h"

namespace {

int BarColumns(const Shot& shot) {
  int columns = 0;
  for (int x = 230; x <= 430; ++x) columns += shot.At(x, 296) == 1 ? 1 : 0;
  return columns;
}

bool SplashShown(const Shot& shot) {
  return MissingTextPixels(shot, 220, 250, "Platform : Ms Dos", 0) == 0;
}

std::string ShotScript(const std::vector<std::pair<int, std::string>>& shotsAt,
                       const std::string& tail = "") {
  std::string script;
  int now = 0;
  for (const auto& [atMs, name] : shotsAt) {
    script += "wait " + std::to_string(atMs - now) + "\nshot " + name + "\n";
    now = atMs;
  }
  return script + tail;
}

TEST(Splash, BarGrowsOnePixelEvery52msAndEndsFull) {
  Scenario scenario;
  const RunResult result = scenario.Run(
      ShotScript({{0, "zero"}, {2560, "fifty"}, {10360, "last"}, {10420, "full"}, {10600, "main"}},
                 "key alt+q\n"));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot zero = scenario.LoadShot("zero");
  ASSERT_FALSE(zero.Empty());
  EXPECT_TRUE(SplashShown(zero));
  EXPECT_EQ(BarColumns(zero), 0);
  EXPECT_EQ(BarColumns(scenario.LoadShot("fifty")), 50);
  const Shot last = scenario.LoadShot("last");
  EXPECT_EQ(BarColumns(last), 200) << "lines from x 230 to 429";
  EXPECT_EQ(last.At(430, 296), 7);
  EXPECT_EQ(BarColumns(scenario.LoadShot("full")), 201) << "the bar's box filled at the end";
  const Shot main = scenario.LoadShot("main");
  EXPECT_FALSE(SplashShown(main));
  // The light blue title lies over its black copy, which shows as a shadow up and left.
  EXPECT_EQ(MissingTextPixels(zero, 202, 152, "   qUiLLmArK", 9, 4), 0) << "gothic title";
  EXPECT_GT(zero.Count(250, 150, 440, 175, 0), 50) << "its black shadow";
  EXPECT_EQ(MissingTextPixels(zero, 220, 230, "Release date : 12/02/1998", 0), 0);
}

// Each script reaches 1100 ms and then takes its shots at 1100 and 1200 ms.
struct SplashCut {
  const char* name;
  const char* input;
  int barAt1100;  // columns at 1100 ms
  bool splashAt1200;
};

class SplashCuts : public testing::TestWithParam<SplashCut> {};

TEST_P(SplashCuts, KeyOrLeftClickEndsTheBarAtTheNextStep) {
  const SplashCut& c = GetParam();
  Scenario scenario;
  const RunResult result = scenario.Run(std::string("mouse 300 200\n") + c.input +
                                        "shot at1100\nwait 100\nshot at1200\n"
                                        "wait 11000\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(BarColumns(scenario.LoadShot("at1100")), c.barAt1100) << c.name;
  EXPECT_EQ(SplashShown(scenario.LoadShot("at1200")), c.splashAt1200) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Splash, SplashCuts,
    testing::Values(
        SplashCut{"NoInput", "wait 1100\n", 22, true},
        SplashCut{"KeyStopsAfterTheNextStep", "wait 1000\nkey x\nwait 100\n", 201, false},
        SplashCut{"CharacterOneDoesNotCount", "wait 1000\nchar 1\nwait 100\n", 22, true},
        SplashCut{"LeftClick", "wait 1000\nbuttons 1\nwait 80\nbuttons 0\nwait 20\n", 201, false},
        SplashCut{"ClickWithinOneDelayIsNotSeen",
                  "wait 1000\nbuttons 1\nwait 10\nbuttons 0\nwait 90\n", 22, true},
        SplashCut{"RightClickDoesNotCount", "wait 1000\nbuttons 2\nwait 80\nbuttons 0\nwait 20\n",
                  22, true}),
    CaseName<SplashCut>);

}  // namespace

namespace {

// The pixels that differ between two shots outside a rectangle.
int DifferencesOutside(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
  int differences = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      if (!inside && a.At(x, y) != b.At(x, y)) ++differences;
    }
  }
  return differences;
}

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:";
  for (const char c : hostPath) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return dos;
}

struct PlacedText {
  int x;
  int y;
  std::string_view text;
};

// The pixels in which a shot differs from the main screen away from the glyph pixels of the
// texts, drawn in the 8x8 font.
int DifferencesAwayFromTexts(const Shot& shot, const Shot& main,
                             const std::vector<PlacedText>& texts) {
  ResetGraphicsState();
  SetColor(15);
  for (const PlacedText& placed : texts) OutTextXY(placed.x, placed.y, placed.text);
  const uint8_t* glyphs = FramebufferPixels();
  int differences = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) {
    if (glyphs[i] == 0 && shot.pixels[i] != main.pixels[i]) ++differences;
  }
  ResetGraphicsState();
  return differences;
}

// The About panel's caption and value lines for the reference y top, each centred at 8 pixels
// a character.
std::vector<PlacedText> AboutLines(int top) {
  const auto centred = [](std::string_view text, int y) {
    return PlacedText{320 - 4 * static_cast<int>(text.size()), y, text};
  };
  return {centred("Email", top + 80), centred(MakerEmail, top + 92), centred("Homepage", top + 120),
          centred(MakerWebAddress, top + 132)};
}

std::string ReadLog(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// With the main screen up at 200 ms: Alt+A is read at once, the button pauses 300 ms and
// About starts at about 502 ms; step k draws at start + 152 k.
TEST(About, LinesRiseTenPixelsAStepAndTheWipeGivesTheScreenBack) {
  Scenario scenario;
  std::string script = std::string(SkipSplash) + "shot main\nkey alt+a\nwait 530\n";
  for (int k = 1; k <= 13; ++k) script += "shot step" + std::to_string(k) + "\nwait 152\n";
  script += "wait 500\nshot waiting\nkey x\nwait 100\nshot after\nkey alt+q\n";
  const RunResult result = scenario.Run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot main = scenario.LoadShot("main");
  ASSERT_FALSE(main.Empty());
  for (int k = 1; k <= 13; ++k) {
    const Shot shot = scenario.LoadShot("step" + std::to_string(k));
    ASSERT_FALSE(shot.Empty());
    const int top = 290 - 10 * k;
    EXPECT_EQ(MissingTextPixels(shot, 300, top + 80, "Email", 14), 0) << "step " << k;
    EXPECT_EQ(MissingTextPixels(shot, 288, top + 120, "Homepage", 14), 0) << "step " << k;
    EXPECT_EQ(shot.Count(163, top + 70, 474, top + 79, 14), 0) << "wiped above, step " << k;
    const std::vector<PlacedText> lines = AboutLines(top);
    for (const int value : {1, 3}) {
      EXPECT_EQ(MissingTextPixels(shot, lines[value].x, lines[value].y, lines[value].text, 10), 0)
          << "light green value line, step " << k;
    }
    // The wipes stamp the strip saved at y 420 at other heights; away from this step's lines
    // the screen is still the main screen, pixel for pixel.
    EXPECT_EQ(DifferencesAwayFromTexts(shot, main, lines), 0) << "step " << k;
  }
  const Shot waiting = scenario.LoadShot("waiting");
  EXPECT_EQ(MissingTextPixels(waiting, 300, 240, "Email", 14), 0) << "stops at 160, not 150";
  EXPECT_EQ(scenario.LoadShot("after").pixels, main.pixels);
}

TEST(About, KeyDuringTheMovementStopsItAndEndsThePanel) {
  Scenario scenario;
  const RunResult result =
      scenario.Run(std::string(SkipSplash) +
                   "shot main\nkey f1\nwait 700\nkey x\nwait 300\nshot after\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot main = scenario.LoadShot("main");
  ASSERT_FALSE(main.Empty());
  EXPECT_EQ(scenario.LoadShot("after").pixels, main.pixels);
}

TEST(About, ClickDuringTheMovementIsIgnoredThenOneClickEndsTheWait) {
  Scenario scenario;
  const RunResult result = scenario.Run(
      std::string(SkipSplash) +
      "shot main\nmouse 400 300\nkey alt+a\nwait 700\nbuttons 1\nwait 20\nbuttons 0\n"
      "wait 2500\nshot waiting\nbuttons 2\nwait 20\nbuttons 0\nwait 100\nshot after\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("waiting"), 300, 240, "Email", 14), 0);
  const Shot main = scenario.LoadShot("main");
  ASSERT_FALSE(main.Empty());
  EXPECT_EQ(scenario.LoadShot("after").pixels, main.pixels);
}

struct PathCase {
  const char* name;
  const char* typed;  // the keys after F2
  bool valid;
  const char* shownSuffix;  // appended to the start-up folder's DOS path, or a whole path
  bool whole;
};

class ChangePaths : public testing::TestWithParam<PathCase> {};

TEST_P(ChangePaths, PathFieldOrInvalidPath) {
  const PathCase& c = GetParam();
  Scenario scenario;
  std::filesystem::create_directories(scenario.Dir() + "/sub");
  std::filesystem::create_directories(scenario.Dir() + "/ddrive/inner");
  const std::string log = scenario.Dir() + "/.log";
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + "shot main\nkey f2\n" + c.typed +
                       "wait 600\nshot dialog\nkey esc\nwait 100\nshot after\nkey alt+q\n",
                   {"--log", log, "--drive", "D=" + scenario.Dir() + "/ddrive"});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot main = scenario.LoadShot("main");
  const Shot dialog = scenario.LoadShot("dialog");
  const Shot after = scenario.LoadShot("after");
  ASSERT_FALSE(after.Empty());
  const std::string shown = c.whole ? c.shownSuffix : DosPathOf(scenario.Dir()) + c.shownSuffix;
  if (c.valid) {
    // The field is redrawn 575 wide, to x 633; nothing else changes.
    EXPECT_EQ(DifferencesOutside(main, after, 58, 39, 633, 54), 0) << c.name;
    EXPECT_EQ(after.At(632, 47), 15) << c.name;
    EXPECT_EQ(after.At(633, 47), 7) << c.name;
    EXPECT_EQ(main.At(633, 47), 8) << c.name;
    EXPECT_EQ(MissingTextPixels(after, 65, 43, shown, 0), 0) << c.name << ": " << shown;
    EXPECT_EQ(ReadLog(log).find("tone"), std::string::npos);
  } else {
    EXPECT_EQ(MissingTextPixels(dialog, 260, 195, "Invalid path !!", 12), 0) << c.name;
    EXPECT_EQ(after.pixels, main.pixels) << c.name << ": the dismissing Escape does nothing";
    const std::string events = ReadLog(log);
    const size_t tone = events.find(" tone 500\n");
    ASSERT_NE(tone, std::string::npos) << events;
    const long toneMs = std::stol(events.substr(events.rfind('\n', tone) + 1));
    const long quietMs = std::stol(events.substr(tone + 10));
    EXPECT_EQ(quietMs - toneMs, 300) << events;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ChangePath, ChangePaths,
    testing::Values(
        PathCase{"EnterAtOnceKeepsTheDirectory", "key enter\n", true, "", false},
        PathCase{"EscapeAtOnceKeepsTheDirectory", "key esc\n", true, "", false},
        PathCase{"Subfolder", "type sub\nkey enter\n", true, "\\SUB", false},
        PathCase{"EscapeTakesWhatWasTyped", "type SUB\nkey esc\n", true, "\\SUB", false},
        PathCase{"Parent", "type ..\nkey enter\n", true, "C:\\TMP", true},
        PathCase{"DriveLetterAlone", "type d:\nkey enter\n", true, "D:\\", true},
        PathCase{"DriveAndFolder", "type D:INNER\nkey enter\n", true, "D:\\INNER", true},
        PathCase{"MissingFolder", "type nosuch\nkey enter\n", false, "", false},
        PathCase{"UnmappedDrive", "type q:\nkey enter\n", false, "", false},
        PathCase{"Nonsense", "type |<>*?\"::..\\\\//..x.y.z\nkey enter\n", false, "", false},
        PathCase{"TwentyFiveCharactersEndTheEntry", "type x:|<>*?.\"..\\\\..//~!@$%^&(\n", false,
                 "", false}),
    CaseName<PathCase>);

TEST(ChangePath, KeyThatDismissesInvalidPathRunsItsCommand) {
  Scenario scenario;
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                        "key f2\ntype nosuch\nkey enter\nwait 1000\nkey alt+q\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
}

TEST(ChangePath, DriveLetterBeforeAMissingFolderStillSelectsTheDrive) {
  Scenario scenario;
  std::filesystem::create_directories(scenario.Dir() + "/ddrive");
  const RunResult result = scenario.Run(
      std::string(SkipSplash) +
          "key f2\ntype d:nosuch\nkey enter\nwait 1000\nkey esc\nkey f2\nkey enter\nwait 600\n"
          "shot after\nkey alt+q\n",
      {"--drive", "D=" + scenario.Dir() + "/ddrive"});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("after"), 65, 43, "D:\\", 0), 0);
}

TEST(ChangePath, MouseClickDoesNotDismissInvalidPath) {
  Scenario scenario;
  const RunResult result =
      scenario.Run(std::string(SkipSplash) +
                   "key f2\ntype nosuch\nkey enter\nwait 1000\nmouse 300 195\nbuttons 1\nwait 50\n"
                   "buttons 0\nwait 200\nshot still\nkey esc\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("still"), 260, 195, "Invalid path !!", 12), 0);
}

// The menu opens at the right press seen at 200 ms; the pointer moves at 350 ms and the
// button goes up at 400 ms, seen by the tracking query at about 402 ms.
struct PopupCase {
  const char* name;
  int openX, openY;
  int releaseX, releaseY;
  int releaseButtons;
  int choice;  // 0 none, 1 About, 2 All files, 3 Change path
};

class PopupChoices : public testing::TestWithParam<PopupCase> {};

TEST_P(PopupChoices, ReleaseOverABandChoosesItsItem) {
  const PopupCase& c = GetParam();
  Scenario scenario;
  const std::string script = std::string(SkipSplash) + "shot main\nmouse " +
                             std::to_string(c.openX) + " " + std::to_string(c.openY) +
                             "\nbuttons 2\nwait 140\nshot open\nwait 10\nmouse " +
                             std::to_string(c.releaseX) + " " + std::to_string(c.releaseY) +
                             "\nwait 50\nbuttons " + std::to_string(c.releaseButtons) +
                             "\nwait 20\nbuttons 0\nwait 380\nshot chosen\n"
                             "key esc\nwait 3000\nshot after\nkey esc\nwait 100\nkey alt+q\n";
  const RunResult result = scenario.Run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot main = scenario.LoadShot("main");
  const Shot open = scenario.LoadShot("open");
  const Shot chosen = scenario.LoadShot("chosen");
  ASSERT_FALSE(chosen.Empty());
  const int x0 = c.openX + 80 > 640 ? 555 : c.openX;
  const int y0 = c.openY + 90 > 480 ? 385 : c.openY;
  EXPECT_EQ(open.At(x0, y0 + 40), 15) << c.name << ": the raised panel's left edge";
  EXPECT_EQ(open.At(x0 + 40, y0 + 50), 7) << c.name;
  EXPECT_EQ(MissingTextPixels(open, x0 + 9, y0 + 5, "Popup Menu", 0, 2), 0) << c.name;
  EXPECT_EQ(MissingTextPixels(open, x0 + 8, y0 + 45, "All files", 0, 2), 0) << c.name;
  const bool aboutShown = chosen.Count(163, 200, 474, 420, 14) > 0;
  const bool changePathShown = chosen.At(430, 160) == 1 && chosen.At(200, 200) == 1;
  const bool listingShown = chosen.At(100, 75) == 1 && chosen.At(600, 260) == 1;
  EXPECT_EQ(aboutShown, c.choice == 1) << c.name;
  EXPECT_EQ(listingShown, c.choice == 2) << c.name;
  EXPECT_EQ(changePathShown, c.choice == 3) << c.name;
  if (c.choice == 0) {
    EXPECT_EQ(chosen.pixels, main.pixels) << c.name;
  }
  if (c.choice == 1 || c.choice == 2) {
    EXPECT_EQ(scenario.LoadShot("after").pixels, main.pixels) << c.name;
  }
  if (c.choice == 3) {
    // Escape changes to the empty path: the same directory, in the field redrawn 575 wide.
    EXPECT_EQ(DifferencesOutside(main, scenario.LoadShot("after"), 58, 39, 633, 54), 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PopupMenu, PopupChoices,
    testing::Values(PopupCase{"QuickClickAtTheCornerIsNothing", 100, 100, 100, 100, 0, 0},
                    PopupCase{"About", 100, 100, 110, 130, 0, 1},
                    PopupCase{"AboutBandBottom", 100, 100, 168, 142, 0, 1},
                    PopupCase{"AllFiles", 100, 100, 120, 150, 0, 2},
                    PopupCase{"ChangePath", 100, 100, 106, 172, 0, 3},
                    PopupCase{"FrameTopRowsAreNoBand", 100, 100, 120, 144, 0, 0},
                    PopupCase{"RightHandSixColumns", 100, 100, 169, 135, 0, 0},
                    PopupCase{"LeftOfTheColumn", 100, 100, 105, 135, 0, 0},
                    PopupCase{"BelowTheLastBand", 100, 100, 120, 173, 0, 0},
                    PopupCase{"BothButtonsCloseWithTheItem", 100, 100, 120, 150, 3, 2},
                    PopupCase{"OpenedAt560StaysThere", 560, 390, 570, 425, 0, 1},
                    PopupCase{"OpenedAt561MovesTo555", 561, 391, 565, 420, 0, 1},
                    PopupCase{"OpenedAtTheBottomMovesTo385", 300, 470, 310, 445, 0, 3}),
    CaseName<PopupCase>);

// The pixels of the colour on the four edges of the item frame (106, top)-(174, top + 14) of
// a menu opened at (100, 100).
int FrameEdgePixels(const Shot& shot, int top, int colour) {
  return shot.Count(106, top, 174, top, colour) + shot.Count(106, top + 14, 174, top + 14, colour) +
         shot.Count(106, top + 1, 106, top + 13, colour) +
         shot.Count(174, top + 1, 174, top + 13, colour);
}

// The menu opens at 200 ms; the tracking query at about 302 ms finds the pointer on "All
// files", the one at about 404 ms between two bands, the one at about 506 ms the release.
TEST(PopupMenu, TheItemUnderThePointerIsFramedSunkenAndTheOthersErased) {
  Scenario scenario;
  const RunResult result = scenario.Run(
      std::string(SkipSplash) +
      "mouse 100 100\nbuttons 2\nwait 50\nmouse 120 150\nwait 100\nshot over\n"
      "mouse 120 144\nwait 100\nshot between\nwait 50\nbuttons 0\nwait 200\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot over = scenario.LoadShot("over");
  const Shot between = scenario.LoadShot("between");
  ASSERT_FALSE(over.Empty());
  ASSERT_FALSE(between.Empty());
  // The title's separator: black at y0 + 18 over white at y0 + 19, from x0 + 8 to x0 + 70.
  EXPECT_EQ(over.Count(108, 118, 170, 118, 0), 63);
  EXPECT_EQ(over.Count(108, 119, 170, 119, 15), 63);
  // "All files" sunken: black top and left, white bottom and right drawn last.
  EXPECT_EQ(over.Count(106, 143, 173, 143, 0), 68);
  EXPECT_EQ(over.Count(106, 143, 106, 156, 0), 14);
  EXPECT_EQ(over.Count(106, 157, 174, 157, 15), 69);
  EXPECT_EQ(over.Count(174, 143, 174, 157, 15), 15);
  const int ringPixels = 2 * 69 + 2 * 13;
  for (const int top : {128, 158}) {
    EXPECT_EQ(FrameEdgePixels(over, top, 7), ringPixels) << "the frame at " << top;
  }
  for (const int top : {128, 143, 158}) {
    EXPECT_EQ(FrameEdgePixels(between, top, 7), ringPixels) << "between bands, frame at " << top;
  }
}

}  // namespace
