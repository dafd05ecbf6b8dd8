// The screen's words beside its pixels: a script's `text` on the program's real screens, the
// words one sees there and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

const std::string Letter = "Dear Sir,\r\nthank you for the letter of the 2nd.\r\nYours, A. B.\r\n";
const std::string CountLetter = "key alt+f\nwait 400\ntype LETTER.TXT\nkey enter\nwait 500\n";

constexpr const char* MenuBar =
    "qUiLLmArK\n"
    "File List Report About Quit\n"
    "Path C:\\\n";
constexpr const char* StatusLines =
    "<F1> About <F2> Change Path <F3> All Files <ESC> Cancel\n"
    "Coded & Designed by mIrtOl\n";

// The start-up folder is drive C:'s root, so that the path field reads C:\.
class ScreenWords : public ::testing::Test {
 protected:
  void SetUp() override { scenario_.WriteFile("LETTER.TXT", Letter); }

  void Run(const std::string& script) {
    const RunResult result =
        scenario_.Run(std::string(SkipSplash) + script + "key alt+q\n",
                      {"--drive", "C=" + scenario_.Dir(), "--clock", "2026-03-14T09:30"});
    ASSERT_EQ(result.exitCode, 0) << result.errorText;
    EXPECT_EQ(result.errorText, "");
  }
  std::string Words(const std::string& name) const {
    return scenario_.ReadFile(".shots/" + name + ".txt");
  }

  Scenario scenario_;
};

TEST_F(ScreenWords, TheMainScreenAndTheReportDialogReadAsTheyShow) {
  Run("text main\n" + CountLetter + "text report\nkey esc\nwait 300\ntext closed\n");
  EXPECT_EQ(Words("main"), std::string(MenuBar) + StatusLines);
  EXPECT_EQ(Words("report"), std::string(MenuBar) +
                                 "Report\n"
                                 "Dated : 14/3/2026\n"
                                 "Time : 0930\n"
                                 "FileName : LETTER.TXT\n"
                                 "Location : C:\n"
                                 "FileSize : 63 bytes\n"
                                 "Character : 23\n"
                                 "Report => LETTER.REP\n"
                                 "Print ESC\n" +
                                 StatusLines);
  EXPECT_EQ(Words("closed"), Words("main")) << "the dialog's region brought back what it covered";
}

// The cursor blinks in the next cell: black for 250 ms, then light grey for 300 ms. Neither is
// a word, so the words stay the same however it blinks.
TEST_F(ScreenWords, TheFieldReadsAsTypedWhateverTheCursorShows) {
  Run("key alt+f\nwait 400\ntype LETTER\nwait 100\nshot shown\ntext shown\nwait 300\n"
      "shot hidden\ntext hidden\ntype .TXT\ntext typed\nkey esc\nwait 300\nkey esc\nwait 300\n");
  // The cursor of the seventh cell: the field's text starts at x 185, at y 195.
  const int cursorX = 185 + 8 * 7 - 7;
  const Shot shown = scenario_.LoadShot("shown");
  const Shot hidden = scenario_.LoadShot("hidden");
  ASSERT_FALSE(shown.Empty());
  ASSERT_FALSE(hidden.Empty());
  EXPECT_GT(shown.Count(cursorX, 195, cursorX + 7, 202, 0), 0) << "the cursor shows";
  EXPECT_EQ(hidden.Count(cursorX, 195, cursorX + 7, 202, 0), 0) << "the cursor is hidden";
  const std::string field = std::string(MenuBar) + "FILENAME\nLETTER\n" + StatusLines;
  EXPECT_EQ(Words("shown"), field);
  EXPECT_EQ(Words("hidden"), field);
  // Held back as a shot is, until the program has taken every key typed before it.
  EXPECT_EQ(Words("typed"), std::string(MenuBar) + "FILENAME\nLETTER.TXT\n" + StatusLines);
}

TEST_F(ScreenWords, ABadNameReadsAsItsErrorPanelShowsIt) {
  Run("key alt+f\nwait 400\ntype NOPE.TXT\nkey enter\nwait 300\ntext error\nkey space\n"
      "wait 300\n");
  // The panel covers the end of the name and the foot of the field's label: what it cuts
  // into is not read.
  EXPECT_EQ(Words("error"),
            std::string(MenuBar) + "FILE\nNOP Error Opening File !\n" + StatusLines);
}

TEST_F(ScreenWords, TheViewerAndTheListingReadAsTheyShow) {
  scenario_.WriteFile("NOTES.TXT", "notes\r\n");
  Run(CountLetter +
      "key esc\nwait 300\nkey alt+r\nwait 1000\ntext viewer\nkey esc\nwait 400\n"
      "key f3\nwait 500\ntext listing\nkey esc\nwait 300\n");
  // The viewer's list and its details pane share lines: the first entry at y 168 and the
  // selected name at 170 read as one row.
  EXPECT_EQ(Words("viewer"), std::string(MenuBar) +
                                 "Report Viewer\n"
                                 "LETTER.REP LETTER.REP\n"
                                 "Date : 14/3/2026\n"
                                 "Time : 0930\n"
                                 "Name : LETTER.TXT\n"
                                 "Loc : C:\n"
                                 "Size : 63 bytes\n"
                                 "Char : 23\n"
                                 "1 file(s) found\n"
                                 "Print Reflesh Delete\n" +
                                 StatusLines);
  EXPECT_EQ(Words("listing"), std::string(MenuBar) +
                                  "LETTER.TXT NOTES.TXT\n"
                                  "SpaceBar *.* 2 files found\n" +
                                  StatusLines);
}

// As a shot is: a link under the name is replaced and what it leads to never written; a
// folder under the name fails in one line and the run goes on.
TEST_F(ScreenWords, ATextReplacesWhatHasItsNameAndNeverWritesThroughALink) {
  const std::string shots = scenario_.ShotsDir() + "/";
  scenario_.WriteFile("victim", "keep me");
  scenario_.WriteFile(".shots/plain.txt", "older words");
  std::filesystem::create_symlink("../victim", shots + "link.txt");
  std::filesystem::create_directory(shots + "folder.txt");
  const RunResult result = scenario_.Run(
      "key esc\nwait 200\ntext link\ntext plain\ntext folder\n"
      "text after\nkey alt+q\n",
      {"--drive", "C=" + scenario_.Dir()});
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.errorText, "quillmark: cannot write the text " + shots + "folder.txt\n");
  EXPECT_EQ(scenario_.ReadFile("victim"), "keep me");
  const std::string main = std::string(MenuBar) + StatusLines;
  for (const char* name : {"link", "plain", "after"}) {
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(shots + name + ".txt")))
        << name;
    EXPECT_EQ(Words(name), main) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(shots + "folder.txt"));
}

}  // namespace
