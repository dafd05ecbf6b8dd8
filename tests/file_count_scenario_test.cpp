// Alt+F on the main screen, run headless: the file-name dialog, the file check with its error
// panel and beep, the count, the report file and the report dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deep_folder.h"
#include "machine/graphics.h"
#include "read_error_shim.h"
#include "reports/report_file.h"
#include "reports/report_state.h"
#include "scenario.h"
#include "screen_text.h"
#include "shrink_shim.h"
#include "small_disk.h"

namespace {

// A line of black text on the report dialog's grey, with the rest of its row empty.
int WrongReportRow(const Shot& shot, int y, const std::string& text, int x = 180) {
  // Checking from x 170 to 450 and over the eight pixel rows from y means that stray pixels beside
  // the text count as wrong too. Cells are 8 pixels wide, so a text of up to 33 cells from x 180
  // ends at x 443 or before and fits inside the rectangle.
  return WrongPixels(shot, 170, y, 450, y + 7, 7, {{x, y, text, 0}});
}

// The report dialog's line that names the report file, centred.
int WrongReportNameRow(const Shot& shot, const std::string& reportName) {
  const std::string line = " Report => " + reportName;
  // Half a cell is 4 pixels, so the line is centred on x 320. For LETTER.REP it has 21 characters,
  // leading blank included, and starts at 320 - 84 = 236.
  return WrongReportRow(shot, 280, line, 320 - 4 * static_cast<int>(line.size()));
}

// The error panel's text, yellow over its black copy one pixel up and to the left, on green.
int WrongErrorText(const Shot& shot) {
  // Twenty cells from x 240 end at x 399, which centres the text on x 320. The black copy is
  // listed first because the yellow text lies over it where the two overlap.
  return WrongPixels(
      shot, 224, 190, 416, 210, 2,
      {{239, 196, "Error Opening File !", 0}, {240, 197, "Error Opening File !", 14}});
}

// The first speaker event that --log recorded.
std::string FirstLogLine(const std::string& log) {
  // A log that cannot be opened or is empty gives an empty string, which then fails the caller's
  // ends_with check.
  std::ifstream in(log);
  std::string first;
  std::getline(in, first);
  return first;
}

std::string Scrambled(std::string_view plain) {
  // The same seeds are passed for each line, so the expected bytes of a line can be built without
  // regard to the lines before it.
  return ScrambleText('E', ReportSeedFirst, ReportSeedLast, plain);
}

// The bytes of the report file of a count with these plain lines 3 to 8.
std::string ReportBytes(const std::vector<std::string>& lines) {
  // The 35 blanks centre the nine-character heading on an 80-column line. They stay plain, as do
  // the line ends; the heading and its underline are scrambled apart from them.
  const std::string blanks(35, ' ');
  std::string bytes =
      blanks + Scrambled("qUiLLmArK") + "\r\n" + blanks + Scrambled("~~~~~~~~~") + "\r\n";
  for (const std::string& line : lines) bytes += Scrambled(line) + "\r\n";
  return bytes;
}

// The DOS name of the scenario's folder, which lies in /tmp and has an 8.3-clean name.
std::string DosDir(const Scenario& scenario) {
  std::string name = std::filesystem::path(scenario.Dir()).filename().string();
  // toupper is undefined for a negative char, so the value passes through unsigned char first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "C:\\TMP\\" + name;
}

// REPORT has to exist, since the iterator throws when the folder is missing; a test that expects
// an empty result therefore also shows that the folder was made. Directory order is unspecified,
// which does no harm while callers expect one name at most.
std::vector<std::string> ReportFolder(const Scenario& scenario) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scenario.Dir() + "/REPORT")) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// A fixed clock makes the dated lines predictable. The date comes out day first without leading
// zeros, 5/3/2024, and the time as four digits without a colon, 0905.
const std::vector<std::string> Clock{"--clock", "2024-03-05T09:05"};

// Types the name into the file-name dialog and shoots the report dialog that follows.
std::string CountScript(const std::string& name) {
  // The waits let the file-name dialog open before the name is typed, and let the report dialog
  // close before Alt+Q ends the run. The shot comes straight after Enter, while the report dialog
  // is up.
  return std::string(SkipSplash) + "key alt+f\nwait 400\ntype " + name +
         "\nkey enter\nshot report\nkey esc\nwait 300\nkey alt+q\n";
}

// The report dialog is shot at five moments around its life: before it, when open, after keys it
// ignores, while ESC is held drawn pressed, and after it has closed. The pictures are compared
// with each other as well as with fixed pixels.
TEST(FileCount, ATypedNameIsCountedReportedAndShown) {
  Scenario scenario;
  std::string text;
  // Each line is 80 letters and a line end, so the file has 500 * 82 = 41000 bytes, of which 500 *
  // 80 = 40000 are counted. The character figure shown is half of that, 20000.
  for (int line = 0; line < 500; ++line) text += std::string(80, 'a') + "\r\n";
  scenario.WriteFile("LETTER.TXT", text);
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                            "shot before\nkey alt+f\nwait 400\ntype LETTER.TXT\n"
                                            "key enter\nshot report\nkey p\nkey enter\nwait 200\n"
                                            "shot unchanged\nkey esc\nwait 50\nshot escape\n"
                                            "wait 300\nshot after\nkey alt+q\n",
                                        Clock);
  // Later checks read shots and files the run leaves behind, so a failed run stops the test here
  // with its own error text.
  ASSERT_EQ(result.exitCode, 0) << result.errorText;

  const Shot report = scenario.LoadShot("report");
  // An empty shot has to be ruled out before the comparisons below: two shots that both failed to
  // load could otherwise pass as equal.
  ASSERT_FALSE(report.Empty());
  EXPECT_EQ(WrongReportRow(report, 150, "Dated     : 5/3/2024"), 0);
  EXPECT_EQ(WrongReportRow(report, 165, "Time      : 0905"), 0);
  EXPECT_EQ(WrongReportRow(report, 180, "FileName  : LETTER.TXT"), 0);
  EXPECT_EQ(WrongReportRow(report, 195, "Location  : " + DosDir(scenario)), 0);
  EXPECT_EQ(WrongReportRow(report, 210, "FileSize  : 41000 bytes"), 0);
  EXPECT_EQ(WrongReportRow(report, 225, "Character : 20000"), 0) << "40,000 counted bytes";
  EXPECT_EQ(WrongReportRow(report, 100, "Report", 296), 0);
  EXPECT_EQ(WrongReportNameRow(report, "LETTER.REP"), 0);
  // The heading's black line with its white copy one pixel below and two to the right.
  EXPECT_EQ(report.At(180, 120), 0);
  // The black line covers x 180 to 440 on y 120, and its white copy x 182 to 442 on y 121. Hence
  // (442, 121) is white, while (181, 121) is still the panel's grey.
  EXPECT_EQ(report.At(440, 120), 0);
  EXPECT_EQ(report.At(442, 121), 15);
  EXPECT_EQ(report.At(181, 121), 7);
  // The panel, its frames and its shadow.
  EXPECT_EQ(report.At(170, 300), 7);
  EXPECT_EQ(report.At(300, 80), 15) << "raised frame";
  EXPECT_EQ(report.At(300, 85), 0) << "sunken frame";
  EXPECT_EQ(report.At(465, 300), 0) << "shadow";
  // Both buttons raised: white left edges.
  EXPECT_EQ(report.At(230, 359), 15);
  EXPECT_EQ(report.At(330, 359), 15);

  // Plain P leaves the dialog alone; printing takes Alt+P, which has its own test.
  EXPECT_EQ(scenario.LoadShot("unchanged").pixels, report.pixels) << "P and Enter do nothing";
  // The shot is taken 50 ms after the key, while the button is still drawn pressed and the dialog
  // is not yet gone. A longer wait in the script would miss this state.
  const Shot escape = scenario.LoadShot("escape");
  ASSERT_FALSE(escape.Empty());
  EXPECT_EQ(escape.At(330, 359), 0) << "ESC drawn pressed";
  EXPECT_EQ(escape.At(230, 359), 15);
  const Shot before = scenario.LoadShot("before");
  ASSERT_FALSE(before.Empty());
  EXPECT_EQ(scenario.LoadShot("after").pixels, before.pixels) << "the screen as it was";

  // The file's labels differ from the dialog's: "Size :" here stands beside "FileSize  :" there.
  // Both are written out in full, so a change to one does not slip through by way of the other.
  EXPECT_EQ(scenario.ReadFile("REPORT/LETTER.REP"),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : LETTER.TXT",
                         "Loc  : " + DosDir(scenario), "Size : 41000 bytes", "Char : 20000"}));
}

// The run names a file in the scenario's folder as the printer, which lets the printout be read
// back afterwards. No clock is set, so the dated rows are left unchecked.
TEST(FileCount, AltPPressesPrintAndTheDialogStaysAfterThePrintout) {
  Scenario scenario;
  scenario.WriteFile("A.TXT", "abc");
  const RunResult result =
      scenario.Run(std::string(SkipSplash) +
                       "key alt+f\nwait 400\ntype A.TXT\nkey enter\nshot report\n"
                       "key alt+p\nwait 50\nshot press\nwait 200\nkey x\nwait 200\nshot raised\n"
                       "key esc\nwait 300\nkey alt+q\n",
                   {"--printer", scenario.Dir() + "/lpt1.prn"});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  const Shot press = scenario.LoadShot("press");
  ASSERT_FALSE(press.Empty());
  // The left edge of the Print button at x 230 turns from white to black while it is pressed; the
  // ESC button at x 330 must not change with it.
  EXPECT_EQ(press.At(230, 359), 0) << "Print drawn pressed";
  EXPECT_EQ(press.At(330, 359), 15);
  // Both shots come from the same run, so the whole picture can be compared although its date and
  // time are not fixed.
  EXPECT_EQ(scenario.LoadShot("raised").pixels, report.pixels);
  // Three counted bytes halve to 1, rounded down. The printout is plain text, unlike the report
  // file, so its line is searched for as it stands.
  EXPECT_NE(scenario.ReadFile("lpt1.prn").find("Characters : 1\r\n"), std::string::npos);
}

TEST(FileCount, TheDialogBlinksAndEscapeAtOnceGivesTheErrorPanelAndBeep) {
  Scenario scenario;
  const std::string log = scenario.Dir() + "/.tone";
  // The two shots are 300 ms apart, at about 420 and 720 ms after Alt+F, and so fall into
  // different phases of the cursor's blinking. Moving either wait can put both into the same
  // phase.
  const RunResult result = scenario.Run(std::string(SkipSplash) +
                                            "shot before\nkey alt+f\nwait 420\nshot on\n"
                                            "wait 300\nshot off\nkey esc\nshot panel\nkey x\n"
                                            "wait 100\nshot after\nkey alt+q\n",
                                        {"--log", log});
  ASSERT_EQ(result.exitCode, 0) << result.errorText;

  const Shot on = scenario.LoadShot("on");
  const Shot off = scenario.LoadShot("off");
  ASSERT_FALSE(on.Empty());
  ASSERT_FALSE(off.Empty());
  // The field at (180, 190) with the cursor one pixel right of the first cell.
  EXPECT_EQ(WrongPixels(on, 184, 193, 460, 204, 7, {{186, 195, "_", 0}}), 0) << "cursor shown";
  EXPECT_EQ(WrongPixels(off, 184, 193, 460, 204, 7, {}), 0) << "cursor hidden";
  EXPECT_EQ(WrongPixels(on, 170, 170, 470, 186, 5, {{180, 175, "FILENAME", 15}}), 0);
  EXPECT_EQ(on.At(495, 245), 0) << "the panel's shadow";

  const Shot panel = scenario.LoadShot("panel");
  ASSERT_FALSE(panel.Empty());
  EXPECT_EQ(WrongErrorText(panel), 0);
  EXPECT_EQ(panel.At(300, 180), 15) << "raised frame";
  EXPECT_EQ(panel.At(300, 220), 0);
  EXPECT_EQ(panel.At(300, 185), 0) << "sunken frames";
  EXPECT_EQ(panel.At(300, 186), 0);
  EXPECT_EQ(panel.At(300, 214), 15);
  // The key pressed on the panel closes it, and the 100 ms wait gives a wrongly started count time
  // to show up in the last shot.
  EXPECT_EQ(scenario.LoadShot("after").pixels, scenario.LoadShot("before").pixels)
      << "no count follows the refused name";

  std::ifstream in(log);
  // A log with fewer events leaves the words below empty, so the string checks fail instead of the
  // times passing by chance.
  long toneMs = -1;
  long quietMs = -1;
  std::string tone;
  std::string hz;
  std::string quiet;
  in >> toneMs >> tone >> hz >> quietMs >> quiet;
  EXPECT_EQ(tone + " " + hz, "tone 1000");
  EXPECT_EQ(quiet, "quiet");
  // A log line holds its time in milliseconds first, so the difference of the two times is the
  // length of the beep.
  EXPECT_EQ(quietMs - toneMs, 100);
  std::string more;
  EXPECT_FALSE(in >> more) << "one beep only";
  // Leaving the dialog with ESC must not produce a report under an empty or default name.
  EXPECT_TRUE(ReportFolder(scenario).empty());
}

// The first member labels the failure messages; the second goes into the script as it is, so it
// must not hold a line break.
struct RefusedCase {
  const char* name;
  const char* typed;
};

// Each case starts with a new scenario, so the log's first event and the report folder can come
// from no other case.
TEST(FileCount, RefusedNamesShowTheErrorPanelAndWriteNoReport) {
  const std::vector<RefusedCase> cases{
      {"a mask of all text files", "*.TXT"},
      {"a question mark", "A.TX?"},
      {"a hidden file", ".secret"},
      {"a missing file", "MISSING.TXT"},
      {"a FIFO", "PIPE"},
      {"a missing drive", "Q:\\A.TXT"},
  };
  for (const RefusedCase& c : cases) {
    Scenario scenario;
    // The files are there so that each refusal has the right cause: both masks would match A.TXT,
    // and .secret exists but is hidden. For the missing drive, A.TXT in the start-up folder must
    // not be taken in its place.
    scenario.WriteFile("A.TXT", "abc\r\n");
    scenario.WriteFile(".secret", "abc\r\n");
    // Opening a FIFO for reading blocks until there is a writer. A program that tried to count it
    // would hang here, so it has to be refused by its type.
    ASSERT_EQ(mkfifo((scenario.Dir() + "/PIPE").c_str(), 0644), 0);
    const std::string log = scenario.Dir() + "/.tone";
    const RunResult result =
        scenario.Run(std::string(SkipSplash) + "key alt+f\nwait 400\ntype " + c.typed +
                         "\nkey enter\nshot panel\nkey x\nwait 100\n"
                         "key alt+q\n",
                     {"--log", log});
    ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.errorText;
    const Shot panel = scenario.LoadShot("panel");
    ASSERT_FALSE(panel.Empty()) << c.name;
    EXPECT_EQ(WrongErrorText(panel), 0) << c.name;
    const std::string first = FirstLogLine(log);
    // The time at the start of the line varies from run to run, so the end of the line alone is
    // compared.
    EXPECT_TRUE(first.ends_with(" tone 1000")) << c.name << ": " << first;
    EXPECT_TRUE(ReportFolder(scenario).empty()) << c.name;
  }
}

// A file cut short while it is counted, or whose reading fails part-way while it keeps its
// size, cannot be read: no figure, no report, and the error panel with its beep as for a file
// that cannot be opened; the earlier report stays.
TEST(FileCount, AFileThatCannotBeReadWholeShowsTheErrorPanelAndKeepsTheEarlierReport) {
  struct UnreadCase {
    const char* name;
    // Fault and Refuse are handed to FailingReads, which leaves the file's size as it is.
    FailingMaps maps;  // Pass: cut short instead
  };
  for (const UnreadCase& c : {UnreadCase{"cut short", FailingMaps::Pass},
                              UnreadCase{"a mapped read fails", FailingMaps::Fault},
                              UnreadCase{"a read in blocks fails", FailingMaps::Refuse}}) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    // The file has 3 MiB and the trouble starts at 1 MiB, so a good part can be read first. A
    // figure for that part would be wrong, and must not be shown or stored.
    scenario.WriteFile("UNREAD.TXT", std::string(size_t{3} << 20, 'x'));
    scenario.WriteFile("REPORT/UNREAD.REP", "the earlier report\r\n");
    const std::string log = scenario.Dir() + "/.tone";
    const std::string script = std::string(SkipSplash) +
                               "shot before\nkey alt+f\nwait 400\ntype UNREAD.TXT\n"
                               "key enter\nshot panel\nkey x\nwait 400\nshot after\n"
                               "key alt+q\n";
    RunResult result;
    if (c.maps == FailingMaps::Pass) {
      // The object needs a name: an unnamed temporary would be destroyed at the end of its own
      // statement, before the program runs. The same holds for the one in the other branch.
      const CutWhileCounted cut("UNREAD.TXT", size_t{1} << 20);
      result = scenario.Run(script, {"--log", log});
    } else {
      const FailingReads failing("/UNREAD.TXT", size_t{1} << 20, c.maps);
      result = scenario.Run(script, {"--log", log});
    }
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(WrongErrorText(scenario.LoadShot("panel")), 0);
    const std::string first = FirstLogLine(log);
    EXPECT_TRUE(first.ends_with(" tone 1000")) << first;
    const Shot before = scenario.LoadShot("before");
    ASSERT_FALSE(before.Empty());
    // The script waits 400 ms after the panel is closed, long enough for a report dialog to appear
    // if the count had gone on.
    EXPECT_EQ(scenario.LoadShot("after").pixels, before.pixels) << "no report dialog";
    EXPECT_EQ(scenario.ReadFile("REPORT/UNREAD.REP"), "the earlier report\r\n");
    // Comparing the folder's whole content also catches a temporary file left beside the earlier
    // report.
    EXPECT_EQ(ReportFolder(scenario), std::vector<std::string>{"UNREAD.REP"});
  }
}

// A directory passes the file check but has no bytes to count, so both figures are 0. Its name has
// no extension, and the report's is simply added: SUB.REP.
TEST(FileCount, ADirectoryIsAcceptedWithSize0) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/SUB");
  const RunResult result = scenario.Run(CountScript("SUB"), Clock);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  EXPECT_EQ(WrongReportRow(report, 180, "FileName  : SUB"), 0);
  EXPECT_EQ(WrongReportRow(report, 210, "FileSize  : 0 bytes"), 0);
  EXPECT_EQ(WrongReportRow(report, 225, "Character : 0"), 0);
  EXPECT_EQ(scenario.ReadFile("REPORT/SUB.REP"),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : SUB",
                         "Loc  : " + DosDir(scenario), "Size : 0 bytes", "Char : 0"}));
}

TEST(FileCount, AFileOver4GiBShowsItsTrueSize) {
  Scenario scenario;
  // Sparse: a byte 26 first, so the count stops at once.
  scenario.WriteFile("BIG.DAT", "\x1a");
  // The shift is done in 64 bits because 5 * 2^30 does not fit an int. Growing the file this way
  // leaves a hole after its first byte, so it takes next to no disk space.
  ASSERT_EQ(truncate((scenario.Dir() + "/BIG.DAT").c_str(), int64_t{5} << 30), 0);
  const RunResult result = scenario.Run(CountScript("BIG.DAT"), Clock);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  // A size cut to 32 bits would show 1073741824 here, which is 5368709120 less 2^32.
  EXPECT_EQ(WrongReportRow(report, 210, "FileSize  : 5368709120 bytes"), 0);
  // The byte 26 ends the text for the count though not for the size, so nothing after it is read
  // as characters.
  EXPECT_EQ(WrongReportRow(report, 225, "Character : 0"), 0);
}

TEST(FileCount, TheRootOfDriveCGivesTheLocationC) {
  Scenario scenario;
  scenario.WriteFile("LETTER.DOC", "Dear editor,\r\n");
  std::vector<std::string> options = Clock;
  // The option makes the scenario's folder the root of C:, which turns LETTER.DOC into a file of
  // the root directory. Clock is shared by the tests, so the option goes into a copy.
  options.insert(options.end(), {"--drive", "C=" + scenario.Dir()});
  const RunResult result = scenario.Run(CountScript("C:\\LETTER.DOC"), options);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  EXPECT_EQ(WrongReportRow(report, 195, "Location  : C:"), 0);
  // Of the 14 bytes, the line end and the blank are not counted. That leaves 11, and half of it
  // rounded down is 5.
  EXPECT_EQ(WrongReportRow(report, 225, "Character : 5"), 0);
  EXPECT_EQ(WrongReportNameRow(report, "LETTER.REP"), 0);
  // The location ends at the colon, without the root's backslash. The report takes the file's name
  // with .REP in place of .DOC.
  EXPECT_EQ(scenario.ReadFile("REPORT/LETTER.REP"),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : LETTER.DOC",
                         "Loc  : C:", "Size : 14 bytes", "Char : 5"}));
}

// DOS names ignore case, so a plain file called report takes the place of the REPORT folder. The
// count must go through without it and leave that file untouched.
TEST(FileCount, AMissingReportFolderStillShowsTheDialog) {
  Scenario scenario;
  scenario.WriteFile("report", "mine\n");  // stops the folder from being made
  scenario.WriteFile("A.TXT", "abcd");
  const RunResult result = scenario.Run(CountScript("A.TXT"), Clock);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  EXPECT_EQ(WrongReportRow(report, 225, "Character : 2"), 0);
  EXPECT_EQ(scenario.ReadFile("report"), "mine\n");
}

// A start-up folder five levels below the scenario's, holding NOTE.TXT of "xyz"; its DOS
// path is longer than 50 characters.
struct LongStartFolder {
  std::string host;  // below the scenario's folder, with a leading "/"
  std::string dos;
};

LongStartFolder MakeDeepFolder(const Scenario& scenario) {
  // The five parts are clean 8.3 names, so their DOS names are the same letters in upper case.
  // They add 45 characters to the seven of "C:\TMP\", which is over 50 even before the scenario's
  // own folder name.
  const std::string deep = "/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee";
  std::filesystem::create_directories(scenario.Dir() + deep);
  // Paths given to the scenario are relative to its folder, so the leading slash is dropped.
  scenario.WriteFile(deep.substr(1) + "/NOTE.TXT", "xyz");
  return {deep, DosDir(scenario) + "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE"};
}

// quillmark FILE: the splash runs its whole course untouched, and then FILE's report dialog is
// what the user sees first; the name is never cut to the dialog's 35 characters.
TEST(FileCount, AFileNamedOnTheCommandLineIsCountedOnceTheSplashHasGone) {
  Scenario scenario;
  const LongStartFolder folder = MakeDeepFolder(scenario);
  // The operand for this file is written ./count, since the bare word would be read as the
  // subcommand.
  scenario.WriteFile("count", "abcd\r\n");
  scenario.WriteFile("a long letter.text", "Dear Anna\r\n");
  struct OpenCase {
    std::string name;
    std::string operand;
    std::string report;  // the report file
    std::string nameLine;
    std::string location;
    std::string sizeLine;
    std::string charLine;
  };
  // In the last case blanks are dropped, the name is cut to six characters plus ~1, and the
  // extension to three: "a long letter.text" becomes ALONGL~1.TEX. Its ten letters and one blank
  // apart, 11 bytes hold 8 counted ones, so the figure is 4.
  const std::vector<OpenCase> cases{
      {"a deep relative path", folder.host.substr(1) + "/NOTE.TXT", "NOTE.REP", "NOTE.TXT",
       folder.dos, "3 bytes", "1"},
      {"a file named like a subcommand", "./count", "COUNT.REP", "COUNT", DosDir(scenario),
       "6 bytes", "2"},
      {"an absolute host path with a long name", scenario.Dir() + "/a long letter.text",
       "ALONGL~1.REP", "ALONGL~1.TEX", DosDir(scenario), "11 bytes", "4"},
  };
  // SkipSplash is left out on purpose, as the splash has to run its course. The second shot comes
  // after 11 seconds, when the splash is over and the report dialog stands without a key being
  // pressed.
  const std::string splashScript = "wait 5000\nshot splash\nwait 6000\nshot report\n";
  // A run without an operand supplies the reference picture of the splash, which the runs with one
  // must match pixel for pixel.
  ASSERT_EQ(scenario.Run(splashScript + "key esc\nwait 300\nkey alt+q\n", Clock).exitCode, 0);
  const Shot plainSplash = scenario.LoadShot("splash");
  ASSERT_FALSE(plainSplash.Empty());
  // The cases share one scenario and so one REPORT folder. Their report names have to differ, or a
  // later case could read an earlier one's file; the shots are overwritten by each run and loaded
  // again.
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = Clock;
    options.push_back(c.operand);
    const RunResult result =
        scenario.Run(splashScript + "key esc\nwait 300\nshot after\nkey alt+q\n", options);
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(scenario.LoadShot("splash").pixels, plainSplash.pixels) << "the splash at 5 s";
    const Shot report = scenario.LoadShot("report");
    ASSERT_FALSE(report.Empty());
    EXPECT_EQ(WrongReportRow(report, 180, "FileName  : " + c.nameLine), 0);
    EXPECT_EQ(WrongReportNameRow(report, c.report), 0);
    EXPECT_EQ(
        scenario.ReadFile("REPORT/" + c.report),
        ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : " + c.nameLine,
                     "Loc  : " + c.location, "Size : " + c.sizeLine, "Char : " + c.charLine}));
  }
}

// A FILE that cannot be counted ends the runner before any window opens (there is no display
// here, so a window would end with 1), with one line naming it.
TEST(FileCount, AFileNamedOnTheCommandLineThatNoDriveReachesEndsWith2) {
  Scenario scenario;
  // The drive's root is a folder below the scenario's, which leaves outside.txt existing on the
  // host but out of the drive's reach.
  scenario.WriteFile("drive/A.TXT", "a");
  scenario.WriteFile("outside.txt", "b");
  // The child process inherits the environment, so the variables are removed here. They stay
  // removed for the tests that follow in the same process.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const std::string drive = "C=" + scenario.Dir() + "/drive";
  const std::vector<std::pair<std::string, std::string>> cases{
      {scenario.Dir() + "/drive/MISSING.TXT", "No such file or directory"},
      {scenario.Dir() + "/outside.txt", "no drive reaches it (see --drive)"},
  };
  for (const auto& [file, why] : cases) {
    // No --headless is given, for the check has to come before a window would open. Exit code 2
    // tells this end apart from the 1 of a failed window.
    const RunResult result = RunQuillmark({"--drive", drive, file}, scenario.Dir() + "/drive");
    EXPECT_EQ(result.exitCode, 2) << file;
    EXPECT_EQ(result.errorText, "quillmark: " + file + ": " + why + "\n");
  }
  // Even the REPORT folder must not be made, which shows that the operand is checked before the
  // start-up work on the disk.
  EXPECT_FALSE(scenario.Exists("drive/REPORT")) << "nothing written";
}

TEST(FileCount, AStartUpFolderDeeperThan50CharactersKeepsItsReports) {
  Scenario scenario;
  const LongStartFolder folder = MakeDeepFolder(scenario);
  const std::string& deep = folder.host;
  const std::string& dosDir = folder.dos;
  // The folder's length depends on the scenario's name, so the condition the test is about is
  // checked before the run.
  ASSERT_GT(dosDir.size(), 50u);
  const std::string scriptPath = scenario.Dir() + "/.deep-script";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the program reads it.
  std::ofstream(scriptPath) << CountScript("NOTE.TXT");
  // The program is started directly because its start-up folder has to be the deep one, not the
  // scenario's own.
  const RunResult result = RunQuillmark(
      {"--headless", "--script", scriptPath, "--clock", "2024-03-05T09:05"}, scenario.Dir() + deep);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(scenario.ReadFile(deep.substr(1) + "/REPORT/NOTE.REP"),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : NOTE.TXT", "Loc  : " + dosDir,
                         "Size : 3 bytes", "Char : 1"}));
}

// Counts T.TXT of the scenario's folder, named by its DOS path, from a start-up folder deep
// below it, then x.txt of the start-up folder, which may be missing, then lists all files there
// and leaves the listing; the shots and the script lie outside the deep tree.
RunResult CountFromDeepFolder(const Scenario& scenario, const DeepFolder& deep) {
  scenario.WriteFile("T.TXT", "ab c\r\n");
  const std::string scriptPath = scenario.Dir() + "/.deep-script";
  // The same keys serve whether x.txt exists or not: ESC closes the report dialog in one case and
  // the error panel in the other. T.TXT is typed with its full path because it lies far above the
  // start-up folder.
  std::ofstream(scriptPath) << std::string(SkipSplash) + "key alt+f\nwait 400\ntype " +
                                   DosDir(scenario) +
                                   "\\T.TXT\nkey enter\nshot report\nkey esc\nwait 300\n"
                                   "key alt+f\nwait 400\ntype x.txt\nkey enter\nshot here\n"
                                   "key esc\nwait 300\nkey f3\nshot listing\nkey esc\nkey alt+q\n";
  std::vector<std::string> args{"--headless", "--script", scriptPath, "--shots",
                                scenario.ShotsDir()};
  args.insert(args.end(), Clock.begin(), Clock.end());
  return RunQuillmark(args, deep.Path());
}

TEST(FileCount, AStartUpFolderOverAThousandCharactersDeepKeepsItsReportsInItsOwnFolder) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/deep");
  const DeepFolder deep(scenario.Dir() + "/deep", 122);
  ASSERT_TRUE(deep.Made());
  ASSERT_GT(deep.Path().size(), 1100u);
  // The snapshot has to be taken after the tree is made and before the run, so that the difference
  // holds the program's own changes and nothing else.
  const std::string before = deep.Tree();
  const RunResult result = CountFromDeepFolder(scenario, deep);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const std::vector<std::string> changes = DeepFolder::Changes(before, deep.Tree());
  // x.txt is missing here, so the second name typed adds no report. Two entries remain, the REPORT
  // folder and the report of T.TXT, and both must lie at level 122, the deepest.
  ASSERT_EQ(changes.size(), 2u) << testing::PrintToString(changes);
  EXPECT_EQ(changes[0], "+122/REPORT d");
  // Just the beginning is compared, up to the mark for a file; the content is checked below.
  EXPECT_TRUE(changes[1].starts_with("+122/REPORT/T.REP f ")) << changes[1];
  EXPECT_EQ(deep.ReadFile("REPORT/T.REP"),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : T.TXT",
                         "Loc  : " + DosDir(scenario), "Size : 6 bytes", "Char : 1"}));
  EXPECT_FALSE(scenario.Exists("REPORT")) << "none outside the deep tree either";
}

// Deeper than a DOS path goes (over 5,000 bytes), the start-up folder's REPORT cannot be named
// whole: nothing is written, neither a report nor the listing file, and the report dialog shows
// all the same. Its own files are listed and counted, reached from the folder itself.
TEST(FileCount, AStartUpFolderDeeperThanPathsGoListsAndCountsItsFilesAndWritesNothing) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/deep");
  const DeepFolder deep(scenario.Dir() + "/deep", 580);
  ASSERT_TRUE(deep.Made());
  ASSERT_GT(deep.Path().size(), 5200u);
  // The file has to be written before the snapshot below, or it would itself appear as a change.
  deep.WriteFile("x.txt", "ab c d\r\n");
  const std::string before = deep.Tree();
  const RunResult result = CountFromDeepFolder(scenario, deep);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(WrongReportRow(scenario.LoadShot("report"), 180, "FileName  : T.TXT"), 0);
  const Shot here = scenario.LoadShot("here");
  ASSERT_FALSE(here.Empty());
  EXPECT_EQ(WrongReportRow(here, 180, "FileName  : x.txt"), 0) << "as typed";
  EXPECT_EQ(WrongReportRow(here, 210, "FileSize  : 8 bytes"), 0);
  // Four letters are left of the 8 bytes once the two blanks and the line end are taken off, and
  // half of that is 2.
  EXPECT_EQ(WrongReportRow(here, 225, "Character : 2"), 0);
  const Shot listing = scenario.LoadShot("listing");
  ASSERT_FALSE(listing.Empty());
  // The listing gives the name in upper case, while the dialog above keeps it as typed.
  EXPECT_EQ(WrongPixels(listing, 36, 92, 581, 99, 7, {{38, 92, "X.TXT", 0}}), 0)
      << "the pane's first line";
  EXPECT_EQ(DeepFolder::Changes(before, deep.Tree()), std::vector<std::string>{});
  EXPECT_FALSE(scenario.Exists("REPORT"));
  // The listing's file must not be put into the scenario's folder as a way out either.
  EXPECT_FALSE(scenario.Exists("SCREEN.SWP"));
}

// The pixels of the two shots that differ outside the rectangle (x1, y1)-(x2, y2).
int ChangedOutside(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The rectangle's edges count as inside. Both shots must have been loaded, which the caller
      // checks first.
      const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      changed += !inside && a.At(x, y) != b.At(x, y);
    }
  }
  return changed;
}

TEST(FileCount, ADeepLocationIsCutInsideTheDialogAndLeavesNothingBehind) {
  Scenario scenario;
  const LongStartFolder folder = MakeDeepFolder(scenario);
  const std::string& deep = folder.host;
  const std::string row = "Location  : " + folder.dos;
  const std::string scriptPath = scenario.Dir() + "/.deep-script";
  std::ofstream(scriptPath) << std::string(SkipSplash) +
                                   "shot before\nkey alt+f\nwait 400\ntype NOTE.TXT\n"
                                   "key enter\nshot report\nkey esc\nwait 300\nshot after\n"
                                   "key alt+q\n";
  const RunResult result =
      RunQuillmark({"--headless", "--script", scriptPath, "--shots", scenario.ShotsDir()},
                   scenario.Dir() + deep);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot before = scenario.LoadShot("before");
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(before.Empty());
  ASSERT_FALSE(report.Empty());
  // 34 cells from x 180 end at x 451; the 35th would cross the sunken frame at 456.
  EXPECT_EQ(WrongPixels(report, 170, 195, 455, 202, 7, {{180, 195, row.substr(0, 34), 0}}), 0);
  EXPECT_EQ(ChangedOutside(report, before, 159, 79, 471, 411), 0)
      << "nothing drawn outside the saved rectangle";
  // A location drawn past the rectangle that the dialog saves would stay on the desktop after
  // closing, and would show here.
  EXPECT_EQ(scenario.LoadShot("after").pixels, before.pixels) << "the desktop as it was";
}

// Parts reached by a host name that DOS could not hold are given as their 8.3 names, so the
// dialog, the report's name and its stored lines agree with the listing; parts typed as DOS
// names stay as typed.
struct HostNameCase {
  // Also the last part of the test's name, so it may hold letters and digits but no blanks or
  // dashes.
  const char* name;
  const char* file;  // under the start-up folder
  const char* typed;
  const char* nameRow;
  const char* locationRow;  // nullptr: the start-up folder
  const char* reportName;   // as the dialog shows it; the host file is named in upper case
};

// GoogleTest finds this function by the type of its argument and prints the case's name in
// messages; without it the struct would appear as raw bytes.
void PrintTo(const HostNameCase& c, std::ostream* out) {
  *out << c.name;
}

class HostNames : public testing::TestWithParam<HostNameCase> {};

TEST_P(HostNames, AreStoredAsTheir83Names) {
  const HostNameCase& c = GetParam();
  Scenario scenario;
  // For a file directly in the scenario's folder the parent already exists, and the call does
  // nothing.
  std::filesystem::create_directories(
      std::filesystem::path(scenario.Dir() + "/" + c.file).parent_path());
  scenario.WriteFile(c.file, "abcd");
  const RunResult result = scenario.Run(CountScript(c.typed), Clock);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot report = scenario.LoadShot("report");
  ASSERT_FALSE(report.Empty());
  // The scenario's folder is not known when the table of cases is built, so nullptr stands for it
  // there and is replaced here.
  const std::string location = c.locationRow != nullptr ? c.locationRow : DosDir(scenario);
  EXPECT_EQ(WrongReportRow(report, 180, std::string("FileName  : ") + c.nameRow), 0);
  EXPECT_EQ(WrongReportRow(report, 195, "Location  : " + location), 0);
  EXPECT_EQ(WrongReportNameRow(report, c.reportName), 0);
  std::string hostReport = c.reportName;
  // Just the file's name on the host is raised to upper case: a report shown as a.REP is stored as
  // A.REP, while the lines inside it keep a.txt as typed.
  for (char& ch : hostReport) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(ReportFolder(scenario), std::vector<std::string>{hostReport});
  EXPECT_EQ(scenario.ReadFile("REPORT/" + hostReport),
            ReportBytes({"Date : 5/3/2024", "Time : 0905", std::string("Name : ") + c.nameRow,
                         "Loc  : " + location, "Size : 4 bytes", "Char : 2"}));
}

INSTANTIATE_TEST_SUITE_P(
    FileCount, HostNames,
    testing::Values(HostNameCase{"LongNameWithBlanks", "my long essay.txt", "my long essay.txt",
                                 "MYLONG~1.TXT", nullptr, "MYLONG~1.REP"},
                    HostNameCase{"NonAsciiFolderTypedRelative", "aa\xc3\xb1/a.txt",
                                 "aa\xc3\xb1\\a.txt", "a.txt", "AA~1", "a.REP"},
                    HostNameCase{"DosNamesStayAsTyped", "sub/Note.txt", "SuB\\nOtE.tXt", "nOtE.tXt",
                                 "SuB", "nOtE.REP"}),
    [](const testing::TestParamInfo<HostNameCase>& tested) {
      return std::string(tested.param.name);
    });

// A stored location too long for SelectedFile is refused whole: its cut form, which here
// names the file a.tx, is never counted in its place.
TEST(FileCount, RefreshOfALocationTooLongToHoldShowsTheErrorPanelAndKeepsTheReport) {
  Scenario scenario;
  scenario.WriteFile("a.txt", "abcd");
  scenario.WriteFile("a.tx", "abcdefgh");
  // With "\\a.txt" after it, one character or two more than SelectedFile holds.
  std::string location = ".";
  while (location.size() + 6 <= PathCapacity) location += "\\.";
  // Every added "\." means the same folder again, so the location is too long but would otherwise
  // lead to a.txt. The stored report is well formed, which leaves the length as the one reason for
  // a refusal.
  const std::string report = ReportBytes({"Date : 5/3/2024", "Time : 0905", "Name : a.txt",
                                          "Loc  : " + location, "Size : 4 bytes", "Char : 2"});
  scenario.WriteFile("REPORT/A.REP", report);
  // Alt+R opens the report viewer and Alt+E refreshes the report it shows, so the location comes
  // from the stored file and not from a typed name.
  const RunResult result =
      scenario.Run(std::string(SkipSplash) +
                       "key alt+r\nwait 400\nkey alt+e\nwait 100\nshot panel\nkey x\nwait 400\n"
                       "key esc\nwait 100\nkey alt+q\n",
                   Clock);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  const Shot panel = scenario.LoadShot("panel");
  ASSERT_FALSE(panel.Empty());
  EXPECT_EQ(WrongErrorText(panel), 0);
  // Counting a.tx by mistake would have changed the report to 8 bytes and 4 characters, as that
  // file is twice as long.
  EXPECT_EQ(scenario.ReadFile("REPORT/A.REP"), report);
}

TEST(FileCount, OnAFullDiskAnEarlierReportSurvivesAndNoEmptyReportIsLeft) {
  Scenario scenario;
  const SmallDisk disk(scenario.Dir() + "/disk", "256k");
  // A small disk cannot be set up on every machine, so the test is skipped with the reason given.
  if (!disk.Reason().empty()) GTEST_SKIP() << disk.Reason();
  const std::string home = scenario.Dir() + "/disk";
  scenario.WriteFile("disk/A.TXT", "abcd");
  scenario.WriteFile("disk/B.TXT", "abc");
  const std::string scriptPath = scenario.Dir() + "/.script-full";
  // The script is rewritten for each run and lies outside the small disk, as do the shots; both
  // can still be written once the disk is full.
  const auto run = [&](const std::string& script) {
    std::ofstream(scriptPath) << std::string(SkipSplash) + script + "key alt+q\n";
    return RunQuillmark({"--headless", "--script", scriptPath, "--shots", scenario.ShotsDir(),
                         "--clock", "2024-03-05T09:05"},
                        home);
  };
  ASSERT_EQ(
      run("key alt+f\nwait 400\ntype A.TXT\nkey enter\nwait 400\nkey esc\nwait 300\n").exitCode, 0);
  const std::string earlier = scenario.ReadFile("disk/REPORT/A.REP");
  // An empty text here would let the later comparison pass even if the report had been lost.
  ASSERT_FALSE(earlier.empty());
  // The longer text has to be written before the disk is filled. It would change the figure from 2
  // to 5, so a report that was overwritten could not equal the earlier one.
  scenario.WriteFile("disk/A.TXT", "abcdefghij");
  disk.Fill();

  const RunResult result =
      run("key alt+f\nwait 400\ntype A.TXT\nkey enter\nwait 400\nshot recount\nkey esc\n"
          "wait 300\nkey alt+f\nwait 400\ntype B.TXT\nkey enter\nwait 400\nkey esc\nwait 300\n"
          "key alt+r\nwait 400\nshot viewer\nkey esc\nwait 100\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(WrongReportRow(scenario.LoadShot("recount"), 225, "Character : 5"), 0)
      << "the dialog shows the count all the same";
  EXPECT_EQ(scenario.ReadFile("disk/REPORT/A.REP"), earlier) << "the earlier report is kept";
  std::vector<std::string> reports;
  // ReportFolder looks below the scenario's own folder, so the small disk's REPORT is read here
  // directly.
  for (const auto& entry : std::filesystem::directory_iterator(home + "/REPORT")) {
    reports.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(reports, std::vector<std::string>{"A.REP"}) << "no empty report, no temporary file";
  // The viewer has to agree with the folder: the failed report of B.TXT must not be counted among
  // those found.
  EXPECT_EQ(MissingTextPixels(scenario.LoadShot("viewer"), 264, 275, "1 file(s) found", 15), 0);
}

}  // namespace
