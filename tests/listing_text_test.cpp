// The listing's texts in memory: the search mask made of what the user typed, the rows of
// five names in cells of 14 characters, the count line and the listing file's place.
#include "browser/listing_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Checks the listing's text functions against literal expected strings, with no screen and no
// directory read. The mask, count and path tests compare one returned text per input. The row
// tests fill a name table in memory, pass it with a row table to BuildRows, and then check both
// the returned index of the last row and the rows' text.
struct MaskCase {
  const char* typed;
  const char* searched;
};

TEST(NormaliseMask, DirectoriesGetAllFilesAndDottedMasksStayAsTyped) {
  // In these cases a text with a dot comes back unchanged, even "..", while one without gets "*.*"
  // after a single backslash, which is not doubled when the text already ends in one.
  const MaskCase cases[] = {
      {"*.*", "*.*"},
      {"DOCS", "DOCS\\*.*"},
      {"DOCS\\", "DOCS\\*.*"},
      {"C:", "C:\\*.*"},
      {"C:\\", "C:\\*.*"},
      {"C:\\DOCS\\*.TXT", "C:\\DOCS\\*.TXT"},
      {"..", ".."},
      {"..\\OLD.DIR", "..\\OLD.DIR"},
      {"A*", "A*\\*.*"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX\\*.*"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(NormaliseMask(c.typed).View(), c.searched) << "typed: " << c.typed;
  }
}

// Takes names of at most 14 characters: a longer one would wrap the unsigned subtraction to a huge
// count.
std::string Padded(const std::string& name) {
  return name + std::string(14 - name.size(), ' ');
}

// F0000.TXT, F0001.TXT and so on.
FoundNameTable Names(int count) {
  FoundNameTable names;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    names[i] = name;
  }
  return names;
}

TEST(BuildRows, FiveNamesARowInCellsOf14) {
  const FoundNameTable names = Names(7);
  ListingRowTable rows;
  // Row 5 lies past the last row of seven names, so it ends up empty only if BuildRows clears old
  // rows too.
  rows[5] = "left over from an earlier listing";
  EXPECT_EQ(BuildRows(names, 7, rows), 1);
  EXPECT_EQ(rows[0].View(), Padded("F0000.TXT") + Padded("F0001.TXT") + Padded("F0002.TXT") +
                                Padded("F0003.TXT") + "F0004.TXT   ")
      << "the row is cut at 68 characters";
  EXPECT_EQ(rows[1].View(), Padded("F0005.TXT") + Padded("F0006.TXT"));
  EXPECT_TRUE(rows[5].Empty());
}

TEST(BuildRows, LastRowFollowsTheCountUpTo199) {
  struct CountCase {
    int16_t fileCount;
    int16_t lastRow;
    size_t namesInLastRow;
  };
  // The last row is fileCount / 5, so a multiple of five points at an empty row: 5 names give row
  // 1 with none in it. 1000 would give 200 but stops at 199, which then holds five names.
  const CountCase cases[] = {{0, 0, 0},     {1, 0, 1},     {5, 1, 0},     {7, 1, 2},
                             {55, 11, 0},   {60, 12, 0},   {139, 27, 4},  {690, 138, 0},
                             {695, 139, 0}, {995, 199, 0}, {999, 199, 4}, {1000, 199, 5}};
  const FoundNameTable names = Names(1000);
  for (const CountCase& c : cases) {
    ListingRowTable rows;
    EXPECT_EQ(BuildRows(names, c.fileCount, rows), c.lastRow) << c.fileCount << " names";
    const std::string_view last = rows[c.lastRow].View();
    // Rounds up because a fifth cell is cut short: 68 characters give 81 / 14 = 5, and two full
    // cells give 41 / 14 = 2.
    const size_t shown = last.empty() ? 0 : (last.size() + 14 - 1) / 14;
    EXPECT_EQ(shown, c.namesInLastRow) << c.fileCount << " names: row " << c.lastRow;
    if (c.fileCount > 0) {
      EXPECT_EQ(rows[0].View().substr(0, 9), "F0000.TXT") << c.fileCount << " names";
    }
  }
}

TEST(BuildRows, AFifthNameOf12CharactersLosesItsBlanks) {
  FoundNameTable names;
  // Four cells take 56 characters, so a 12-character fifth name ends exactly at 68.
  for (int i = 0; i < 5; ++i) names[i] = "ABCDEFG" + std::to_string(i) + ".TXT";
  ListingRowTable rows;
  BuildRows(names, 5, rows);
  EXPECT_EQ(rows[0].View(), Padded("ABCDEFG0.TXT") + Padded("ABCDEFG1.TXT") +
                                Padded("ABCDEFG2.TXT") + Padded("ABCDEFG3.TXT") + "ABCDEFG4.TXT");
  EXPECT_EQ(rows[0].Length(), 68u);
}

TEST(CountText, SameWordingForAnyCount) {
  EXPECT_EQ(CountText("*.*", 1), "*.*   1 files found");
  EXPECT_EQ(CountText("C:\\DOCS\\*.TXT", 0), "C:\\DOCS\\*.TXT   0 files found");
  EXPECT_EQ(CountText("F1200\\*.*", 1000), "F1200\\*.*   1000 files found");
}

TEST(SwapFilePath, OneSeparatorBeforeTheName) {
  EXPECT_EQ(SwapFilePath("C:\\WORK"), "C:\\WORK\\SCREEN.SWP");
  EXPECT_EQ(SwapFilePath("C:\\"), "C:\\SCREEN.SWP");
}

}  // namespace
