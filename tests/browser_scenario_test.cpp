// The file browser driven headless: the mask dialog, the listing of fixture folders, the
// scroll bar's thumb, the grid selection, the listing file and the screen put back.
//
// Fixture folders hold files f0000.txt, f0001.txt and so on, whose DOS names F0000.TXT...
// come back from the search in that order. Pane line m shows its row at (38, 92 + 12m).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "machine/ascii.h"
#include "machine/graphics.h"
#include "scenario.h"
#include "screen_text.h"
#include "small_disk.h"

namespace {

constexpr int PaneLines = 12;
constexpr int ThumbTop = 100;
constexpr int ThumbBottom = 209;

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04d.TXT", i);
  return name;
}

void MakeFiles(const Scenario& scenario, const std::string& folder, int count) {
  std::filesystem::create_directories(scenario.Dir() + "/" + folder);
  // Written last to first: the listing's order is the search's, not the folder's.
  for (int i = count - 1; i >= 0; --i) {
    std::string name = Name(i);
    std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
    scenario.WriteFile(folder + "/" + name, "text " + std::to_string(i) + "\r\n");
  }
}

std::string Repeat(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// The mask dialog, the mask typed and Enter.
std::string ListMask(const std::string& mask) {
  return "key alt+l\ntype " + mask + "\nkey enter\n";
}

const std::string CloseAndQuit = "key esc\nkey alt+q\n";

// Row r of a listing of fileCount names: its names, each in a cell of 14 characters.
std::string RowText(int row, int fileCount) {
  std::string text;
  for (int i = 5 * row; i < std::min(5 * row + 5, fileCount); ++i) {
    std::string name = Name(i);
    text += name + std::string(14 - name.size(), ' ');
  }
  return text;
}

// The 8 pixel rows from y, x1 to x2, must hold the text drawn at (x, y) in ink on paper and
// nothing else.
testing::AssertionResult ShowsText(const Shot& shot, int x, int y, std::string_view text, int ink,
                                   int paper, int x1, int x2) {
  if (shot.Empty()) return testing::AssertionFailure() << "no shot";
  const int wrong = WrongPixels(shot, x1, y, x2, y + 7, static_cast<uint8_t>(paper),
                                {{x, y, std::string(text), static_cast<uint8_t>(ink)}});
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\"" << text << "\" at (" << x << ", " << y << "): " << wrong << " pixels wrong";
}

testing::AssertionResult PaneLineShows(const Shot& shot, int line, std::string_view text) {
  return ShowsText(shot, 38, 92 + 12 * line, text, 0, 7, 36, 581);
}

// The pane shows rows firstRow to firstRow + 11 of a listing of fileCount names, where the
// rows past lastRow are not drawn.
void ExpectPane(const Shot& shot, int firstRow, int lastRow, int fileCount,
                const std::string& what) {
  for (int line = 0; line < PaneLines; ++line) {
    const int row = firstRow + line;
    EXPECT_TRUE(PaneLineShows(shot, line, row <= lastRow ? RowText(row, fileCount) : ""))
        << what << ": pane line " << line;
  }
}

testing::AssertionResult ShowsCount(const Shot& shot, const std::string& countText) {
  const int x = 590 - 8 * static_cast<int>(countText.size());
  return ShowsText(shot, x, 250, countText, 15, 1, 130, 612);
}

// The raised thumb's frame at y: white top and left edges, black bottom and right edges.
bool ThumbAt(const Shot& shot, int y) {
  for (int x = 589; x <= 599; ++x) {
    if (shot.At(x, y) != 15 || shot.At(x, y + 12) != 0) return false;
  }
  for (int dy = 0; dy <= 12; ++dy) {
    if (shot.At(600, y + dy) != 0) return false;
    if (dy < 12 && shot.At(589, y + dy) != 15) return false;
  }
  return true;
}

// Every y between the up and the down button where a thumb stands, and 227 over the down
// button; the down button itself at 222 looks like one and is left out.
std::vector<int> ThumbYs(const Shot& shot) {
  std::vector<int> ys;
  for (int y = 88; y <= 227; ++y) {
    if (y != 222 && ThumbAt(shot, y)) ys.push_back(y);
  }
  return ys;
}

bool HasScrollBar(const Shot& shot) {
  return shot.At(600, 150) == 0 && shot.At(586, 150) == 15;
}

// --- The listing of each fixture size ---

struct FolderCase {
  const char* name;
  int files;
  int lastRow;
};

class ListingOfFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(ListingOfFolder, ShowsItsRowsAndCount) {
  const FolderCase& c = GetParam();
  Scenario scenario;
  const std::string folder = "F" + std::to_string(c.files);
  MakeFiles(scenario, folder, c.files);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask(folder) + "shot list\n" + CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot shot = scenario.LoadShot("list");
  ASSERT_FALSE(shot.Empty());
  const int listed = std::min(c.files, 1000);
  EXPECT_TRUE(ShowsCount(shot, folder + "\\*.*   " + std::to_string(listed) + " files found"));
  ExpectPane(shot, 0, c.lastRow, listed, c.name);
  const bool longListing = c.lastRow >= PaneLines;
  EXPECT_EQ(HasScrollBar(shot), longListing) << c.name;
  if (longListing) {
    EXPECT_EQ(ThumbYs(shot), std::vector<int>{ThumbTop}) << c.name;
  }
  EXPECT_EQ(MissingTextPixels(shot, 55, 250, "SpaceBar", 0), 0) << "the Space hint button";
}

INSTANTIATE_TEST_SUITE_P(Browser, ListingOfFolder,
                         testing::Values(FolderCase{"Empty", 0, 0},
                                         FolderCase{"FiveFillRowZero", 5, 1},
                                         FolderCase{"SevenSpillIntoRowOne", 7, 1},
                                         FolderCase{"FiftyFiveIsShort", 55, 11},
                                         FolderCase{"SixtyIsLongWithAnEmptyRow12", 60, 12},
                                         FolderCase{"OneHundredThirtyNine", 139, 27},
                                         FolderCase{"TwelveHundredStopAtOneThousand", 1200, 199}),
                         CaseName<FolderCase>);

TEST(MaskDialog, AsksForTheFileTypeInAField) {
  Scenario scenario;
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                        "key alt+l\nwait 400\nshot empty\ntype F7\nshot typed\n"
                                        "key enter\n" +
                                        CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot empty = scenario.LoadShot("empty");
  ASSERT_FALSE(empty.Empty());
  EXPECT_EQ(empty.At(210, 175), 1) << "the blue panel";
  EXPECT_EQ(empty.At(445, 245), 0) << "its shadow";
  EXPECT_EQ(MissingTextPixels(empty, 284, 180, "File type", 15), 0);
  EXPECT_EQ(MissingTextPixels(empty, 232, 225, "Eg \"*.*\" for all files", 7), 0);
  EXPECT_TRUE(ShowsText(empty, 230, 205, "", 0, 7, 240, 420)) << "empty past the cursor";
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("typed"), 230, 205, "F7", 0), 0);
}

// --- The listing file ---

struct FileCase {
  const char* name;
  const char* input;
  int files;            // in the folder F<files>, or in the start-up folder with F3
  const char* dirLine;  // the first line
  bool leftOver;        // an old SCREEN.SWP waits in the start-up folder
};

class ListingFile : public testing::TestWithParam<FileCase> {};

// The script ends with the listing open, so the program is ended after 60 s (exit 124) and
// leaves the file as the open listing had it.
TEST_P(ListingFile, HoldsTheDirectoryLineAndTheNamesWhileOpen) {
  const FileCase& c = GetParam();
  Scenario scenario;
  const bool allFiles = std::string(c.input) == "key f3\n";
  MakeFiles(scenario, allFiles ? "." : "F" + std::to_string(c.files), c.files);
  // Neither a folder nor a hidden file is listed.
  scenario.WriteFile("F7/SUB/inner.txt", "x");
  scenario.WriteFile("F7/.hidden", "x");
  scenario.WriteFile("SUB2/inner.txt", "x");
  scenario.WriteFile(".hidden", "x");
  // A file left over from before is replaced, not added to.
  if (c.leftOver) scenario.WriteFile("SCREEN.SWP", Repeat("LEFT OVER FROM BEFORE\r\n", 2000));
  const RunResult result = scenario.Run(std::string(SkipSplash) + c.input);
  ASSERT_EQ(result.exitCode, 124) << result.errorText;
  std::string expected = std::string(c.dirLine) + "\r\n";
  for (int i = 0; i < std::min(c.files, 1000); ++i) expected += Name(i) + "\r\n";
  EXPECT_EQ(scenario.ReadFile("SCREEN.SWP"), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Browser, ListingFile,
    testing::Values(FileCase{"SevenNames", "key alt+l\ntype F7\nkey enter\n", 7, "F7\\", true},
                    FileCase{"NoMatchOnlyTheDirectoryLine", "key alt+l\ntype F0\nkey enter\n", 0,
                             "F0\\", true},
                    // An old listing file here would be listed itself, so there is none.
                    FileCase{"AllFilesHaveAnEmptyDirectoryLine", "key f3\n", 3, "", false},
                    FileCase{"AThousandNamesAtMost", "key alt+l\ntype F1200\nkey enter\n", 1200,
                             "F1200\\", true}),
    CaseName<FileCase>);

// Two copies in one start-up folder: A lists folder X, and while its listing is open B lists
// folder Y (B runs from A's printout and is left with its listing open). A's grid still
// reads the names that A's listing wrote, and A's Escape erases only a listing file of its
// own: B's stays.
TEST(ListingFile, TwoCopiesInOneStartUpFolderEachReadAndEraseOnlyTheirOwn) {
  Scenario scenario;
  scenario.WriteFile("x/alpha.txt", "a b\r\n");
  scenario.WriteFile("y/omega.txt", "o m e g a\r\n");
  const std::string otherScript = scenario.Dir() + "/.script-b";
  std::ofstream(otherScript) << std::string(SkipSplash) + ListMask("Y");
  const std::string otherCopy = std::string(QUILLMARK_EXE) + " --headless --script " + otherScript +
                                " --shots " + scenario.ShotsDir() +
                                " >/dev/null 2>&1; cat >/dev/null";
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask("X") +
                       "key space\nkey enter\nwait 300\nkey alt+p\nwait 300\nkey y\nwait 300\n"
                       "key esc\nwait 300\nkey space\nkey space\nkey enter\nwait 300\n"
                       "shot again\nkey esc\nwait 300\nkey esc\nkey alt+q\n",
                   {"--printer", "|" + otherCopy});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(
      ShowsText(scenario.LoadShot("again"), 180, 180, "FileName  : ALPHA.TXT", 0, 7, 170, 450));
  EXPECT_FALSE(scenario.Exists("REPORT/OMEGA.REP"));
  EXPECT_EQ(scenario.ReadFile("SCREEN.SWP"), "Y\\\r\nOMEGA.TXT\r\n") << "B's listing file";
}

// --- Closing the browser ---

struct CloseCase {
  const char* name;
  const char* input;  // from the main screen back to it
};

class ClosingTheBrowser : public testing::TestWithParam<CloseCase> {};

TEST_P(ClosingTheBrowser, PutsTheScreenBackAndDeletesTheListingFile) {
  const CloseCase& c = GetParam();
  Scenario scenario;
  MakeFiles(scenario, "F7", 7);
  MakeFiles(scenario, "F60", 60);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + "shot before\n" + c.input + "shot after\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot before = scenario.LoadShot("before");
  ASSERT_FALSE(before.Empty());
  EXPECT_TRUE(before.pixels == scenario.LoadShot("after").pixels) << c.name;
  EXPECT_FALSE(scenario.Exists("SCREEN.SWP")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Browser, ClosingTheBrowser,
    testing::Values(
        CloseCase{"EscapeInAShortListing", "key alt+l\ntype F7\nkey enter\nkey esc\n"},
        CloseCase{"EscapeInAScrolledLongListing",
                  "key alt+l\ntype F60\nkey enter\nkey down\nkey esc\n"},
        CloseCase{"EscapeInTheGridOfALongListing",
                  "key alt+l\ntype F60\nkey enter\nkey down\nkey space\nkey right\nkey down\n"
                  "key esc\n"},
        CloseCase{"EscapeInTheGridOfAShortListing", "key f3\nkey space\nkey left\nkey esc\n"},
        CloseCase{"EscapeAfterSpaceLeftTheGrid",
                  "key alt+l\ntype F7\nkey enter\nkey space\nkey space\nkey esc\n"},
        CloseCase{"EscapeAfterTypingListsTheMaskFirst", "key alt+l\ntype F7\nkey esc\nkey esc\n"},
        CloseCase{"EmptyMaskAfterEnter", "key alt+l\nkey enter\n"},
        CloseCase{"EmptyMaskAfterTab", "key alt+l\nkey tab\n"},
        CloseCase{"EmptyMaskAfterEscape", "key alt+l\nkey esc\n"}),
    CaseName<CloseCase>);

TEST(ClosingTheBrowser, EscapeAfterTypingAMaskListsWithIt) {
  Scenario scenario;
  MakeFiles(scenario, "F7", 7);
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                        "key alt+l\ntype F7\nkey esc\nshot list\n" + CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot shot = scenario.LoadShot("list");
  EXPECT_TRUE(ShowsCount(shot, "F7\\*.*   7 files found"));
  ExpectPane(shot, 0, 1, 7, "after Escape");
}

// A FIFO cannot be written as the listing file (it would block, or feed a reader): the
// listing goes on from memory and leaves the FIFO where it was.
TEST(ClosingTheBrowser, AFifoNamedLikeTheListingFileIsNeitherWrittenNorErased) {
  Scenario scenario;
  MakeFiles(scenario, "F7", 7);
  const std::string fifo = scenario.Dir() + "/screen.swp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + "key f3\nshot list\nkey esc\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_FALSE(scenario.LoadShot("list").Empty());
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A link named like the listing file is replaced by the listing, never written through:
// its target stays as it was, and Escape erases the listing, so the link has gone too.
TEST(ClosingTheBrowser, ALinkNamedLikeTheListingFileLeavesItsTargetUntouched) {
  Scenario scenario;
  const std::string target = "keep/victim.txt";
  const std::string content = "the user's own words\r\n";
  scenario.WriteFile(target, content);
  const std::filesystem::path link = scenario.Dir() + "/SCREEN.SWP";
  std::filesystem::create_symlink(scenario.Dir() + "/" + target, link);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + "key f3\nshot list\nkey esc\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_FALSE(scenario.LoadShot("list").Empty());
  EXPECT_EQ(scenario.ReadFile(target), content);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// The heap holds the browser's saved region but not the file-name dialog's on top of it:
// the same listing with Alt+F ends with 203, which must not leave the listing file behind.
TEST(ClosingTheBrowser, TheListingFileGoesWhenTheHeapRunsOutInsideTheListing) {
  constexpr const char* HeapKb = "140";
  {
    Scenario scenario;
    MakeFiles(scenario, "F7", 7);
    const RunResult open =
        scenario.Run(std::string(SkipSplash) + ListMask("F7"), {"--heap", HeapKb});
    ASSERT_EQ(open.exitCode, 124) << "the listing fits: " << open.errorText;
    EXPECT_TRUE(scenario.Exists("SCREEN.SWP"));
  }
  Scenario scenario;
  MakeFiles(scenario, "F7", 7);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask("F7") + "key alt+f\n", {"--heap", HeapKb});
  ASSERT_EQ(result.exitCode, 203) << result.errorText;
  EXPECT_FALSE(scenario.Exists("SCREEN.SWP"));
  EXPECT_TRUE(scenario.Exists("F7/f0000.txt")) << "nothing else is touched";
}

// --- Scrolling and the thumb ---

struct ScrollStep {
  std::string keys;
  int thumbY;
  int firstRow;
};

struct ScrollCase {
  const char* name;
  int files;
  int lastRow;
  std::vector<ScrollStep> steps;
};

class Scrolling : public testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolling, ThumbMovesByItsStepAndJumpsAtTheEnds) {
  const ScrollCase& c = GetParam();
  Scenario scenario;
  const std::string folder = "F" + std::to_string(c.files);
  MakeFiles(scenario, folder, c.files);
  std::string script = std::string(SkipSplash) + ListMask(folder);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    script += c.steps[i].keys + "shot step" + std::to_string(i) + "\n";
  }
  const RunResult result = scenario.Run(script + CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const int listed = std::min(c.files, 1000);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const ScrollStep& step = c.steps[i];
    const Shot shot = scenario.LoadShot("step" + std::to_string(i));
    ASSERT_FALSE(shot.Empty());
    const std::string what = std::string(c.name) + ", step " + std::to_string(i);
    EXPECT_EQ(ThumbYs(shot), std::vector<int>{step.thumbY}) << what;
    ExpectPane(shot, step.firstRow, c.lastRow, listed, what);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Browser, Scrolling,
    testing::Values(
        ScrollCase{"LastRow12StepOf11",
                   60,
                   12,
                   {{"key down\n", 111, 1},
                    {"key down\n", ThumbBottom, 1},
                    {"key up\n", 198, 0},
                    {"key up\n", ThumbTop, 0}}},
        ScrollCase{"LastRow27StepOf5",
                   139,
                   27,
                   {{Repeat("key down\n", 16), 180, 16},
                    {"key down\n", ThumbBottom, 16},
                    {"key up\n", 204, 15}}},
        ScrollCase{"LastRow138ReachesTheDownButton",
                   690,
                   138,
                   {{Repeat("key down\n", 127), 227, 127}, {"key down\n", ThumbBottom, 127}}},
        ScrollCase{"LastRow139StepOf0",
                   695,
                   139,
                   {{Repeat("key down\n", 128), ThumbTop, 128}, {"key down\n", ThumbBottom, 128}}},
        ScrollCase{"AThousandNamesScrollTo199",
                   1200,
                   199,
                   {{Repeat("key down\n", 188), ThumbTop, 188}, {"key down\n", ThumbBottom, 188}}},
        // The second code is upper-cased: Alt+F9 (112) becomes Down, Alt+F1 (104) Up. The
        // thumb stays at 111 on the way up, since it only moves up while its y is above 122.
        ScrollCase{"AltF9DownAndAltF1Up",
                   60,
                   12,
                   {{"key alt+f9\n", 111, 1}, {"key alt+f1\n", 111, 0}, {"key alt+f1\n", 100, 0}}},
        ScrollCase{"OtherKeysOnlyDrawTheThumbAgain",
                   60,
                   12,
                   {{"key down\nkey f5\nkey x\nkey tab\nkey right\nkey enter\n", 111, 1}}}),
    CaseName<ScrollCase>);

TEST(Scrolling, ShortListingIgnoresUpAndDown) {
  Scenario scenario;
  MakeFiles(scenario, "F55", 55);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask("F55") +
                   "shot before\nkey down\nkey down\nkey up\nkey alt+f9\nkey alt+f1\nshot after\n" +
                   CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot before = scenario.LoadShot("before");
  ASSERT_FALSE(before.Empty());
  EXPECT_FALSE(HasScrollBar(before));
  EXPECT_TRUE(before.pixels == scenario.LoadShot("after").pixels);
}

// --- Alt+F inside the listing ---

struct FileDialogCase {
  const char* name;
  int files;
  int dialogTop;
};

class FileCommandInListing : public testing::TestWithParam<FileDialogCase> {};

TEST_P(FileCommandInListing, CountsTheNamedFileAndLeavesTheListingAsItWas) {
  const FileDialogCase& c = GetParam();
  Scenario scenario;
  const std::string folder = "F" + std::to_string(c.files);
  MakeFiles(scenario, folder, c.files);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask(folder) +
                   "shot list\nkey alt+f\nwait 50\nshot pressed\nwait 150\nshot dialog\n"
                   "type " +
                   folder +
                   "\\F0003.TXT\nkey enter\nshot report\nkey esc\n"
                   "wait 200\nshot back\n" +
                   CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot list = scenario.LoadShot("list");
  ASSERT_FALSE(list.Empty());
  const Shot pressed = scenario.LoadShot("pressed");
  EXPECT_EQ(pressed.At(8, 27), 0) << c.name << ": the File button pressed";
  EXPECT_EQ(list.At(8, 27), 15) << c.name << ": the File button raised";
  const Shot dialog = scenario.LoadShot("dialog");
  EXPECT_EQ(MissingTextPixels(dialog, 180, c.dialogTop + 15, "FILENAME", 15), 0) << c.name;
  EXPECT_EQ(dialog.At(8, 27), 15) << c.name << ": the File button raised again";
  const Shot report = scenario.LoadShot("report");
  EXPECT_TRUE(ShowsText(report, 180, 180, "FileName  : F0003.TXT", 0, 7, 170, 450)) << c.name;
  EXPECT_TRUE(list.pixels == scenario.LoadShot("back").pixels) << c.name;
  EXPECT_TRUE(scenario.Exists("REPORT/F0003.REP")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Browser, FileCommandInListing,
                         testing::Values(FileDialogCase{"ShortListingAt150", 7, 150},
                                         FileDialogCase{"LongListingAt265", 60, 265}),
                         CaseName<FileDialogCase>);

// --- The grid ---

constexpr int CellX(int column) {
  return 36 + 112 * column;
}
constexpr int CellY(int row) {
  return 89 + 12 * row;
}

struct GridStep {
  std::string keys;
  int row;
  int column;
};

// 139 names scrolled by three rows: the grid's first cell holds name 15, the first of row 3,
// and its last cell name 74; the names below are not read.
TEST(Grid, ReadsThePaneRowsAndMovesWithoutWrapping) {
  Scenario scenario;
  MakeFiles(scenario, "F139", 139);
  const std::vector<GridStep> steps{
      {"key space\n", 0, 0},           {"key up\nkey left\nkey x\nkey 5\nkey tab\nkey f5\n", 0, 0},
      {"key right\nkey down\n", 1, 1}, {Repeat("key right\n", 6) + Repeat("key down\n", 13), 11, 4},
      {"key left\nkey up\n", 10, 3},
  };
  std::string script = std::string(SkipSplash) + ListMask("F139") + Repeat("key down\n", 3);
  for (size_t i = 0; i < steps.size(); ++i) {
    script += steps[i].keys + "shot step" + std::to_string(i) + "\n";
  }
  const RunResult result = scenario.Run(script + CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  for (size_t i = 0; i < steps.size(); ++i) {
    const GridStep& step = steps[i];
    const Shot shot = scenario.LoadShot("step" + std::to_string(i));
    ASSERT_FALSE(shot.Empty());
    for (int row = 0; row < PaneLines; ++row) {
      for (int column = 0; column < 5; ++column) {
        const bool lit = row == step.row && column == step.column;
        const std::string name = Name(15 + 5 * row + column);
        EXPECT_TRUE(ShowsText(shot, CellX(column) + 2, CellY(row) + 3, name, lit ? 15 : 0,
                              lit ? 4 : 7, CellX(column), CellX(column) + 98))
            << "step " << i << ", cell " << row << "," << column;
        // A box is 13 rows high, its last row the top row of the box below.
        EXPECT_EQ(shot.At(CellX(column), CellY(row) + 1), lit ? 4 : 7)
            << "step " << i << ", cell " << row << "," << column;
      }
    }
    EXPECT_EQ(shot.At(45, 250), 0) << "the SpaceBar button pressed, step " << i;
  }
}

TEST(Grid, SpaceGoesBackToTheListingWithTheSameRows) {
  Scenario scenario;
  MakeFiles(scenario, "F60", 60);
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask("F60") +
                   "shot listing\nkey space\nkey right\nkey down\nkey space\nshot back\nkey down\n"
                   "shot scrolled\n" +
                   CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot listing = scenario.LoadShot("listing");
  ASSERT_FALSE(listing.Empty());
  EXPECT_TRUE(listing.pixels == scenario.LoadShot("back").pixels);
  const Shot scrolled = scenario.LoadShot("scrolled");
  ExpectPane(scrolled, 1, 12, 60, "scrolled after the grid");
  EXPECT_EQ(ThumbYs(scrolled), std::vector<int>{111});
}

// Enter counts the highlighted name with the listing file's directory line in front of it,
// and the grid goes on with the same cell once the report dialog is closed.
struct PickCase {
  const char* name;
  std::vector<std::string> options;
  const char* input;     // lists and moves the highlight in the grid to the cell
  int column;            // of the highlighted cell in row 0
  const char* fileName;  // as the report dialog shows it
  const char* reportFile;
};

class GridEnter : public testing::TestWithParam<PickCase> {};

TEST_P(GridEnter, CountsTheHighlightedFile) {
  const PickCase& c = GetParam();
  Scenario scenario;
  scenario.WriteFile("docs/alpha.txt", "ab c\r\n");
  scenario.WriteFile("docs/beta.txt", "one two three\r\n");
  scenario.WriteFile("docs/beta.doc", "not a text\r\n");
  scenario.WriteFile("gamma.txt", "g\r\n");
  std::vector<std::string> options;
  for (const std::string& option : c.options) {
    options.push_back(option == "C=" ? "C=" + scenario.Dir() : option);
  }
  const RunResult result = scenario.Run(std::string(SkipSplash) + c.input +
                                            "key enter\nshot report\n"
                                            "key esc\nwait 200\nshot grid\nkey esc\nkey alt+q\n",
                                        options);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  EXPECT_TRUE(ShowsText(report, 180, 180, std::string("FileName  : ") + c.fileName, 0, 7, 170, 450))
      << c.name;
  EXPECT_TRUE(scenario.Exists(std::string("REPORT/") + c.reportFile)) << c.name;
  const Shot grid = scenario.LoadShot("grid");
  const int x = CellX(c.column);
  EXPECT_EQ(grid.At(x, CellY(0)), 4) << c.name << ": the same cell lit again";
  EXPECT_TRUE(ShowsText(grid, x + 2, CellY(0) + 3, c.fileName, 15, 4, x, x + 98)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Browser, GridEnter,
    testing::Values(
        PickCase{"MaskWithDirectory",
                 {"--drive", "C="},
                 "key alt+l\ntype C:\\DOCS\\*.TXT\nkey enter\nkey space\nkey right\n",
                 1,
                 "BETA.TXT",
                 "BETA.REP"},
        PickCase{"AllFilesBareName", {}, "key f3\nkey space\n", 0, "GAMMA.TXT", "GAMMA.REP"}),
    CaseName<PickCase>);

TEST(GridEnter, LocationIsTheMasksDirectory) {
  Scenario scenario;
  scenario.WriteFile("docs/alpha.txt", "ab c\r\n");
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                            "key alt+l\ntype C:\\DOCS\\*.TXT\nkey enter\n"
                                            "key space\nkey enter\nshot report\nkey esc\n" +
                                            CloseAndQuit,
                                        {"--drive", "C=" + scenario.Dir()});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  EXPECT_TRUE(ShowsText(report, 180, 195, "Location  : C:\\DOCS", 0, 7, 170, 450));
  EXPECT_TRUE(ShowsText(report, 180, 225, "Character : 1", 0, 7, 170, 450));
}

// --- Bad input ---

struct BadMaskCase {
  const char* name;
  const char* typed;  // ended by Enter unless it fills the 24 characters
  const char* countText;
};

class BadMask : public testing::TestWithParam<BadMaskCase> {};

TEST_P(BadMask, ListsWhatTheSearchFinds) {
  const BadMaskCase& c = GetParam();
  Scenario scenario;
  MakeFiles(scenario, "F5", 5);
  const std::string typed = c.typed;
  const std::string ending = typed.size() == 24 ? "" : "key enter\n";
  const RunResult result = scenario.Run(std::string(SkipSplash) + "key alt+l\ntype " + typed +
                                            "\n" + ending + "shot list\n" + CloseAndQuit,
                                        {"--drive", "D=" + scenario.Dir() + "/F5"});
  ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.errorText;
  const Shot shot = scenario.LoadShot("list");
  ASSERT_FALSE(shot.Empty());
  EXPECT_TRUE(ShowsCount(shot, c.countText)) << c.name;
  EXPECT_FALSE(scenario.Exists("SCREEN.SWP")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Browser, BadMask,
    testing::Values(BadMaskCase{"TwentyFourCharactersOfNonsense", "<>|?*[]{}~!@$%^&()+=;,'`",
                                "<>|?*[]{}~!@$%^&()+=;,'`\\*.*   0 files found"},
                    BadMaskCase{"FolderThatDoesNotExist", "NOPE", "NOPE\\*.*   0 files found"},
                    BadMaskCase{"ParentReferenceIsSearchedAsIs", "..", "..   0 files found"},
                    BadMaskCase{"BareDriveListsItsRoot", "D:", "D:\\*.*   5 files found"},
                    BadMaskCase{"UnmappedDrive", "Q:", "Q:\\*.*   0 files found"}),
    CaseName<BadMaskCase>);

TEST(BadMask, LongAndNonAsciiHostNamesAreListedByTheir83Names) {
  Scenario scenario;
  const std::string umlauts = std::string("\xc3\xbcnic\xc3\xb6") + "de.txt";
  for (const std::string& name :
       {std::string("a rather long name.txt"), umlauts, std::string("several.dots.in.it.txt"),
        std::string("Lower Case Long.text")}) {
    scenario.WriteFile("odd/" + name, "x");
  }
  const RunResult result = scenario.Run(std::string(SkipSplash) + ListMask("ODD") + "shot list\n");
  ASSERT_EQ(result.exitCode, 124) << result.errorText;
  const std::string file = scenario.ReadFile("SCREEN.SWP");
  ASSERT_EQ(file.substr(0, 6), "ODD\\\r\n");
  std::vector<std::string> names;
  for (size_t at = 6; at < file.size();) {
    const size_t end = file.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << file;
    names.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(names.size(), 4u) << file;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4u) << file;
  std::string row;
  for (const std::string& name : names) {
    const size_t dot = name.find('.');
    EXPECT_LE(name.size(), 12u) << name;
    EXPECT_LE(std::min(dot, name.size()), 8u) << name;
    EXPECT_TRUE(dot == std::string::npos || name.size() - dot - 1 <= 3) << name;
    for (const char ch : name) {
      const bool valid = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                         std::string_view("!#$%&'()-@^_`{}~.").find(ch) != std::string_view::npos;
      EXPECT_TRUE(valid) << name;
    }
    row += name + std::string(14 - std::min<size_t>(name.size(), 14), ' ');
  }
  const Shot shot = scenario.LoadShot("list");
  EXPECT_TRUE(PaneLineShows(shot, 0, row));
  EXPECT_TRUE(ShowsCount(shot, "ODD\\*.*   4 files found"));
}

// A listing file that cannot be written leaves the rows on screen and a grid of empty cells.
TEST(BadMask, UnwritableListingFileLeavesTheGridEmpty) {
  Scenario scenario;
  MakeFiles(scenario, "F7", 7);
  std::filesystem::create_directories(scenario.Dir() + "/SCREEN.SWP");
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + ListMask("F7") +
                   "shot list\nkey space\nshot grid\nkey enter\nwait 200\nshot error\n"
                   "key x\nkey esc\nkey alt+q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot list = scenario.LoadShot("list");
  ExpectPane(list, 0, 1, 7, "rows from memory");
  const Shot grid = scenario.LoadShot("grid");
  EXPECT_TRUE(ShowsText(grid, CellX(0) + 2, CellY(0) + 3, "", 15, 4, CellX(0), CellX(0) + 98));
  // The empty name goes to the count, whose check refuses it.
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("error"), 240, 197, "Error Opening File !", 14), 0);
  EXPECT_TRUE(std::filesystem::is_directory(scenario.Dir() + "/SCREEN.SWP"));
}

// A full disk keeps an old listing file in place of the one the listing could not write: the
// grid reads none of its names, and the file stays as it was.
TEST(BadMask, AnOldListingFileKeptByAFailedWriteIsNotReadByTheGrid) {
  Scenario scenario;
  const SmallDisk disk(scenario.Dir() + "/disk", "256k");
  if (!disk.Reason().empty()) GTEST_SKIP() << disk.Reason();
  MakeFiles(scenario, "disk", 7);
  const std::string stale = "C:\\OLD\r\nSTALE.TXT\r\n";
  scenario.WriteFile("disk/SCREEN.SWP", stale);
  disk.Fill();
  const std::string scriptPath = scenario.Dir() + "/.script-full";
  std::ofstream(scriptPath) << std::string(SkipSplash) + "key f3\nkey space\nshot grid\n" +
                                   "key esc\nkey esc\nkey alt+q\n";
  const RunResult result =
      RunQuillmark({"--headless", "--script", scriptPath, "--shots", scenario.ShotsDir()},
                   scenario.Dir() + "/disk");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot grid = scenario.LoadShot("grid");
  EXPECT_TRUE(ShowsText(grid, CellX(0) + 2, CellY(0) + 3, "", 15, 4, CellX(0), CellX(0) + 98));
  EXPECT_EQ(scenario.ReadFile("disk/SCREEN.SWP"), stale);
}

}  // namespace
