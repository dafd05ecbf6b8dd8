// The report viewer, driven headless over REPORT folders that the program's own counts made.
//
// Timing used below, in program time: the menu's Report button pauses 300 ms before the
// viewer draws; the viewer's buttons pause 300 ms; each pass of its key loop takes no time
// beyond its key read, so a shot 50 ms after a key sees the next pass drawn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "golden_report.h"
#include "scenario.h"
#include "screen_text.h"

namespace {

constexpr int Black = 0;
constexpr int LightGrey = 7;
constexpr int Yellow = 14;
constexpr int White = 15;

// A fixed clock makes the Date and Time rows of a report predictable; without it the expected rows
// would change from one run to the next.
const std::vector<std::string> ClockOption{"--clock", "2026-12-12T10:00"};

// Counts a file from the main screen: the file-name dialog, then the report dialog, which
// Escape closes.
std::string CountScript(const std::string& typed) {
  // The script ends back on the main screen, so several of these can be joined to count one file
  // after another. The typed text becomes part of a script line and so must not hold a line feed.
  return "key alt+f\nwait 400\ntype " + typed + "\nkey enter\nwait 400\nkey esc\nwait 300\n";
}

// 400 ms outlasts the 300 ms pause of the Report button by 100 ms, so a shot placed right after
// this finds the viewer drawn.
const std::string OpenViewer = "key alt+r\nwait 400\n";
// The shot comes before the program quits, so that a test can compare it with a shot of the main
// screen taken before the viewer opened.
const std::string CloseAndQuit = "key esc\nwait 100\nshot closed\nkey alt+q\n";

std::vector<std::string> Options(std::vector<std::string> extra = {}) {
  extra.insert(extra.end(), ClockOption.begin(), ClockOption.end());
  return extra;
}

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:";
  for (const char c : hostPath) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return dos;
}

int NotGrey(const Shot& shot, int x1, int y1, int x2, int y2) {
  // Both corners belong to the rectangle, hence the + 1: the list pane from (142, 162) to (254,
  // 264) is 113 by 103, or 11639 pixels.
  const int all = (x2 - x1 + 1) * (y2 - y1 + 1);
  return all - shot.Count(x1, y1, x2, y2, LightGrey);
}

// The text in full at (x, y), and nothing of its colour in the character cell after it, as
// far as the cell lies left of lastX (a frame may follow a long text).
bool ShowsExactly(const Shot& shot, int x, int y, const std::string& text, int colour = Black,
                  int lastX = 639) {
  // Each character is 8 pixels wide: "A.REP" at x 148 ends before x 188, and the cell from 188 to
  // 195 must be free of the colour, which catches a longer name that starts the same. A detail row
  // of 30 characters at x 285 ends before x 525, beyond its lastX of 503, so no cell after it is
  // examined.
  const int after = x + 8 * static_cast<int>(text.size());
  return MissingTextPixels(shot, x, y, text, colour) == 0 &&
         (after > lastX || shot.Count(after, y, std::min(after + 7, lastX), y + 7, colour) == 0);
}

// The inside of the two panes, within their sunken frames.
bool ListPaneEmpty(const Shot& shot) {
  return NotGrey(shot, 142, 162, 254, 264) == 0;
}
bool DetailsPaneEmpty(const Shot& shot) {
  return NotGrey(shot, 277, 162, 503, 264) == 0;
}

bool CountShown(const Shot& shot, int count) {
  const std::string digits = std::to_string(count);
  // The text starts 4 pixels further right for each digit: x 264 for 0, 268 for 12 and 276 for
  // 1000. A count with another number of digits therefore fails by its position too.
  return ShowsExactly(shot, 260 + 4 * static_cast<int>(digits.size()), 275,
                      digits + " file(s) found", White);
}

int ListRowY(int row) {
  // Eight rows lie at y 168 to 252. A ninth would start at y 264, on the last line of the pane's
  // inside, where the scrolling test checks that no name is drawn.
  return 168 + 12 * row;
}
int DetailRowY(int row) {
  return 187 + 12 * row;
}

bool ListRowEmpty(const Shot& shot, int row) {
  // Only black pixels count as text here, so this finds a name left over from an earlier pass but
  // ignores anything drawn in another colour.
  return shot.Count(146, ListRowY(row), 244, ListRowY(row) + 7, Black) == 0;
}

bool DetailRowEmpty(const Shot& shot, int row) {
  return shot.Count(277, DetailRowY(row), 503, DetailRowY(row) + 7, Black) == 0;
}

// The list from its top row down; the rows below the names are empty.
void ExpectList(const Shot& shot, const std::vector<std::string>& names, const std::string& where) {
  // All eight rows are examined even for a short list, so names that an earlier, longer list left
  // on the screen fail the test. Names beyond the eighth are not looked at, which lets a caller
  // pass the whole rest of a list.
  for (int row = 0; row < 8; ++row) {
    if (row < static_cast<int>(names.size())) {
      EXPECT_TRUE(ShowsExactly(shot, 148, ListRowY(row), names[static_cast<size_t>(row)]))
          << where << ": list row " << row << " should be " << names[static_cast<size_t>(row)];
    } else {
      EXPECT_TRUE(ListRowEmpty(shot, row)) << where << ": list row " << row << " should be empty";
    }
  }
}

// The selected name centred over the details; each row its text, empty (""), or anything
// at all (nullopt).
void ExpectDetails(const Shot& shot, const std::string& name,
                   const std::vector<std::optional<std::string>>& rows, const std::string& where) {
  // The name is centred on x 385 at 4 pixels for each half character: "A.REP" starts at 385 - 20 =
  // 365.
  EXPECT_TRUE(ShowsExactly(shot, 385 - 4 * static_cast<int>(name.size()), 170, name))
      << where << ": the selected name " << name;
  // The loop runs over the rows given, not over the six rows of a report: with an empty vector
  // only the name is checked, as for a report of random bytes.
  for (size_t row = 0; row < rows.size(); ++row) {
    if (!rows[row]) continue;
    const int r = static_cast<int>(row);
    if (rows[row]->empty()) {
      EXPECT_TRUE(DetailRowEmpty(shot, r)) << where << ": detail row " << row << " empty";
    } else {
      EXPECT_TRUE(ShowsExactly(shot, 285, DetailRowY(r), *rows[row], Black, 503))
          << where << ": detail row " << row << " should be \"" << *rows[row] << "\"";
    }
  }
}

// The rows of a report the program wrote on 12 December 2026 at 10:00 for a file of the
// start-up folder.
std::vector<std::optional<std::string>> CountedRows(const Scenario& scenario,
                                                    const std::string& typed, int sizeBytes,
                                                    int figure) {
  // The row holds 16 characters, so the last digit of the year is missing. ShowsExactly also wants
  // the next cell blank, so a row with the full year would fail. In the counts of these tests the
  // figure is half the number of letters, rounded down: "a b c d" is 7 bytes with 4 letters, which
  // gives Size 7 and Char 2.
  return {"Date : 12/12/202",
          "Time : 1000",
          "Name : " + typed,
          "Loc  : " + DosPathOf(scenario.Dir()),
          "Size : " + std::to_string(sizeBytes) + " bytes",
          "Char : " + std::to_string(figure)};
}

bool ButtonPressed(const Shot& shot, int x) {
  // x is the button's left side: 188 for Print, 280 for Reflesh, 380 for Delete. One pixel of the
  // upper edge tells the state, black when pressed and white when raised; any other colour there
  // makes both checks false.
  return shot.At(x + 10, 300) == Black;
}
bool ButtonRaised(const Shot& shot, int x) {
  return shot.At(x + 10, 300) == White;
}

TEST(ReportViewer, NoReportsShowsZeroEmptyPanesAndIgnoresEveryKey) {
  Scenario scenario;
  const std::string printer = scenario.Dir() + "/lpt.txt";
  // Each key gets a shot within the pause that a button's press would take.
  const std::vector<std::string> keys{"up",    "down",  "alt+e", "alt+p",
                                      "alt+d", "alt+q", "x",     "enter"};
  std::string script = std::string(SkipSplash) + "shot main\n" + OpenViewer + "shot open\n";
  // The shots are named after the keys, so that the loop below can load each one by its key. At
  // 150 ms a button that had been pressed would still be down and change the picture.
  for (const std::string& key : keys) script += "key " + key + "\nwait 150\nshot " + key + "\n";
  const RunResult result = scenario.Run(script + CloseAndQuit, Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot open = scenario.LoadShot("open");
  ASSERT_FALSE(open.Empty());
  EXPECT_EQ(MissingTextPixels(open, 241, 112, "Report Viewer", 11, 4), 0);
  EXPECT_TRUE(CountShown(open, 0)) << "the digit 0 at x 264";
  EXPECT_TRUE(ListPaneEmpty(open));
  EXPECT_TRUE(DetailsPaneEmpty(open));
  EXPECT_TRUE(ButtonRaised(open, 188) && ButtonRaised(open, 280) && ButtonRaised(open, 380));
  for (const std::string& key : keys) {
    // Comparing whole pictures covers the list, the details, the count and the buttons in one
    // check, and shows that alt+q has not left the viewer.
    EXPECT_EQ(scenario.LoadShot(key).pixels, open.pixels) << key << " acts on an empty list";
  }
  EXPECT_EQ(scenario.ReadFile("lpt.txt"), "") << "nothing printed";
  // is_empty throws if the folder does not exist, so this also needs REPORT to be there after a
  // run without a single count.
  EXPECT_TRUE(std::filesystem::is_empty(scenario.Dir() + "/REPORT"));
  EXPECT_EQ(scenario.LoadShot("closed").pixels, scenario.LoadShot("main").pixels);
}

// The second byte of an extended key is read as its scan code only while there are reports
// to act on; with none it is left to the next pass, which takes it as an ordinary key. Scan
// code 27 tells the two apart: as an ordinary key it is Escape.
TEST(ReportViewer, SecondByteOfAnExtendedKeyIsAnOrdinaryKeyOnlyWithoutReports) {
  for (const bool withReport : {false, true}) {
    Scenario scenario;
    scenario.WriteFile("a.txt", "abcd");
    // The count comes before the "main" shot, so that both runs take that shot on the main screen
    // just before the viewer opens.
    const std::string count = withReport ? CountScript("a.txt") : "";
    const RunResult result =
        scenario.Run(std::string(SkipSplash) + count + "shot main\n" + OpenViewer +
                         "shot open\nscan 27\nwait 50\nshot after\n" + CloseAndQuit,
                     Options());
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    const Shot open = scenario.LoadShot("open");
    ASSERT_FALSE(open.Empty());
    EXPECT_TRUE(CountShown(open, withReport ? 1 : 0));
    // With a report the viewer must stay as it was; without one the byte 27 has closed it, so the
    // picture to expect is the main screen.
    const Shot expected = withReport ? open : scenario.LoadShot("main");
    EXPECT_EQ(scenario.LoadShot("after").pixels, expected.pixels)
        << (withReport ? "with a report the scan code 27 does nothing"
                       : "with no reports the byte 27 closes the viewer");
  }
}

TEST(ReportViewer, ClickOnTheReportButtonOpensIt) {
  Scenario scenario;
  // The button is held for 30 ms and then released before the wait. The run needs no fixed clock,
  // as no report and so no date is shown.
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                        "mouse 150 25\nbuttons 1\nwait 30\nbuttons 0\nwait 400\n"
                                        "shot open\n" +
                                        CloseAndQuit);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(CountShown(scenario.LoadShot("open"), 0));
}

// Both ends are included, and numbers below 10 get a zero so that the order by name is also the
// order by number: R09.REP comes before R10.REP.
std::vector<std::string> ReportNames(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n)
    names.push_back(std::string(n < 10 ? "R0" : "R") + std::to_string(n) + ".REP");
  return names;
}

TEST(ReportViewer, TwelveReportsScrollOneNameAtATimeWithTheSelectedOnTop) {
  Scenario scenario;
  std::string script = std::string(SkipSplash);
  // Counted last to first: the list follows the search, not the order of the counts. File
  // n holds n letters, so each report has its own size and figure.
  for (int n = 12; n >= 1; --n) {
    // The report takes the name of the counted file, so r01.txt gives R01.REP, the form that
    // ReportNames builds.
    const std::string name = std::string(n < 10 ? "r0" : "r") + std::to_string(n) + ".txt";
    scenario.WriteFile(name, std::string(static_cast<size_t>(n), 'a'));
    script += CountScript(name);
  }
  script += "shot main\n" + OpenViewer + "shot first\n";
  // Four keys in a row must leave the first report selected. alt+q is among them because it quits
  // the program from the main screen but must do nothing here.
  script += "key up\nkey x\nkey left\nkey alt+q\nwait 50\nshot keys\n";
  script += "key down\nwait 50\nshot second\n";
  // One Down has already selected the second report, so ten more reach the twelfth. The Down after
  // the "last" shot then has nowhere to go.
  for (int n = 0; n < 10; ++n) script += "key down\n";
  script += "wait 50\nshot last\nkey down\nwait 50\nshot pastLast\n" + CloseAndQuit;
  const RunResult result = scenario.Run(script, Options());
  ASSERT_EQ(result.exitCode, 0) << result.errorText;

  const Shot first = scenario.LoadShot("first");
  ASSERT_FALSE(first.Empty());
  EXPECT_TRUE(CountShown(first, 12)) << "two digits start the text at x 268";
  ExpectList(first, ReportNames(1, 8), "first");
  // y 264 is where a ninth row would stand. A result above 0 means that at least part of the name
  // is missing there.
  EXPECT_GT(MissingTextPixels(first, 148, 264, "R09.REP", Black), 0) << "no ninth row";
  ExpectDetails(first, "R01.REP", CountedRows(scenario, "r01.txt", 1, 0), "first");
  EXPECT_GT(MissingTextPixels(first, 285, DetailRowY(0), "Date : 12/12/2026", Black), 0)
      << "the Date row holds 16 characters";
  EXPECT_EQ(scenario.LoadShot("keys").pixels, first.pixels)
      << "Up on the first report, plain keys and other extended keys do nothing";

  const Shot second = scenario.LoadShot("second");
  // The selected report moves to the top row, so R01.REP is gone and R09.REP comes in at the
  // bottom.
  ExpectList(second, ReportNames(2, 9), "after Down");
  ExpectDetails(second, "R02.REP", CountedRows(scenario, "r02.txt", 2, 1), "after Down");

  const Shot last = scenario.LoadShot("last");
  // With the last report on top, the other seven rows must be empty: the list does not stop
  // scrolling when its end comes into view.
  ExpectList(last, {"R12.REP"}, "last");
  ExpectDetails(last, "R12.REP", CountedRows(scenario, "r12.txt", 12, 6), "last");
  EXPECT_EQ(scenario.LoadShot("pastLast").pixels, last.pixels) << "Down on the last does nothing";
  EXPECT_EQ(scenario.LoadShot("closed").pixels, scenario.LoadShot("main").pixels);
}

TEST(ReportViewer, MoreThanAThousandReportsListTheFirstThousand) {
  Scenario scenario;
  scenario.WriteFile("big.txt", "abcd");
  ASSERT_EQ(
      scenario.Run(std::string(SkipSplash) + CountScript("big.txt") + "key alt+q\n", Options())
          .exitCode,
      0);
  // One real report is copied under many names, which is much quicker than counting a thousand
  // files. Each copy still names big.txt, so its details are the same.
  const std::string report = scenario.ReadFile("REPORT/BIG.REP");
  ASSERT_FALSE(report.empty());
  for (int n = 0; n < 1005; ++n) {
    // Filling up to four digits keeps the names in numeric order, N0000 to N1004, and within the
    // eight characters of a DOS name.
    const std::string digits = std::to_string(n);
    scenario.WriteFile("REPORT/N" + std::string(4 - digits.size(), '0') + digits + ".REP", report);
  }
  std::string script = std::string(SkipSplash) + OpenViewer + "shot open\n";
  // From the first of 1000 entries, 999 Downs reach the last. The others must be ignored, or the
  // selection would run past the table.
  for (int n = 0; n < 1010; ++n) script += "key down\n";
  script += "wait 100\nshot last\n" + CloseAndQuit;
  const RunResult result = scenario.Run(script, Options());
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(CountShown(scenario.LoadShot("open"), 1000));
  const Shot last = scenario.LoadShot("last");
  // BIG.REP comes first by name, so the table holds it and the 999 names from N0000 to N0998. The
  // six from N0999 to N1004 are left out.
  ExpectList(last, {"N0998.REP"}, "the last entry of the table");
  ExpectDetails(last, "N0998.REP", CountedRows(scenario, "big.txt", 4, 2), "last");
  EXPECT_TRUE(scenario.Exists("REPORT/N1004.REP")) << "a name left out is left alone";
}

// One count, a change to the counted file between two runs, and Refresh in the second run.
struct RefreshCase {
  // This also becomes part of the test's name, where GoogleTest takes letters, digits and
  // underscores but no spaces.
  const char* name;
  // Either empty or ending in "/", because "a.txt" is appended to it directly.
  const char* folder;  // of the counted file, under the start-up folder
  const char* typed;
  const char* locationRow;  // nullptr: the start-up folder
  bool fileRemains;         // false: removed before the second run
  // Whether Refresh is to count the file and rewrite the report. If false, the error box is
  // expected and the report must keep its bytes.
  bool recounted;
  const char* decoy = nullptr;  // another a.txt, where the row as shown would lead
};

// GoogleTest finds this overload by its argument type and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const RefreshCase& c, std::ostream* out) {
  *out << c.name;
}

class Refreshes : public testing::TestWithParam<RefreshCase> {};

// Both runs use the same Scenario, so the second finds the report that the first one wrote. What
// changes between them is the counted file alone.
TEST_P(Refreshes, CountAgainOrErrorOpeningFile) {
  const RefreshCase& c = GetParam();
  Scenario scenario;
  const std::string file = std::string(c.folder) + "a.txt";
  const std::vector<std::string> options = Options({"--drive", "D=" + scenario.Dir() + "/ddrive"});
  scenario.WriteFile(file, "abcd");
  if (c.decoy != nullptr) scenario.WriteFile(c.decoy, "zz");
  // The options name this folder in every case, also in those that count nothing on D:, so it is
  // made before the first run.
  std::filesystem::create_directories(scenario.Dir() + "/ddrive");
  ASSERT_EQ(scenario.Run(std::string(SkipSplash) + CountScript(c.typed) + "key alt+q\n", options)
                .exitCode,
            0);
  const std::string before = scenario.ReadFile("REPORT/A.REP");
  ASSERT_FALSE(before.empty()) << c.name;
  if (c.fileRemains) {
    // The new text is 21 bytes with 20 letters, against 4 bytes with 4 letters before, so Size
    // goes from 4 to 21 and Char from 2 to 10. Both rows have to change for the recount to show.
    scenario.WriteFile(file, "abcdefghij klmnopqrst");
  } else {
    std::filesystem::remove(scenario.Dir() + "/" + file);
  }

  // The count's dialog or the error box is up at the "during" shot, and Escape closes it. The
  // button then stays down for 300 ms: the shot at 250 ms sees it pressed, and the one at 550 ms
  // sees the next pass.
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + OpenViewer + "shot before\nkey alt+e\nwait 300\nshot during\n" +
          "key esc\nwait 250\nshot pressed\nwait 300\nshot after\n" + CloseAndQuit,
      options);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const std::string location =
      c.locationRow != nullptr ? c.locationRow : "Loc  : " + DosPathOf(scenario.Dir());
  std::vector<std::optional<std::string>> oldRows{
      "Date : 12/12/202", "Time : 1000", "Name : a.txt", location, "Size : 4 bytes", "Char : 2"};
  ExpectDetails(scenario.LoadShot("before"), "A.REP", oldRows, c.name);

  const Shot during = scenario.LoadShot("during");
  const bool errorShown = MissingTextPixels(during, 240, 197, "Error Opening File !", Yellow) == 0;
  // Compared in both directions: the box must appear when the file is gone and must not appear
  // when the recount works.
  EXPECT_EQ(errorShown, !c.recounted) << c.name;
  if (c.recounted) {
    EXPECT_EQ(MissingTextPixels(during, 180, 225, "Character : 10", Black), 0)
        << c.name << ": the count's report dialog";
  }
  const Shot pressed = scenario.LoadShot("pressed");
  EXPECT_TRUE(ButtonPressed(pressed, 280)) << c.name << ": Reflesh pressed after the count";
  EXPECT_EQ(MissingTextPixels(pressed, 290, 305, "Reflesh", Black), 0)
      << c.name << ": a black caption, whatever colour the count left";
  // A rewritten report is already on the disk at this point, but the details are redrawn only with
  // the next pass, so the old rows must still stand.
  ExpectDetails(pressed, "A.REP", oldRows, std::string(c.name) + ", still the earlier pass");

  const Shot after = scenario.LoadShot("after");
  EXPECT_TRUE(ButtonRaised(after, 280)) << c.name;
  std::vector<std::optional<std::string>> newRows = oldRows;
  if (c.recounted) {
    // Date and Time keep their values because both runs start from the same fixed clock.
    newRows[4] = "Size : 21 bytes";
    newRows[5] = "Char : 10";
    EXPECT_NE(scenario.ReadFile("REPORT/A.REP"), before) << c.name << ": the report rewritten";
  } else {
    EXPECT_EQ(scenario.ReadFile("REPORT/A.REP"), before) << c.name << ": the report kept";
  }
  ExpectDetails(after, "A.REP", newRows, std::string(c.name) + ", the next pass");
}

// In the drive root case the stored location is "D:", which has to be joined to D:\a.txt. In the
// last case the decoy lies where the cut row would lead and holds only "zz": a Refresh that
// followed the row would show 2 bytes, not 21.
INSTANTIATE_TEST_SUITE_P(
    ReportViewer, Refreshes,
    testing::Values(RefreshCase{"StartUpFolder", "", "a.txt", nullptr, true, true},
                    RefreshCase{"DriveRootJoinsWithOneBackslash", "ddrive/", "D:\\a.txt",
                                "Loc  : D:", true, true},
                    RefreshCase{"CountedFileGone", "", "a.txt", nullptr, false, false},
                    // A folder reached by its host name is stored as its 8.3 name, in
                    // printable characters that Refresh reads back as they were written.
                    RefreshCase{"NonAsciiFolder", "aa\xc3\xb1/", "aa\xc3\xb1\\a.txt", "Loc  : AA~1",
                                true, true},
                    // The row shows 23 characters of the location; Refresh counts the file
                    // that the whole stored line names, not one where the row leads.
                    RefreshCase{"LocationCutShort", "sub45678/sub45678/sub45678/",
                                "sub45678\\sub45678\\sub45678\\a.txt",
                                "Loc  : sub45678\\sub45678\\sub45", true, true},
                    RefreshCase{"CutRowNamesAnotherFile", "sub45678/sub45678/sub45678/",
                                "sub45678\\sub45678\\sub45678\\a.txt",
                                "Loc  : sub45678\\sub45678\\sub45", true, true,
                                "sub45678/sub45678/sub45/a.txt"}),
    [](const testing::TestParamInfo<RefreshCase>& tested) {
      return std::string(tested.param.name);
    });

std::string PrintedReport(const Scenario& scenario, const std::string& typed, int sizeBytes,
                          int figure) {
  // 35 spaces put the heading of nine characters in the middle of an 80-column line: (80 - 9) / 2
  // is 35, rounded down. Unlike the Date row on the screen, the printout has the year in full.
  const std::string fill(35, ' ');
  return "\r\n\r\n" + fill + "qUiLLmArK\r\n" + fill + "~~~~~~~~~\r\n" +
         "Date : 12/12/2026\r\nTime : 1000\r\nName : " + typed +
         "\r\nLoc  : " + DosPathOf(scenario.Dir()) + "\r\nSize : " + std::to_string(sizeBytes) +
         " bytes\r\nChar : " + std::to_string(figure) + "\r\n";
}

TEST(ReportViewer, PrintAsksThenWritesTwoEmptyLinesAndThePlainReport) {
  Scenario scenario;
  scenario.WriteFile("a.txt", "x");
  scenario.WriteFile("p.txt", "hello world");
  const std::string printer = scenario.Dir() + "/lpt.txt";
  // Two reports exist and Down selects the second, so printing the first one by mistake would
  // show. The button is seen down at 150 ms, and the question stands at 500 ms, after the button's
  // pause of 300 ms.
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + CountScript("a.txt") + CountScript("p.txt") + OpenViewer +
          "key down\nwait 50\nshot before\nkey alt+p\nwait 150\nshot pressed\nwait 350\n"
          "shot ask\nkey y\nwait 100\nshot after\n" +
          CloseAndQuit,
      Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(ButtonPressed(scenario.LoadShot("pressed"), 188));
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("ask"), 275, 210, "Is printer online ?", Yellow),
            0);
  EXPECT_EQ(scenario.ReadFile("lpt.txt"), PrintedReport(scenario, "p.txt", 11, 5))
      << "the selected report, its date in full";
  // The whole picture must be back, so the question box has to restore what it covered and the
  // button has to be raised again.
  EXPECT_EQ(scenario.LoadShot("after").pixels, scenario.LoadShot("before").pixels);
}

// A report whose bytes are written down by hand is read back and printed as its plain text.
TEST(ReportViewer, TheGoldenReportReadsBackAndPrintsItsPlainText) {
  Scenario scenario;
  // No count takes place in this test: the program reads bytes that it did not write itself, so an
  // error shared by its writing and its reading cannot hide here.
  scenario.WriteFile("REPORT/NOTE.REP", GoldenReport());
  const std::string printer = scenario.Dir() + "/lpt.txt";
  const RunResult result =
      scenario.Run(std::string(SkipSplash) + OpenViewer +
                       "shot open\nkey alt+p\nwait 500\nkey y\nwait 100\n" + CloseAndQuit,
                   Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  // The year comes from the stored report, not from the clock option, which says 2026.
  ExpectDetails(scenario.LoadShot("open"), "NOTE.REP",
                {"Date : 12/12/199", "Time : 0905", "Name : NOTE.TXT",
                 "Loc  : C:", "Size : 6 bytes", "Char : 1"},
                "the golden report");
  EXPECT_EQ(scenario.ReadFile("lpt.txt"), GoldenViewerPrintout);
}

TEST(ReportViewer, PrintToAPrinterThatIsNotReadyPrintsNothingAndStaysOpen) {
  Scenario scenario;
  scenario.WriteFile("p.txt", "hello world");
  // The y key serves here to close the message. If it were taken as a yes to the printer question,
  // the "refused" shot would not show the message.
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + CountScript("p.txt") + OpenViewer +
          "shot before\nkey alt+p\nwait 500\nshot refused\nkey y\nwait 100\nshot after\n" +
          CloseAndQuit,
      Options({"--printer", scenario.Dir() + "/nofolder/lpt.txt"}));
  // The folder in the printer's path does not exist, so the file cannot be created, and that
  // stands for a printer that is not ready. The last check makes sure that the program does not
  // create the folder.
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(
      MissingTextPixels(scenario.LoadShot("refused"), 275, 210, "Printer not ready !", Yellow), 0);
  EXPECT_EQ(scenario.LoadShot("after").pixels, scenario.LoadShot("before").pixels);
  EXPECT_FALSE(scenario.Exists("nofolder"));
}

TEST(ReportViewer, DeleteRemovesTheSelectedReportAndRebuildsTheList) {
  Scenario scenario;
  std::string script = std::string(SkipSplash);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    scenario.WriteFile(name, "abc");
    script += CountScript(name);
  }
  // Down selects B.REP for the first delete. The next two deletes take A.REP and C.REP, with 800
  // ms for their two pauses of 300 ms. The last alt+d and Up meet an empty list and must do
  // nothing.
  script += "shot main\n" + OpenViewer +
            "key down\nwait 50\nkey alt+d\nwait 150\nshot pressed\nwait 250\nshot deleted\n"
            "key alt+d\nkey alt+d\nwait 800\nshot none\nkey alt+d\nkey up\nwait 400\nshot keys\n" +
            CloseAndQuit;
  const RunResult result = scenario.Run(script, Options());
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(ButtonPressed(scenario.LoadShot("pressed"), 380));
  const Shot deleted = scenario.LoadShot("deleted");
  EXPECT_TRUE(CountShown(deleted, 2));
  ExpectList(deleted, {"A.REP", "C.REP"}, "after deleting B.REP");
  // After a delete the selection goes back to the first report and does not stay at the place of
  // the deleted one, which would be C.REP.
  ExpectDetails(deleted, "A.REP", CountedRows(scenario, "a.txt", 3, 1), "back at the first");

  const Shot none = scenario.LoadShot("none");
  EXPECT_TRUE(CountShown(none, 0));
  EXPECT_TRUE(ListPaneEmpty(none));
  EXPECT_TRUE(DetailsPaneEmpty(none));
  EXPECT_EQ(scenario.LoadShot("keys").pixels, none.pixels);
  EXPECT_TRUE(std::filesystem::is_empty(scenario.Dir() + "/REPORT"));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(scenario.ReadFile(name), "abc") << "the counted files stay";
  }
  EXPECT_EQ(scenario.LoadShot("closed").pixels, scenario.LoadShot("main").pixels);
}

// The pixels of the box (x1, y1)-(x2, y2), both corners included, that two shots differ in.
int DifferentPixelsIn(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
  int different = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) different += a.At(x, y) != b.At(x, y) ? 1 : 0;
  }
  return different;
}

// A Location row of 30 characters reaches x 524, past the details pane's edge at 505, over
// the frames and the magenta between them. It is drawn whole while its report is shown, and
// clearing the pane, for another report or after a Delete, puts back what the dialog drew
// there: the strip beside the pane as a viewer that never showed a long row has it.
TEST(ReportViewer, ALongLocationRowLeavesNothingBesideThePaneOnceCleared) {
  Scenario scenario;
  const std::vector<std::string> options = Options({"--drive", "D=" + scenario.Dir() + "/d"});
  scenario.WriteFile("d/archives/2026/essays/a.txt", "abcd");
  scenario.WriteFile("d/b.txt", "ab");
  const std::string longRow = "Loc  : D:\\ARCHIVES\\2026\\ESSAYS";
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + CountScript("D:\\B.TXT") + OpenViewer +
          "shot reference\nkey esc\nwait 100\n" + CountScript("D:\\ARCHIVES\\2026\\ESSAYS\\A.TXT") +
          OpenViewer + "shot long\nkey down\nwait 50\nshot short\nkey up\nwait 50\n" +
          "key alt+d\nwait 400\nshot deleted\n" + CloseAndQuit,
      options);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  ASSERT_EQ(longRow.size(), 30u);
  const Shot reference = scenario.LoadShot("reference");
  ASSERT_FALSE(reference.Empty());
  constexpr int Magenta = 5;
  EXPECT_GT(reference.Count(506, 160, 524, 266, Magenta), 0) << "the panel beside the pane";

  const Shot shown = scenario.LoadShot("long");
  ExpectDetails(shown, "A.REP", {std::nullopt, std::nullopt, "Name : A.TXT"}, "the long row");
  EXPECT_EQ(MissingTextPixels(shown, 285, DetailRowY(3), longRow, Black), 0)
      << "the row in full, its last letters over the frames";
  for (const char* name : {"short", "deleted"}) {
    const Shot cleared = scenario.LoadShot(name);
    ExpectDetails(cleared, "B.REP", {std::nullopt, std::nullopt, "Name : B.TXT", "Loc  : D:"},
                  name);
    EXPECT_EQ(DifferentPixelsIn(cleared, reference, 506, 160, 524, 266), 0)
        << name << ": the frames beside the pane as the dialog drew them";
  }
}

// A report that the user may not change, by the host's rules: without write permission, or
// for root, which writes anything, with the immutable flag. Taken off again on destruction.
class UnwritableFile {
 public:
  // The effective user decides the way, since permission bits do not stop root. If the lock cannot
  // be set, made_ stays false, and the caller has to ask Made() before it relies on the lock.
  explicit UnwritableFile(std::string path) : path_(std::move(path)) {
    if (geteuid() != 0) {
      made_ = chmod(path_.c_str(), 0444) == 0;
      return;
    }
    made_ = SetImmutable(true);
  }
  ~UnwritableFile() {
    // Nothing is undone unless the lock was set. It has to come off because an immutable file
    // cannot be removed even by root, which would leave the test's folder behind.
    if (!made_) return;
    if (geteuid() != 0) {
      chmod(path_.c_str(), 0644);
    } else {
      SetImmutable(false);
    }
  }
  // A copy would take the lock off when it is destroyed, while the first object still counts on
  // it.
  UnwritableFile(const UnwritableFile&) = delete;
  UnwritableFile& operator=(const UnwritableFile&) = delete;
  bool Made() const { return made_; }

 private:
  bool SetImmutable(bool on) const {
    // Reading is enough for both ioctl calls, and opening for writing would fail on a file that is
    // already immutable, so the flag could not be cleared again.
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first and only one bit is changed, so the file's other flags stay. A file
    // system without such flags fails here, and the result is false.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }
  std::string path_;
  bool made_ = false;
};

TEST(ReportViewer, ReportThatCannotBeDeletedStaysInTheRebuiltList) {
  Scenario scenario;
  scenario.WriteFile("a.txt", "abc");
  scenario.WriteFile("b.txt", "abc");
  // The reports are made in a run of their own, because the lock can be set only once A.REP exists
  // and must be in place before the run that tries to delete it.
  ASSERT_EQ(scenario
                .Run(std::string(SkipSplash) + CountScript("a.txt") + CountScript("b.txt") +
                         "key alt+q\n",
                     Options())
                .exitCode,
            0);
  // Declared after the scenario and so destroyed before it: the lock is off by the time the
  // scenario itself goes.
  const UnwritableFile locked(scenario.Dir() + "/REPORT/A.REP");
  if (!locked.Made()) GTEST_SKIP() << "this file system cannot lock a file against its owner";
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + OpenViewer +
          "key alt+d\nwait 400\nshot kept\nkey down\nkey alt+d\nwait 400\nshot other\n" +
          CloseAndQuit,
      Options());
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot kept = scenario.LoadShot("kept");
  EXPECT_TRUE(CountShown(kept, 2));
  // The list is the same as before the refused delete, with A.REP selected again. Down therefore
  // selects B.REP, which shows that a refusal does not stop a later delete.
  ExpectList(kept, {"A.REP", "B.REP"}, "after the refused delete");
  EXPECT_TRUE(scenario.Exists("REPORT/A.REP"));
  const Shot other = scenario.LoadShot("other");
  EXPECT_TRUE(CountShown(other, 1));
  ExpectList(other, {"A.REP"}, "after deleting B.REP");
  EXPECT_FALSE(scenario.Exists("REPORT/B.REP"));
}

// Links planted in REPORT: one to /etc/passwd and one to a true report outside the folder are
// never listed, a link inside it is. B.REP is swapped for a link out of the folder while the
// viewer is open (by the print command of A.REP's printout): the next pass shows no row of it,
// Print refuses it with CheckFile's box, and Delete takes the link away, never its target.
// Delete of IN.REP erases that link although the report it leads to may not be changed.
TEST(ReportViewer, ALinkOutOfTheReportFolderIsNeitherListedShownNorPrinted) {
  Scenario scenario;
  scenario.WriteFile("a.txt", "abc");
  scenario.WriteFile("b.txt", "abcdef");
  scenario.WriteFile("s.txt", "secret words");
  ASSERT_EQ(scenario
                .Run(std::string(SkipSplash) + CountScript("a.txt") + CountScript("b.txt") +
                         CountScript("s.txt") + "key alt+q\n",
                     Options())
                .exitCode,
            0);
  const std::string report = scenario.Dir() + "/REPORT/";
  std::filesystem::rename(report + "S.REP", scenario.Dir() + "/secret.rep");
  const std::string secret = scenario.ReadFile("secret.rep");
  ASSERT_FALSE(secret.empty());
  std::filesystem::create_symlink("/etc/passwd", report + "PASSWD.REP");
  std::filesystem::create_symlink("../secret.rep", report + "OUT.REP");
  std::filesystem::create_symlink("A.REP", report + "IN.REP");
  const UnwritableFile locked(report + "A.REP");

  const std::string printer = "|cat >>lpt.txt && ln -sfn ../secret.rep REPORT/B.REP";
  const RunResult result = scenario.Run(
      std::string(SkipSplash) + OpenViewer +
          "shot open\nkey alt+p\nwait 600\nkey y\nwait 300\n"
          "key down\nwait 50\nshot swapped\nkey alt+p\nwait 500\nshot refused\nkey x\nwait 50\n"
          "key alt+d\nwait 400\nshot deleted\nkey down\nwait 50\nshot link\n"
          "key alt+d\nwait 400\nshot last\n" +
          CloseAndQuit,
      Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;

  const Shot open = scenario.LoadShot("open");
  EXPECT_TRUE(CountShown(open, 3));
  ExpectList(open, {"A.REP", "B.REP", "IN.REP"}, "on entry");
  const auto rowsOfA = CountedRows(scenario, "a.txt", 3, 1);
  ExpectDetails(open, "A.REP", rowsOfA, "on entry");
  EXPECT_EQ(scenario.ReadFile("lpt.txt"), PrintedReport(scenario, "a.txt", 3, 1))
      << "A.REP printed once, and nothing of the link that took B.REP's place";

  const std::optional<std::string> empty = std::string();
  const Shot swapped = scenario.LoadShot("swapped");
  ExpectList(swapped, {"B.REP", "IN.REP"}, "B.REP swapped");
  ExpectDetails(swapped, "B.REP", {empty, empty, empty, empty, empty, empty}, "B.REP swapped");
  EXPECT_EQ(
      MissingTextPixels(scenario.LoadShot("refused"), 240, 197, "Error Opening File !", Yellow), 0);

  const Shot deleted = scenario.LoadShot("deleted");
  EXPECT_TRUE(CountShown(deleted, 2));
  ExpectList(deleted, {"A.REP", "IN.REP"}, "after deleting the swapped B.REP");
  EXPECT_FALSE(std::filesystem::is_symlink(report + "B.REP"));
  EXPECT_FALSE(scenario.Exists("REPORT/B.REP"));
  EXPECT_EQ(scenario.ReadFile("secret.rep"), secret) << "what the link led to stays";

  ExpectDetails(scenario.LoadShot("link"), "IN.REP", rowsOfA, "a link inside REPORT");
  const Shot last = scenario.LoadShot("last");
  EXPECT_TRUE(CountShown(last, 1));
  ExpectList(last, {"A.REP"}, "after deleting IN.REP");
  EXPECT_FALSE(std::filesystem::is_symlink(report + "IN.REP")) << "the link itself is erased";
  EXPECT_TRUE(scenario.Exists("REPORT/A.REP"));
  for (const char* planted : {"PASSWD.REP", "OUT.REP"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(report + planted)) << planted << " left alone";
  }
}

// Reports that no count wrote, beside one that a count did (GOOD.REP, of good.txt).
struct BadReport {
  const char* name;  // in the REPORT folder
  // A string with a length, not a C string, since some of these reports hold zero bytes.
  std::string bytes;
  std::vector<std::optional<std::string>> rows;
};

std::string Lines(const std::string& report, int count) {
  size_t end = 0;
  // Each step moves past one CR LF, so the result ends with a complete line, and a count of 0
  // gives an empty string. The report must hold at least count line ends.
  for (int n = 0; n < count; ++n) end = report.find("\r\n", end) + 2;
  return report.substr(0, end);
}

// The stored line (from 1) of a report, with a byte put in at a position of that line.
std::string WithByte(const std::string& report, int line, size_t position, char byte) {
  const size_t start = Lines(report, line - 1).size();
  std::string changed = report;
  changed.insert(start + position, 1, byte);
  return changed;
}

std::string RandomBytes(size_t count) {
  // The seed is fixed, and the C++ standard defines the numbers that mt19937 gives, so the bytes
  // are the same in each run and on each platform.
  std::mt19937 generator(1998);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

TEST(ReportViewer, ReportsNoCountWroteShowWhatTheyCanAndOnlyTheSelectedOneGoes) {
  Scenario scenario;
  scenario.WriteFile("good.txt", "a b c d");
  const std::string printer = scenario.Dir() + "/lpt.txt";
  ASSERT_EQ(
      scenario.Run(std::string(SkipSplash) + CountScript("good.txt") + "key alt+q\n", Options())
          .exitCode,
      0);
  const std::string good = scenario.ReadFile("REPORT/GOOD.REP");
  ASSERT_EQ(std::count(good.begin(), good.end(), '\n'), 8);
  const auto goodRows = CountedRows(scenario, "good.txt", 7, 2);
  const std::optional<std::string> empty = std::string();
  // The good report without its line ends, filled up to 1 MiB: a single line with no end, which
  // must leave the rows empty.
  std::string joined;
  for (const char c : good) {
    if (c != '\r' && c != '\n') joined += c;
  }
  joined.resize(1 << 20, 'x');

  // In the order of the search: by name.
  const std::vector<BadReport> reports{
      {"CON.REP", good, goodRows},
      {"GOOD.REP", good, goodRows},
      {"NOEOL.REP", joined, {empty, empty, empty, empty, empty, empty}},
      {"RANDOM.REP", RandomBytes(1 << 20), {}},
      {"SHORT.REP", Lines(good, 4), {goodRows[0], goodRows[1], empty, empty, empty, empty}},
      {"SUB.REP",
       WithByte(good, 6, 10, 26),
       {goodRows[0], goodRows[1], goodRows[2], "Loc  : C:\\", empty, empty}},
      {"ZERO.REP",
       WithByte(good, 5, 8, 0),
       {goodRows[0], goodRows[1], "Name : g", goodRows[3], goodRows[4], goodRows[5]}},
  };
  // CON is a device name in DOS, yet CON.REP must be listed and read like any other report. In
  // SUB.REP the byte 26, the DOS end-of-file mark, ends the reading, so the later rows are empty;
  // in ZERO.REP the zero byte cuts only its own row.
  for (const BadReport& report : reports)
    scenario.WriteFile(std::string("REPORT/") + report.name, report.bytes);
  // The folder's name ends in .REP like a report's, so a search that took folders too would count
  // eight entries instead of seven.
  scenario.WriteFile("REPORT/X.REP/INSIDE.TXT", "a folder, not a report");

  std::string script = std::string(SkipSplash) + OpenViewer + "shot s0\n";
  // Six Downs lead from CON.REP to ZERO.REP, the seventh. Three Ups then go back to the fourth,
  // RANDOM.REP, on which the three buttons are tried.
  for (size_t n = 1; n < reports.size(); ++n) {
    script += "key down\nwait 50\nshot s" + std::to_string(n) + "\n";
  }
  // Back to RANDOM.REP: Refresh (whatever its box, one key closes it), Print, Delete.
  script +=
      "key up\nkey up\nkey up\nwait 50\nkey alt+e\nwait 600\nkey esc\nwait 500\n"
      "key alt+p\nwait 600\nkey y\nwait 300\nkey alt+d\nwait 400\nshot deleted\n" +
      CloseAndQuit;
  const RunResult result = scenario.Run(script, Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;

  std::vector<std::string> names;
  for (const BadReport& report : reports) names.emplace_back(report.name);
  EXPECT_TRUE(CountShown(scenario.LoadShot("s0"), static_cast<int>(reports.size())))
      << "the folder X.REP is not listed";
  for (size_t n = 0; n < reports.size(); ++n) {
    const Shot shot = scenario.LoadShot("s" + std::to_string(n));
    ASSERT_FALSE(shot.Empty()) << reports[n].name;
    // The selected report is on top, so after n Downs the list starts at name n and shows all that
    // follow.
    ExpectList(shot, std::vector<std::string>(names.begin() + static_cast<long>(n), names.end()),
               reports[n].name);
    ExpectDetails(shot, reports[n].name, reports[n].rows, reports[n].name);
  }
  // What follows depends on the random bytes, so only the two empty lines that open a printout are
  // compared.
  EXPECT_EQ(scenario.ReadFile("lpt.txt").substr(0, 4), "\r\n\r\n") << "the random report printed";

  const Shot deleted = scenario.LoadShot("deleted");
  EXPECT_TRUE(CountShown(deleted, static_cast<int>(reports.size()) - 1));
  for (const BadReport& report : reports) {
    if (std::string(report.name) == "RANDOM.REP") {
      EXPECT_FALSE(scenario.Exists("REPORT/RANDOM.REP"));
    } else {
      // This compares the bytes and not only the names, so it would also catch a Refresh that
      // wrote to the wrong report.
      EXPECT_EQ(scenario.ReadFile(std::string("REPORT/") + report.name), report.bytes)
          << report.name << " untouched";
    }
  }
  EXPECT_EQ(scenario.ReadFile("REPORT/X.REP/INSIDE.TXT"), "a folder, not a report");
  EXPECT_EQ(scenario.ReadFile("good.txt"), "a b c d");
}

// A report of any bytes prints as text: each byte that is not printable prints as "?", and
// every line ends with CR LF, so that no control code reaches the printer.
TEST(ReportViewer, APrintoutCarriesOnlyPrintableTextWhateverTheReportHolds) {
  Scenario scenario;
  std::string bytes = RandomBytes(2048);
  // A byte 26 would end the report early, as it does in SUB.REP above, and the printout might then
  // lack some of its lines.
  std::replace(bytes.begin(), bytes.end(), '\x1a', 'z');
  scenario.WriteFile("REPORT/RANDOM.REP", bytes);
  const std::string printer = scenario.Dir() + "/lpt.txt";
  const RunResult result = scenario.Run(std::string(SkipSplash) + OpenViewer +
                                            "key alt+p\nwait 600\nkey y\nwait 300\n" + CloseAndQuit,
                                        Options({"--printer", printer}));
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const std::string printed = scenario.ReadFile("lpt.txt");
  std::vector<std::string> lines;
  for (size_t at = 0; at < printed.size();) {
    const size_t end = printed.find("\r\n", at);
    // An assertion that stops the test, because the steps below need a real position for the end
    // of the line.
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(printed.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 10u) << "two empty lines and the report's eight";
  size_t questionMarks = 0;
  for (const std::string& line : lines) {
    for (const char c : line) {
      // The conversion to uint8_t makes a failure name a byte such as 200 by that number, not as a
      // negative one where char is signed.
      EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << static_cast<int>(static_cast<uint8_t>(c));
      questionMarks += c == '?';
    }
  }
  // Without this the test could pass on a printout that had merely dropped the unprintable bytes
  // instead of replacing them.
  EXPECT_GT(questionMarks, 0u) << "the random bytes held bytes that are not printable";
}

}  // namespace
