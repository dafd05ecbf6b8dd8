// The line scrambler, the value texts, the report file they make and the split of a counted
// file's name into its parts.
#include "reports/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "golden_report.h"
#include "headless_host.h"
#include "reports/report_state.h"
#include "reports/stored_report.h"
#include "temp_folder.h"

namespace {

using namespace std::literals;

// Both ends of the seed range count, hence the + 1. A text position and the one Cycle characters
// after it are scrambled with the same seed, which the edge cases below rely on.
constexpr int Cycle = ReportSeedLast - ReportSeedFirst + 1;

// Fixes the seed range to the one the reports use, so that a case here varies only mode and text.
// Cases that need a range of their own call ScrambleText directly.
std::string Scramble(char mode, std::string_view text) {
  return ScrambleText(mode, ReportSeedFirst, ReportSeedLast, text);
}

// Tries each seed with each character from 32 to 126. A stored 0 would cut the text short when it
// is unscrambled, 13 and 10 end a stored line, and 26 is the DOS end-of-file character. The round
// trip in the last check also means that under one seed no two printable characters share a stored
// byte.
TEST(Scrambler, NoPrintableCharacterBecomesAByteThatEndsALineAFileOrTheText) {
  for (int seed = ReportSeedFirst; seed <= ReportSeedLast; ++seed) {
    for (int ch = 32; ch <= 126; ++ch) {
      const auto seed16 = static_cast<int16_t>(seed);
      const uint8_t stored = ScrambleChar('E', seed16, static_cast<uint8_t>(ch));
      EXPECT_NE(stored, 0) << "seed " << seed << ", character " << ch;
      EXPECT_NE(stored, 10) << "seed " << seed << ", character " << ch;
      EXPECT_NE(stored, 13) << "seed " << seed << ", character " << ch;
      EXPECT_NE(stored, 26) << "seed " << seed << ", character " << ch;
      EXPECT_EQ(ScrambleChar('D', seed16, stored), ch) << "seed " << seed << ", character " << ch;
    }
  }
}

TEST(Scrambler, TheSeedsOfACycleShiftByDifferentAmounts) {
  std::set<int> shifts;
  for (int seed = ReportSeedFirst; seed <= ReportSeedLast; ++seed) {
    // Scrambling the byte 0 shows what a seed does on its own, and the set keeps equal results
    // once, so its size counts the different ones.
    shifts.insert(ScrambleChar('E', static_cast<int16_t>(seed), 0));
  }
  // Repeats are allowed: half of the cycle, rounded down, is enough.
  EXPECT_GE(static_cast<int>(shifts.size()), Cycle / 2) << "a line would read as a plain shift";
}

// Both sides are functions, so they run in the loop at the end of the test, where a mismatch is
// reported with the case's name. The lambdas hold line and repeated by reference, so both must be
// declared before the cases and outlive them.
struct ScrambleCase {
  const char* name;
  std::function<std::string()> actual;
  std::function<std::string()> expected;
};

TEST(Scrambler, EdgeCases) {
  const std::string line = "Loc  : C:\\TEXT\\LETTERS TO THE EDITOR\\1998";
  // Long enough that, with the first Cycle characters dropped, Cycle + 5 remain to compare: one
  // full cycle and the start of the next.
  const std::string repeated(2 * Cycle + 5, 'x');
  const std::vector<ScrambleCase> cases{
      {"an empty text scrambles to an empty text", [] { return Scramble('E', ""); },
       [] { return ""s; }},
      {"a text is taken up to its first byte 0", [] { return Scramble('E', "ab\0cd"sv); },
       [] { return Scramble('E', "ab"); }},
      {"e scrambles like E", [&] { return Scramble('e', line); },
       [&] { return Scramble('E', line); }},
      {"d unscrambles like D", [&] { return Scramble('d', Scramble('E', line)); },
       [&] { return Scramble('D', Scramble('E', line)); }},
      {"unscrambling gives the text back", [&] { return Scramble('D', Scramble('E', line)); },
       [&] { return line; }},
      {"a leading part unscrambles on its own",
       [&] { return Scramble('D', Scramble('E', line).substr(0, 16)); },
       [&] { return line.substr(0, 16); }},
      {"positions a cycle apart share a seed",
       [&] { return Scramble('E', repeated).substr(Cycle); },
       [&] { return Scramble('E', repeated).substr(0, repeated.size() - Cycle); }},
      {"the seed goes back to first after last", [] { return ScrambleText('E', 5, 6, "zzzz"); },
       [] {
         // The four characters take the seeds 5, 6, 5, 6, so the expected bytes alternate.
         const auto a = static_cast<char>(ScrambleChar('E', 5, 'z'));
         const auto b = static_cast<char>(ScrambleChar('E', 6, 'z'));
         return std::string{a, b, a, b};
       }},
      {"a cycle that ends at the top of the 16-bit range",
       [] { return ScrambleText('E', 32766, 32767, "zzz"); },
       [] {
         // The seeds run 32766, 32767, 32766. The step back to the first seed has to be taken
         // without counting on to 32768, which a signed 16-bit seed cannot hold.
         const auto a = static_cast<char>(ScrambleChar('E', 32766, 'z'));
         const auto b = static_cast<char>(ScrambleChar('E', 32767, 'z'));
         return std::string{a, b, a};
       }},
      {"a mode other than E and D leaves the text as it is",
       [&] { return ScrambleText('X', ReportSeedFirst, ReportSeedLast, line); },
       [&] { return line; }},
  };
  for (const ScrambleCase& c : cases) EXPECT_EQ(c.actual(), c.expected()) << c.name;
}

// The last two numbers of a file give its character text: the first is divided by the second and
// rounded down, so 7 and 2 give "3", and 1 and 2 give "0".
struct TextsCase {
  const char* name;
  DosDate date;
  DosTime time;
  CountedFile file;
  ReportTexts expected;
};

TEST(ValueTexts, Forms) {
  const std::vector<TextsCase> cases{
      {"a morning in 1998",
       {1998, 3, 5},
       {9, 5},
       {"LETTER", ".DOC", "C:\\TEXT", 6, 7, 2},
       {"5/3/1998", "0905", "LETTER.DOC", "C:\\TEXT", "6", "3", "LETTER.REP"}},
      {"midnight, no extension, an empty file",
       {2000, 1, 1},
       {0, 0},
       {"README", "", "C:", 0, 0, 2},
       {"1/1/2000", "0000", "README", "C:", "0", "0", "README.REP"}},
      {"two-digit day and month",
       {1998, 12, 12},
       {14, 30},
       {"a", ".txt", "sub", 2100, 2000, 2},
       {"12/12/1998", "1430", "a.txt", "sub", "2100", "1000", "a.REP"}},
      {"a file over 4 GiB",
       {2024, 2, 29},
       {23, 59},
       {"BIG", ".DAT", "D:", 5368709120, 40000, 2},
       {"29/2/2024", "2359", "BIG.DAT", "D:", "5368709120", "20000", "BIG.REP"}},
      {"bytes outside 32 to 126 become wildcards",
       {2024, 2, 29},
       {23, 59},
       {"a\xc3\xb1", ".t\tx", "C:\\aa\xc3\xb1\x7f", 1, 1, 2},
       {"29/2/2024", "2359", "a??.t?x", "C:\\aa???", "1", "0", "a??.REP"}},
  };
  for (const TextsCase& c : cases) {
    const ReportTexts texts = MakeReportTexts(c.date, c.time, c.file);
    EXPECT_EQ(texts.DateText, c.expected.DateText) << c.name;
    EXPECT_EQ(texts.TimeText, c.expected.TimeText) << c.name;
    EXPECT_EQ(texts.NameText, c.expected.NameText) << c.name;
    EXPECT_EQ(texts.LocationText, c.expected.LocationText) << c.name;
    EXPECT_EQ(texts.SizeText, c.expected.SizeText) << c.name;
    EXPECT_EQ(texts.CharText, c.expected.CharText) << c.name;
    EXPECT_EQ(texts.ReportName, c.expected.ReportName) << c.name;
  }
  // Only the size gains a unit on its way into the report's lines: the text "6" becomes "6 bytes".
  // The report name is not among the line values.
  EXPECT_EQ(ReportLineValues(MakeReportTexts({1998, 3, 5}, {9, 5}, cases[0].file)),
            (std::array<std::string, ReportLineCount>{"5/3/1998", "0905", "LETTER.DOC", "C:\\TEXT",
                                                      "6 bytes", "3"}));
}

// The nine characters of the title in a width of 44 leave 35 blanks, the same indent that the
// byte-for-byte test below expects.
TEST(ValueTexts, RightAlignedFillsInFrontAndKeepsALongerTextWhole) {
  EXPECT_EQ(RightAligned("qUiLLmArK", 44), std::string(35, ' ') + "qUiLLmArK");
  EXPECT_EQ(RightAligned("", 2), "  ");
  EXPECT_EQ(RightAligned("toolong", 3), "toolong");
}

// The report drive R: is a fresh folder with a REPORT folder in it.
class ReportFile : public testing::Test {
 protected:
  // ReportDir is shared by the whole test program and some tests below change it, so it is set
  // anew before each test. It ends with a backslash because a file name is put straight after it.
  void SetUp() override {
    folder.Folder("REPORT");
    ASSERT_EQ(StartHeadless({"--drive", "R=" + folder.Path()}), -1);
    ReportDir = "R:\\REPORT\\";
  }

  // The stored lines, each without its CR LF; fails when the file does not end with one.
  std::vector<std::string> StoredLines(const std::string& name) const {
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and so cannot be
    // used in a function that returns one.
    const std::string bytes = folder.Read("REPORT/" + name);
    EXPECT_TRUE(bytes.ends_with("\r\n")) << name;
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
      const size_t end = bytes.find("\r\n", start);
      // A last piece without CR LF is left out of the result; the check above has already failed
      // the test by then. Splitting at CR LF is sound because no scrambled printable character
      // becomes 13 or 10.
      if (end == std::string::npos) break;
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  TempFolder folder;
  const ReportTexts texts =
      MakeReportTexts({1998, 3, 5}, {9, 5}, {"LETTER", ".DOC", "C:\\TEXT", 2100, 2000, 2});
};

// The blanks before the two title lines are stored as they are, and only the text after them is
// scrambled. Each line starts again at the first seed, as each Scramble call does here. The last
// check, 35 + 9 = 44, guards the expected title itself.
TEST_F(ReportFile, EightScrambledLinesByteForByte) {
  WriteReportFile(texts);
  const std::string blanks(35, ' ');
  const std::vector<std::string> expected{
      blanks + Scramble('E', "qUiLLmArK"), blanks + Scramble('E', "~~~~~~~~~"),
      Scramble('E', "Date : 5/3/1998"),    Scramble('E', "Time : 0905"),
      Scramble('E', "Name : LETTER.DOC"),  Scramble('E', "Loc  : C:\\TEXT"),
      Scramble('E', "Size : 2100 bytes"),  Scramble('E', "Char : 1000"),
  };
  EXPECT_EQ(StoredLines("LETTER.REP"), expected);
  EXPECT_EQ(folder.Read("REPORT/LETTER.REP").find('\x1a'), std::string::npos);
  EXPECT_EQ(expected[0].size(), 44u);
}

TEST_F(ReportFile, TheWriterReproducesTheGoldenReport) {
  // These values belong to the golden report and have to stay in step with it; 3 and 2 give a
  // character count of 1.
  WriteReportFile(MakeReportTexts({1998, 12, 12}, {9, 5}, {"NOTE", ".TXT", "C:", 6, 3, 2}));
  EXPECT_EQ(folder.Read("REPORT/NOTE.REP"), GoldenReport());
}

TEST_F(ReportFile, NameWithoutExtensionIsTheBaseNameAlone) {
  WriteReportFile(MakeReportTexts({}, {}, {"README", "", "C:", 0, 0, 2}));
  const std::vector<std::string> lines = StoredLines("README.REP");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(Scramble('D', lines[4]), "Name : README");
}

// LETTER.DOC and LETTER.TXT both report to LETTER.REP. Eight lines, not sixteen, show that the
// second report replaced the first instead of being added to it.
TEST_F(ReportFile, ALaterCountOfTheSameBaseNameReplacesTheReport) {
  WriteReportFile(texts);
  WriteReportFile(MakeReportTexts({1998, 3, 6}, {10, 0}, {"LETTER", ".TXT", "A:", 12, 8, 2}));
  const std::vector<std::string> lines = StoredLines("LETTER.REP");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(Scramble('D', lines[4]), "Name : LETTER.TXT");
  EXPECT_EQ(Scramble('D', lines[5]), "Loc  : A:");
  EXPECT_EQ(Scramble('D', lines[7]), "Char : 4");
}

// What another copy of the program may have put under a new report's name: a whole report is
// replaced, as an earlier count's; anything else is not the writer's to replace.
TEST_F(ReportFile, OnlyAWholeReportIsTakenForOneThatMayBeReplaced) {
  folder.File("REPORT/WHOLE.REP", GoldenReport());
  folder.File("REPORT/MORE.REP", GoldenReport() + "x");
  // Lacks just the last two bytes, so a check that looks only at the start of a report would take
  // it for whole.
  folder.File("REPORT/SHORT.REP", GoldenReport().substr(0, GoldenReport().size() - 2));
  folder.File("REPORT/THEIRS.REP", "theirs\r\n");
  folder.Folder("REPORT/FOLDER.REP");
  // Nobody writes to this pipe, so a check that opened it for reading in the usual blocking way
  // would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(folder.Path("REPORT/PIPE.REP").c_str(), 0644), 0);
  const std::vector<std::pair<const char*, bool>> cases{
      {"WHOLE.REP", true},   {"MORE.REP", false}, {"SHORT.REP", false}, {"THEIRS.REP", false},
      {"FOLDER.REP", false}, {"PIPE.REP", false}, {"GONE.REP", false},
  };
  for (const auto& [name, whole] : cases) {
    EXPECT_EQ(HoldsWholeReport(std::string("R:\\REPORT\\") + name), whole) << name;
  }
}

TEST_F(ReportFile, AMissingReportFolderWritesNothingAndHarmsNothing) {
  ReportDir = "R:\\GONE\\";
  WriteReportFile(texts);
  EXPECT_FALSE(folder.Exists("GONE"));
  EXPECT_FALSE(folder.Exists("REPORT/LETTER.REP"));
  ReportDir = "R:\\REPORT\\";
  WriteReportFile(texts);
  EXPECT_EQ(StoredLines("LETTER.REP").size(), 8u) << "a failed report leaves nothing pending";
}

// The start-up folder is held whole or not at all: a report goes into its REPORT, or
// nowhere, never into a folder that a path cut short names instead.
TEST_F(ReportFile, AStartUpFolderIsHeldWholeOrNotAtAll) {
  // With R: as the current drive, a report written to a relative path by mistake would land in the
  // folder whose names are checked below.
  ASSERT_EQ(SelectDrive('R'), DosError::Ok);
  // ".." at a drive's root stays there, so each of these names R:'s root.
  std::string root = "R:\\..";
  while (root.size() < 1022) root += "\\..";
  // The 5 characters of the first root grow by 3 at a time, so the loop stops at exactly 1022.
  SetHomeDir(root);
  EXPECT_EQ(HomeDir.View(), root);
  EXPECT_TRUE(WriteReportFile(texts));
  EXPECT_EQ(folder.Names(), std::set<std::string>{"REPORT"});
  EXPECT_EQ(folder.Names("REPORT"), std::set<std::string>{"LETTER.REP"});

  // Its report folder would not fit whole: no report at all, the earlier one kept.
  const std::string earlier = folder.Read("REPORT/LETTER.REP");
  while (ReportDirOf(root).size() <= PathCapacity) root += "\\..";
  // The loop stops at the first root whose report folder is longer than PathCapacity. SetHomeDir
  // then leaves both HomeDir and ReportDir empty, rather than keeping one of them.
  SetHomeDir(root);
  EXPECT_TRUE(HomeDir.Empty());
  EXPECT_TRUE(ReportDir.Empty());
  // Uses the base name LETTER again, so a write that went ahead after all would show up either as
  // a changed earlier report or as a new name in the root.
  EXPECT_FALSE(WriteReportFile(MakeReportTexts({}, {}, {"LETTER", "", "R:", 0, 0, 2})));
  EXPECT_EQ(folder.Names(), std::set<std::string>{"REPORT"});
  EXPECT_EQ(folder.Read("REPORT/LETTER.REP"), earlier);
  SetHomeDir("");
  EXPECT_TRUE(ReportDir.Empty()) << "no start-up folder that a DOS path reaches";
}

struct SplitCase {
  const char* name;
  const char* dir;
  const char* baseName;
  const char* ext;
};

// The parts a count splits a name into, from drive T:'s folder WORK as the current directory.
TEST(SplitFileName, SplitsTheNameIntoLocationBaseNameAndExtension) {
  TempFolder folder;
  ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path()}), -1);
  ASSERT_EQ(SelectDrive('T'), DosError::Ok);
  folder.Folder("WORK");
  // WORK has to exist before it can become the current directory, and T: has to be the current
  // drive for a bare name to resolve there.
  ASSERT_EQ(ChangeDir("T:\\WORK"), DosError::Ok);
  const std::string longDir = "C:\\" + std::string(30, 'A') + "\\" + std::string(40, 'B');
  const std::vector<SplitCase> cases{
      {"C:\\LETTER.DOC", "C:", "LETTER", ".DOC"},
      {"C:\\TEXT\\LETTER.DOC", "C:\\TEXT", "LETTER", ".DOC"},
      {"letter.doc", "T:\\WORK", "letter", ".doc"},
      {"A:NAME.TXT", "A:", "NAME", ".TXT"},
      {"C:\\TEXT\\README", "C:\\TEXT", "README", ""},
      {"C:\\TEXT\\A.B.C", "C:\\TEXT", "A", ".B.C"},
      {"C:\\TEXT\\VERYLONGNAME.HTML", "C:\\TEXT", "VERYLONG", ".HTM"},
      {"C:\\TEXT\\", "C:\\TEXT", "", ""},
      {"C:/TEXT/LETTER.DOC", "C:/TEXT", "LETTER", ".DOC"},
      {"C:/LETTER.DOC", "C:", "LETTER", ".DOC"},
  };
  // The base name is cut to 8 characters and the extension, which starts at the first dot, to 4
  // with its dot: VERYLONGNAME.HTML gives VERYLONG and .HTM. Either slash separates the folders,
  // and those inside the location stay as they were typed. Only a name without drive or folder
  // takes the current directory.
  for (const SplitCase& c : cases) {
    const FileNameParts parts = SplitFileName(c.name);
    EXPECT_EQ(parts.FileDir.View(), c.dir) << c.name;
    EXPECT_EQ(parts.FileBaseName.View(), c.baseName) << c.name;
    EXPECT_EQ(parts.FileExt.View(), c.ext) << c.name;
  }
  // A deep location is kept whole, so the stored report names its file.
  EXPECT_EQ(SplitFileName(longDir + "\\X.TXT").FileDir.View(), longDir);
  // Comes after the table, whose bare name letter.doc expects T:\WORK. At the root the location is
  // the drive alone, without a backslash.
  ASSERT_EQ(ChangeDir("T:\\"), DosError::Ok);
  EXPECT_EQ(SplitFileName("README").FileDir.View(), "T:") << "the root of the current drive";
}

}  // namespace
