/*
 * Checks how DOS paths, search masks and 8.3 names are laid over real host folders. Most tests
 * make entries with the fixture's folder object on the host side, call the DOS functions, and
 * compare answers that Search, Joined, Where and FoundAs have boiled down to short strings, so
 * that a table row can hold a whole outcome. Mapped drives, each drive's current directory and the
 * 8.3 names already given out are state that outlives a call. A test that needs a fresh start
 * therefore calls ResetDosFs first, then MapDrive, then SelectDrive or StartDosFs. The start-up
 * tests also move the host process's own directory and have to put it back.
 */
#include "dos/dosfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>

#include "dos/textfile.h"
#include "dos_error_text.h"
#include "temp_folder.h"

namespace {

// What a search finds, in order: "NAME" each, or "NAME attr size" with details.
std::vector<std::string> Search(std::string_view mask, uint8_t attr, bool details = false) {
  // One SearchRec carries the search from FindFirst to each FindNext. Any status but Ok ends the
  // loop, so a missing folder and a mask without matches both give an empty list; a test that
  // cares which of the two it was calls FindFirst itself.
  std::vector<std::string> found;
  SearchRec search;
  for (DosError status = FindFirst(mask, attr, search); status == DosError::Ok;
       status = FindNext(search)) {
    std::string entry = search.found.name;
    if (details) {
      // Room for a blank, two hex digits, a blank, the 20 digits a 64-bit number can have and the
      // end mark: 25 characters at most for a one-byte attribute.
      char info[40];
      std::snprintf(info, sizeof info, " %02X %llu", search.found.attr,
                    static_cast<unsigned long long>(search.found.size));
      entry += info;
    }
    found.push_back(entry);
  }
  return found;
}

// The comma goes in front of a name and is left out while the text is still empty, so no names
// give "" and one name stands alone.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// Where a DOS path leads, relative to the test folder: "=REL" for an existing entry, "+REL"
// for a missing one, "!CODE" for a failure.
std::string Where(const TempFolder& folder, std::string_view dosPath) {
  // The code after "!" is DOS's number, as in 3 for a path not found, 5 for access denied and 15
  // for an invalid drive.
  const auto host = ResolveDosPath(dosPath);
  if (!host) return "!" + DosCodeText(host.Error());
  const std::string root = folder.Path();
  // The slash is part of the comparison, or a neighbour such as "/tmp/t2" would pass as lying
  // below "/tmp/t". A path that leaves the test folder is shown in full, so it matches no expected
  // text.
  if (host->path != root && !host->path.starts_with(root + "/")) return "outside: " + host->path;
  // The root itself has nothing after it, and substr throws when it starts past the end; min holds
  // the start at the path's length. With the root "/tmp/t", "/tmp/t/A.REP" gives "A.REP" and
  // "/tmp/t" gives "", shown as a bare "=".
  return (host->exists ? "=" : "+") +
         host->path.substr(std::min(host->path.size(), root.size() + 1));
}

using DosFsTest = DriveDTest;

struct PathResult {
  const char* path;
  DosError result;
};

// The cases run in the order they are written, on the same folder, and later rows may rest on what
// earlier ones did: a name erased by one row is expected to be missing in the next. Reordering a
// table can change its right answers.
void ExpectEach(DosError (*operation)(std::string_view), std::initializer_list<PathResult> cases) {
  for (const PathResult& c : cases) EXPECT_EQ(operation(c.path), c.result) << "path " << c.path;
}

TEST_F(DosFsTest, MasksMatchTheNameAndExtensionFieldsSeparately) {
  folder.Folder("SUB");
  for (const char* name : {"README", "LETTER", "letter.doc", "LETTER.TXT", "NOTES.TXT", "MEMO.TX",
                           "X.TXT", "ABCDEFGH.TXT", "SUB/INNER.TXT"}) {
    folder.File(name, "x");
  }
  // The names found are listed in the order the search gives them, so each row checks the order as
  // well as the choice.
  struct Case {
    const char* mask;
    uint8_t attr;
    const char* found;
  };
  const Case cases[] = {
      {"*.*", ArchiveAttr,
       "ABCDEFGH.TXT,LETTER,LETTER.DOC,LETTER.TXT,MEMO.TX,NOTES.TXT,README,X.TXT"},
      {"*.*", DirectoryAttr,
       "ABCDEFGH.TXT,LETTER,LETTER.DOC,LETTER.TXT,MEMO.TX,NOTES.TXT,README,SUB,X.TXT"},
      {"*", ArchiveAttr, "LETTER,README"},
      {"*.", ArchiveAttr, "LETTER,README"},
      {"letter*", ArchiveAttr, "LETTER"},
      {"LETTER.*", ArchiveAttr, "LETTER,LETTER.DOC,LETTER.TXT"},
      {"*.TXT", ArchiveAttr, "ABCDEFGH.TXT,LETTER.TXT,NOTES.TXT,X.TXT"},
      {"*.t*", ArchiveAttr, "ABCDEFGH.TXT,LETTER.TXT,MEMO.TX,NOTES.TXT,X.TXT"},
      {"?.TXT", ArchiveAttr, "X.TXT"},
      {"????.TX?", ArchiveAttr, "MEMO.TX,X.TXT"},
      {"L*R.DOC", ArchiveAttr, "LETTER.DOC"},
      {"ABCDEFGHIJK*.TXT", ArchiveAttr, "ABCDEFGH.TXT"},
      {"letter.doc", ArchiveAttr, "LETTER.DOC"},
      {"SUB", ArchiveAttr, ""},
      {"SUB", DirectoryAttr, "SUB"},
      {"SUB\\*.*", DirectoryAttr, ".,..,INNER.TXT"},
      {"SUB\\*.*", ArchiveAttr, "INNER.TXT"},
      {"SUB\\..", DirectoryAttr, ".."},
      {"SUB\\..\\N*.*", ArchiveAttr, "NOTES.TXT"},
      {"\\*.DOC", ArchiveAttr, "LETTER.DOC"},
      {"D:*.DOC", ArchiveAttr, "LETTER.DOC"},
      {"..", DirectoryAttr, ""},
  };
  for (const Case& c : cases) {
    // The attribute is a byte, which a stream would print as a character; int makes it a number in
    // the message.
    EXPECT_EQ(Joined(Search(c.mask, c.attr)), c.found)
        << "mask " << c.mask << " attr " << int(c.attr);
  }
}

TEST_F(DosFsTest, SearchStatusStaysZeroWhileFoundThenGivesTheDosError) {
  folder.File("A.TXT", "1");
  folder.File("B.TXT", "22");
  // README has no extension, so "*.TXT" passes it by; below it stands where a folder should be, in
  // "README\\*.*".
  folder.File("README", "");
  SearchRec search;
  EXPECT_EQ(FindFirst("*.TXT", ArchiveAttr, search), DosError::Ok);
  EXPECT_EQ(search.found.name, "A.TXT");
  EXPECT_EQ(FindNext(search), DosError::Ok);
  EXPECT_EQ(search.found.name, "B.TXT");
  EXPECT_EQ(search.found.size, 2u);
  EXPECT_EQ(FindNext(search), DosError::NoMoreFiles);
  // Asking again after the end repeats the answer and does not start the search over.
  EXPECT_EQ(FindNext(search), DosError::NoMoreFiles);

  struct Case {
    const char* mask;
    DosError status;
  };
  // The kind of miss depends on the mask: wildcards that match nothing end with NoMoreFiles, a
  // plain name that is not there gives FileNotFound, and a missing folder, or a file used as one,
  // gives PathNotFound. The search below asks for all six DOS attribute bits (0x3F), so no miss
  // comes from an entry's kind.
  const Case cases[] = {
      {"*.XYZ", DosError::NoMoreFiles},
      {"NONE.TXT", DosError::FileNotFound},
      {"NOSUCH\\*.*", DosError::PathNotFound},
      {"README\\*.*", DosError::PathNotFound},
      {"Q:*.*", DosError::InvalidDrive},
      {"D:\\", DosError::FileNotFound},
      {"", DosError::FileNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindFirst(c.mask, 0x3F, search), c.status) << "mask " << c.mask;
}

TEST_F(DosFsTest, SizesAreSixtyFourBit) {
  folder.File("BIG.DAT", "");
  // The file is stretched without writing its bytes, so the test stays quick. 5,000,000,000 is
  // past the 4,294,967,295 that 32 bits hold; a size cut to 32 bits would show as 705032704.
  std::filesystem::resize_file(folder.Path("BIG.DAT"), 5'000'000'000ULL);
  EXPECT_EQ(Joined(Search("BIG.DAT", ArchiveAttr, true)), "BIG.DAT 20 5000000000");
}

// The folder of the issue: names that are not valid and unique 8.3 names, and entries of
// every kind, each found by the attributes DOS would find it by.
class MixedFolderTest : public DosFsTest {
 protected:
  // This does not call the base fixture's SetUp, so it maps and selects D: itself. The drive is
  // the subfolder "drive" and not the whole test folder, which leaves outside.txt beyond its reach
  // for the link named "outside" to point at.
  void SetUp() override {
    folder.Folder("drive/Sub");
    folder.File("drive/notes.txt", "1");
    folder.File("drive/Notes.TXT", "22");
    folder.File("drive/my long essay.txt", "333");
    folder.File("drive/a.b.c", "4444");
    folder.File("drive/.hidden", "55555");
    folder.File("drive/ro.txt", "666666");
    chmod(folder.Path("drive/ro.txt").c_str(), 0444);
    folder.File("outside.txt", "outside");
    // A FIFO is neither a file nor a folder, and stands here for every such host entry.
    ASSERT_EQ(mkfifo(folder.Path("drive/pipe").c_str(), 0644), 0);
    folder.Link("drive/link.txt", "notes.txt");
    folder.Link("drive/broken", "missing");
    folder.Link("drive/outside", folder.Path("outside.txt"));
    // Drives and names from before are dropped first; D: then means the subfolder alone.
    ResetDosFs();
    ASSERT_TRUE(MapDrive('D', folder.Path("drive")));
    ASSERT_EQ(SelectDrive('D'), DosError::Ok);
  }
};

TEST_F(MixedFolderTest, AttributesDecideWhichEntriesASearchFindsUnderWhichNames) {
  // Root may write anything, so only an ordinary user sees ro.txt read-only (tested below).
  const std::string readOnly = geteuid() == 0 ? "RO.TXT 20 6" : "RO.TXT 21 6";
  // Written in the order a search gives them, since the list is also compared as it stands.
  // "Notes.TXT" comes before "notes.txt" in byte order, so the 2-byte file is NOTES~1.TXT and the
  // 1-byte one NOTES~2.TXT. LINK.TXT shows the size of the file it leads to.
  const std::vector<std::string> files = {"AB~1.C 20 4",       "LINK.TXT 20 1",
                                          "MYLONG~1.TXT 20 3", "NOTES~1.TXT 20 2",
                                          "NOTES~2.TXT 20 1",  readOnly};
  // Adds the entries a further attribute bit brings in and sorts the whole, because a search mixes
  // them in by name and does not append them.
  const auto with = [&files](std::vector<std::string> more) {
    more.insert(more.end(), files.begin(), files.end());
    std::sort(more.begin(), more.end());
    return Joined(more);
  };
  // Attributes widen a search and do not filter it: ordinary files, the read-only one among them,
  // are found even with none asked for. The archive and read-only bits therefore change nothing.
  EXPECT_EQ(Joined(Search("*.*", 0, true)), Joined(files));
  EXPECT_EQ(Joined(Search("*.*", ArchiveAttr, true)), Joined(files));
  EXPECT_EQ(Joined(Search("*.*", ReadOnlyAttr, true)), Joined(files));
  EXPECT_EQ(Joined(Search("*.*", DirectoryAttr, true)), with({"SUB 10 0"}));
  EXPECT_EQ(Joined(Search("*.*", HiddenAttr, true)), with({"HIDDEN~1 22 5"}));
  // A broken link, a link that leads out of the drive and a FIFO are all shown as system entries
  // of size 0, so a usual search passes over them.
  EXPECT_EQ(Joined(Search("*.*", SysFileAttr, true)),
            with({"BROKEN 04 0", "OUTSIDE 04 0", "PIPE 04 0"}));
  EXPECT_EQ(Joined(Search("*.*", DirectoryAttr | HiddenAttr | SysFileAttr, true)),
            with({"SUB 10 0", "HIDDEN~1 22 5", "BROKEN 04 0", "OUTSIDE 04 0", "PIPE 04 0"}));
  // A plain name finds a hidden or system entry only when its bit is asked for, too.
  EXPECT_EQ(Joined(Search(".hidden", ArchiveAttr | DirectoryAttr)), "");
  EXPECT_EQ(Joined(Search(".hidden", HiddenAttr)), "HIDDEN~1");
  EXPECT_EQ(Joined(Search("pipe", ArchiveAttr | DirectoryAttr)), "");
}

TEST_F(MixedFolderTest, PathsMatchEitherNameIgnoringCase) {
  struct Case {
    const char* dosPath;
    const char* where;
  };
  // A typed name that equals a host name byte for byte wins; failing that, case is ignored. A
  // missing name leads to where a new file would go, in upper case and below the real folder's
  // spelling, as in "+drive/Sub/NEW". "my new essay.txt" exists nowhere and is no valid 8.3 name
  // to create, so it fails with 3; the broken link and the one leading outside exist but are
  // refused with 5.
  const Case cases[] = {
      {"notes.txt", "=drive/notes.txt"},
      {"Notes.TXT", "=drive/Notes.TXT"},
      // Neither is NOTES.TXT; the first of them in host byte order answers to it.
      {"NOTES.TXT", "=drive/Notes.TXT"},
      {"notes~2.txt", "=drive/notes.txt"},
      {"NOTES~1.TXT", "=drive/Notes.TXT"},
      {"My Long Essay.TXT", "=drive/my long essay.txt"},
      {"mylong~1.txt", "=drive/my long essay.txt"},
      {"AB~1.C", "=drive/a.b.c"},
      {".HIDDEN", "=drive/.hidden"},
      {"sub", "=drive/Sub"},
      {"SUB\\..\\NOTES~2.TXT", "=drive/notes.txt"},
      {"link.txt", "=drive/link.txt"},
      {"new.txt", "+drive/NEW.TXT"},
      {"SUB\\new", "+drive/Sub/NEW"},
      {"broken", "!5"},
      {"outside", "!5"},
      {"my new essay.txt", "!3"},
      {"missing\\new.txt", "!3"},
      {"notes.txt\\new.txt", "!3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Where(folder, c.dosPath), c.where) << "path " << c.dosPath;
}

TEST_F(MixedFolderTest, DosNamesReplaceOnlyTheComponentsTypedAsHostNames) {
  // The two bytes of the last letter lie above 127 and are dropped from DOS names, which turns the
  // folder into AA~1.
  folder.Folder("drive/Sub/aa\xc3\xb1");
  folder.File("drive/Sub/aa\xc3\xb1/a.txt", "x");
  struct Case {
    const char* dosPath;
    std::optional<std::string> named;
  };
  // A component that already serves as a DOS name stays as typed, small letters included: "sub" is
  // not turned into "SUB". Separators, dots and the drive prefix come through unchanged as well. A
  // path whose entry is missing or refused gives no name, even if its first components exist.
  const Case cases[] = {
      {"my long essay.txt", "MYLONG~1.TXT"},
      {"My Long Essay.TXT", "MYLONG~1.TXT"},
      {"notes.txt", "NOTES~2.TXT"},
      {"NOTES.TXT", "NOTES~1.TXT"},
      {"notes~2.txt", "notes~2.txt"},
      {"link.txt", "link.txt"},
      {"sub\\aa\xc3\xb1\\a.txt", "sub\\AA~1\\a.txt"},
      {"D:sub/./aa\xc3\xb1//..\\..\\my long essay.txt", "D:sub/./AA~1//..\\..\\MYLONG~1.TXT"},
      {"\\Sub\\aa\xc3\xb1\\", "\\Sub\\AA~1\\"},
      {"D:\\", "D:\\"},
      {"..", ".."},
      {"new.txt", std::nullopt},
      {"sub\\new.txt", std::nullopt},
      {"my long essay.txt\\x", std::nullopt},
      {"broken", std::nullopt},
      {"outside", std::nullopt},
      {"Q:\\notes.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNamesOf(c.dosPath), c.named) << "path " << c.dosPath;
}

TEST_F(MixedFolderTest, AHostPathHasOneAbsoluteDosPath) {
  folder.Folder("drive/Sub/aa\xc3\xb1");
  folder.File("drive/Sub/aa\xc3\xb1/a.txt", "x");
  struct Case {
    std::string hostPath;
    std::optional<std::string> dosPath;
  };
  // The host path is resolved before it is named, so link.txt gives the name of its target,
  // NOTES~2.TXT, and "Sub/.." drops out. The drive's own folder is "D:\\" with or without a slash
  // at its end.
  const Case cases[] = {
      {folder.Path("drive/my long essay.txt"), "D:\\MYLONG~1.TXT"},
      {folder.Path("drive/Sub/aa\xc3\xb1/a.txt"), "D:\\SUB\\AA~1\\A.TXT"},
      {folder.Path("drive/Sub/../notes.txt"), "D:\\NOTES~2.TXT"},
      {folder.Path("drive/link.txt"), "D:\\NOTES~2.TXT"},
      {folder.Path("drive"), "D:\\"},
      {folder.Path("drive/"), "D:\\"},
      {folder.Path("drive/missing.txt"), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DosPathOfHost(c.hostPath), c.dosPath) << c.hostPath;

  // C: is the host root until it is mapped elsewhere; then the file lies on no drive.
  const auto onC = DosPathOfHost(folder.Path("outside.txt"));
  ASSERT_TRUE(onC);
  EXPECT_TRUE(onC->starts_with("C:\\") && onC->ends_with("\\OUTSIDE.TXT")) << *onC;
  ASSERT_TRUE(MapDrive('C', folder.Path("drive/Sub")));
  EXPECT_EQ(DosPathOfHost(folder.Path("outside.txt")), std::nullopt);
}

// The folder of the last entry asked for is taken again only while it is the same folder:
// a link retargeted between two asks leads the second to the other folder's entry.
TEST_F(DosFsTest, AnEntryOfTheFolderLastAskedForIsFoundWhereTheFolderIsNow) {
  folder.Folder("one");
  folder.Folder("two");
  folder.File("one/x.txt", "1");
  folder.File("two/x.txt", "22");
  ASSERT_EQ(symlink("one", folder.Path("now").c_str()), 0);
  const auto first = DosEntryOfHost(folder.Path("now/x.txt"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->dosPath, "D:\\ONE\\X.TXT");
  EXPECT_EQ(first->found.size, 1u);
  // A miss in the same folder comes between the two asks and must not spoil the one after it.
  EXPECT_EQ(DosEntryOfHost(folder.Path("now/missing.txt")), std::nullopt);
  // The host path asked for stays the same text, so only a look at the folder itself can tell the
  // two apart. The sizes 1 and 2 show which file was reached.
  ASSERT_EQ(unlink(folder.Path("now").c_str()), 0);
  ASSERT_EQ(symlink("two", folder.Path("now").c_str()), 0);
  const auto second = DosEntryOfHost(folder.Path("now/x.txt"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->dosPath, "D:\\TWO\\X.TXT");
  EXPECT_EQ(second->found.size, 2u);
  const auto itself = DosEntryOfHost(folder.Path("two"));
  ASSERT_TRUE(itself);
  EXPECT_EQ(itself->dosPath, "D:\\TWO");
  EXPECT_EQ(itself->found.attr & DirectoryAttr, DirectoryAttr);
}

TEST_F(MixedFolderTest, AnOrdinaryUserMeetsReadOnlyFilesAndUnreadableFolders) {
  // Open to nobody for deleting, so that only the read-only rule can refuse ro.txt.
  chmod(folder.Path("drive").c_str(), 0777);
  folder.File("drive/rw.txt", "7");
  chmod(folder.Path("drive/rw.txt").c_str(), 0666);
  folder.Folder("drive/locked/inner");
  // With no rights left the folder can be neither listed nor entered by an ordinary user, which is
  // what both "locked" and "into" run into.
  chmod(folder.Path("drive/locked").c_str(), 0);
  // A link is erased itself: that its target may not be changed does not keep it.
  folder.Link("drive/rolink.txt", "ro.txt");
  // The outcomes are gathered in one text and compared outside the lambda. The search comes first,
  // while both files are still there; rolink.txt is too long for "R?.TXT" and does not appear in
  // it.
  const std::string seen = AsOrdinaryUser([] {
    std::string outcome = Joined(Search("R?.TXT", ArchiveAttr, true));
    outcome += " erase ro=" + DosCodeText(EraseFile("ro.txt"));
    outcome += " rw=" + DosCodeText(EraseFile("rw.txt"));
    outcome += " link=" + DosCodeText(EraseFile("rolink.txt"));
    SearchRec search;
    outcome += " locked=" + DosCodeText(FindFirst("locked\\*.*", 0x3F, search));
    outcome += " into=" + DosCodeText(ChangeDir("locked\\inner"));
    return outcome;
  });
  EXPECT_EQ(seen, "RO.TXT 21 6,RW.TXT 20 1 erase ro=5 rw=0 link=0 locked=5 into=5");
  EXPECT_TRUE(folder.Exists("drive/ro.txt"));
  EXPECT_FALSE(folder.Exists("drive/rolink.txt"));
  EXPECT_FALSE(folder.Exists("drive/rw.txt"));
  // The rights are given back so that the folder and the one inside it can be removed by their
  // owner.
  chmod(folder.Path("drive/locked").c_str(), 0755);
}

TEST_F(DosFsTest, GeneratedNamesAreValidStableAndNeverCollide) {
  // "MYLONG~1.TXT" is a valid name and keeps it, so the essays start at ~2. "essay 2" comes before
  // "essay." because a blank sorts before a dot. In "report.backup.2024" the last dot begins the
  // extension, cut to "202". The name "..." has nothing left once its dots are dropped and becomes
  // "_~1".
  const std::vector<std::string> hostNames = {
      "MYLONG~1.TXT", "my long essay.txt", "my long essay 2.txt", "caf\xe9.txt", "a b",
      "...",          "report.backup.2024"};
  for (const std::string& name : hostNames) folder.File(name, "x");
  // Twelve names, 11 to 22, reach past the single digits: from ~10 on one more letter of the stem
  // goes, LONGNA~9 then LONGN~10, so that the name keeps to eight characters.
  for (int i = 1; i <= 12; ++i) folder.File("long name " + std::to_string(10 + i) + ".txt", "x");
  // Hidden entries are asked for because a name with a dot in front, such as "...", counts as
  // hidden.
  const std::vector<std::string> first = Search("*.*", HiddenAttr);
  EXPECT_EQ(
      Joined(first),
      "AB~1,CAF~1.TXT,LONGNA~1.TXT,LONGNA~2.TXT,LONGNA~3.TXT,LONGNA~4.TXT,LONGNA~5.TXT,"
      "LONGNA~6.TXT,LONGNA~7.TXT,LONGNA~8.TXT,LONGNA~9.TXT,LONGN~10.TXT,LONGN~11.TXT,LONGN~12.TXT,"
      "MYLONG~1.TXT,MYLONG~2.TXT,MYLONG~3.TXT,REPORT~1.202,_~1");
  const std::regex shortName(
      R"([A-Z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~]{1,3})?)");
  for (const std::string& name : first) EXPECT_TRUE(std::regex_match(name, shortName)) << name;
  EXPECT_EQ(Where(folder, "MYLONG~1.TXT"), "=MYLONG~1.TXT");
  EXPECT_EQ(Where(folder, "MYLONG~2.TXT"), "=my long essay 2.txt");
  EXPECT_EQ(Where(folder, "MYLONG~3.TXT"), "=my long essay.txt");
  EXPECT_EQ(Where(folder, "LONGN~12.TXT"), "=long name 22.txt");

  // A newcomer that sorts first takes a new name; the others keep theirs, also once an
  // entry has gone.
  folder.File("long name 00.txt", "x");
  std::filesystem::remove(folder.Path("long name 11.txt"));
  // "long name 00.txt" would be first if the folder were numbered anew, yet it gets 13, the next
  // free number. The number of the removed file is not handed on either: LONGNA~1.TXT now resolves
  // to a name still to be made.
  EXPECT_EQ(Where(folder, "LONGN~13.TXT"), "=long name 00.txt");
  EXPECT_EQ(Where(folder, "LONGNA~1.TXT"), "+LONGNA~1.TXT");
  EXPECT_EQ(Where(folder, "LONGN~12.TXT"), "=long name 22.txt");
  EXPECT_EQ(Where(folder, "MYLONG~3.TXT"), "=my long essay.txt");
}

// Look-alike names are numbered in the byte order of their host names, whatever order they
// were made in: names that share a long start, one that ends where the others go on, and
// names that differ only far past what they share.
TEST_F(DosFsTest, LookAlikesAreNumberedInTheByteOrderOfTheirHostNames) {
  std::vector<std::string> byteOrder = {"aaaaaaaa b",
                                        "aaaaaaaa b c",
                                        "aaaaaaaa bb",
                                        "aaaaaaaa bbbbbbb",
                                        "aaaaaaaa bbbbbbbb",
                                        "aaaaaaaa bbbbbbbb1",
                                        "aaaaaaaa bbbbbbbbb",
                                        "aaaaaaaa bbbbbbbbbbbb1",
                                        "aaaaaaaa bbbbbbbbbbbb2",
                                        "aaaaaaaa bc",
                                        "aaaaaaaa c",
                                        "aaaaaaaa\x7f"};
  // Guards the table itself, since the numbers expected below are taken from each name's place in
  // it.
  ASSERT_TRUE(std::is_sorted(byteOrder.begin(), byteOrder.end()));
  // Every index from 0 to 11 comes once, in a mixed order, so numbering by creation order would
  // fail.
  for (const size_t i : {7, 2, 11, 0, 9, 4, 1, 10, 5, 3, 8, 6}) folder.File(byteOrder[i], "x");
  // The names found are not used. Listing the folder once with all twelve in it gives out their
  // numbers together, before the first look-up by name.
  Search("*.*", 0);
  for (size_t i = 0; i < byteOrder.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // The stem fills what the tilde and the number leave of eight characters: six letters in
    // "AAAAAA~1", five in "AAAAA~10".
    const std::string dosName = std::string(7 - number.size(), 'A') + "~" + number;
    EXPECT_EQ(Where(folder, dosName), "=" + byteOrder[i]) << dosName;
  }
}

TEST_F(DosFsTest, CharactersDosRefusesBecomeUnderscoresOrAreDropped) {
  struct Case {
    const char* hostName;
    const char* dosName;
  };
  // Signs such as + , ; = [ and ] become underscores, while blanks, inner and leading dots,
  // control characters and bytes above 127 are dropped. A name changed in any way gets a number
  // even when it would fit: "ab+cd" has five characters and becomes AB_CD~1. For a longer one,
  // "semi;eq=" turns into SEMI_EQ_, is cut to SEMI_E and gets ~1. If nothing is left, an
  // underscore stands in.
  const Case cases[] = {
      {"ab+cd.txt", "AB_CD~1.TXT"},         {"comma,x.txt", "COMMA_~1.TXT"},
      {"[brack].txt", "_BRACK~1.TXT"},      {"semi;eq=.t+t", "SEMI_E~1.T_T"},
      {"a b.c.d.txt", "ABCD~1.TXT"},        {"..x y.txt", "XY~1.TXT"},
      {"caf\xc3\xa9\x7f.txt", "CAF~1.TXT"}, {"tab\tand\x01.t\x1bx", "TABAND~1.TX"},
      {"\xc3\xa9\xc3\xa9", "_~1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostName);
    // Each case starts without earlier drives or names and with its own folder, so each number
    // begins at 1.
    ResetDosFs();
    const TempFolder own;
    own.File(c.hostName, "x");
    ASSERT_TRUE(MapDrive('E', own.Path()));
    // The name is checked three ways: as a search lists it, from the DOS name to the host entry,
    // and from the host name back to the DOS name.
    EXPECT_EQ(Joined(Search("E:*.*", HiddenAttr)), c.dosName);
    EXPECT_EQ(Where(own, std::string("E:") + c.dosName), std::string("=") + c.hostName);
    EXPECT_EQ(DosNamesOf(std::string("E:") + c.hostName), std::string("E:") + c.dosName);
  }
}

TEST_F(DosFsTest, ANewCaseTwinLeavesTheOldNameAlone) {
  folder.File("notes.txt", "1");
  // This listing gives the name out while the file is alone. Had both twins been there at the
  // first look, each would have a generated name instead.
  EXPECT_EQ(Joined(Search("*.*", 0)), "NOTES.TXT");
  // "NOTES.txt" comes first in byte order, which would favour it if names were given anew; the
  // older file keeps the plain name all the same.
  folder.File("NOTES.txt", "2");
  EXPECT_EQ(Joined(Search("*.*", 0)), "NOTES.TXT,NOTES~1.TXT");
  EXPECT_EQ(Where(folder, "NOTES.TXT"), "=notes.txt");
  EXPECT_EQ(Where(folder, "NOTES~1.TXT"), "=NOTES.txt");
}

// Which entry a typed name finds and under which 8.3 name a plain-name search gives it.
std::string FoundAs(const TempFolder& folder, const std::string& typed) {
  // Two separate routes answer for the same typed name, the search here and the path look-up in
  // Where, so a row fails if they disagree. An entry reads "=notes.txt NOTES~2.TXT", a missing one
  // "+MISSING.TXT -".
  SearchRec search;
  const DosError status = FindFirst(typed, 0x3F, search);
  return Where(folder, typed) + " " + (status == DosError::Ok ? search.found.name : "-");
}

TEST_F(DosFsTest, ATypedNameFindsTheSameEntryWhetherItsFolderWasListedOrNot) {
  folder.Folder("REPORT");
  folder.Folder("Sub");
  // The set holds case twins, a long name whose natural short form is taken by a real file, and
  // names whose plain form is free. These are the cases where a quick look-up and a full listing
  // could come to different answers.
  for (const char* name : {"notes.txt", "Notes.TXT", "a.rep", "B.REP", "my long essay.txt",
                           "MYLONG~1.TXT", "abcdefgh.txt", "AB.C", "ab.c", "Sub/inner.txt"}) {
    folder.File(name, "x");
  }
  struct Case {
    const char* typed;
    const char* found;
  };
  // "Ab.C" is spelt like neither twin, so it goes to the first in byte order, AB.C, whose
  // generated name is AB~1.C; "ab.c" fits its own entry exactly and gets the second.
  const Case cases[] = {
      {"notes.txt", "=notes.txt NOTES~2.TXT"},
      {"Notes.TXT", "=Notes.TXT NOTES~1.TXT"},
      {"NOTES.TXT", "=Notes.TXT NOTES~1.TXT"},
      {"notes~2.txt", "=notes.txt NOTES~2.TXT"},
      {"MYLONG~1.TXT", "=MYLONG~1.TXT MYLONG~1.TXT"},
      {"mylong~2.txt", "=my long essay.txt MYLONG~2.TXT"},
      {"my long essay.txt", "=my long essay.txt MYLONG~2.TXT"},
      {"MY LONG ESSAY.TXT", "=my long essay.txt MYLONG~2.TXT"},
      {"A.REP", "=a.rep A.REP"},
      {"b.rep", "=B.REP B.REP"},
      {"report", "=REPORT REPORT"},
      {"ABCDEFGH.TXT", "=abcdefgh.txt ABCDEFGH.TXT"},
      {"Ab.C", "=AB.C AB~1.C"},
      {"ab.c", "=ab.c AB~2.C"},
      {"AB~2.C", "=ab.c AB~2.C"},
      {"missing.txt", "+MISSING.TXT -"},
      {"a.re", "+A.RE -"},
      {"Sub\\INNER.TXT", "=Sub/inner.txt INNER.TXT"},
      {"SUB\\inner.txt", "=Sub/inner.txt INNER.TXT"},
  };
  // Each name typed first in a fresh run, or after a listing, or all in one run, where the
  // look-ups that spell names in every case run out and the folder is listed part-way.
  enum class Before { Nothing, AListing, TheOthers };
  const auto check = [&](const char* size) {
    for (const Before before : {Before::Nothing, Before::AListing, Before::TheOthers}) {
      const char* after = before == Before::Nothing    ? "never listed"
                          : before == Before::AListing ? "after a listing"
                                                       : "after the names before it";
      for (const Case& c : cases) {
        // Starting over is skipped for all but the first row of TheOthers, recognised by its
        // address, so the later rows meet whatever the earlier look-ups left behind.
        if (before != Before::TheOthers || &c == cases) {
          ResetDosFs();
          ASSERT_TRUE(MapDrive('D', folder.Path()));
          ASSERT_EQ(SelectDrive('D'), DosError::Ok);
        }
        // The list is thrown away; what counts is that every name in the folder has been given out
        // before the row's own look-up.
        if (before == Before::AListing) Search("*.*", 0x3F);
        EXPECT_EQ(FoundAs(folder, c.typed), c.found)
            << c.typed << " in a " << size << " folder " << after;
      }
    }
  };
  // The small folder is checked before the padding is added, since the files stay for the second
  // round.
  check("small");
  // A large folder allows more spelling before it is listed.
  for (int i = 0; i < 300; ++i) folder.File("padding with a long name " + std::to_string(i), "");
  check("large");
}

// Names of two letters, each spelt in its four cases, cost this small folder more look-ups
// than listing it once would before the last is typed: it is listed part-way, and every
// answer, a case twin's too, is the one a listing gives.
TEST_F(DosFsTest, LookUpsThatOutgrowAListingListTheFolderAndAnswerAlike) {
  for (int i = 0; i < 60; ++i) folder.File("f" + std::to_string(i) + ".a", "x");
  // The twin is there before anything is looked up, so neither of the two gets the plain name
  // F7.A.
  folder.File("F7.A", "x");
  // For 12 the typed name is "F12.A" and the answer "=f12.a F12.A". Number 7 has to be asked for
  // by its generated name, as the plain one leads to the other twin.
  for (int i = 0; i < 60; ++i) {
    const std::string number = std::to_string(i);
    // The twins take generated names in host-name byte order, "F7.A" before "f7.a".
    const std::string typed = i == 7 ? "F7~2.A" : "F" + number + ".A";
    EXPECT_EQ(FoundAs(folder, typed), "=f" + number + ".a " + typed) << typed;
  }
  EXPECT_EQ(FoundAs(folder, "f7.A"), "=F7.A F7~1.A") << "no entry is spelt so";
  EXPECT_EQ(FoundAs(folder, "F7.A"), "=F7.A F7~1.A");
  const std::vector<std::string> listed = Search("*.*", 0);
  // Sixty numbered files and the one twin.
  EXPECT_EQ(listed.size(), 61u);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "F59.A"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "F7.A"), 0) << "a twin's own name";
}

TEST_F(DosFsTest, AFolderChangedBetweenListingsNamesOnlyItsNewEntries) {
  // These three are named before the folder changes: what follows has to leave their names alone,
  // whatever is added or removed.
  folder.File("x.y", "x");
  folder.File("long name one.txt", "x");
  folder.File("gone.txt", "x");
  // Named by a look-up alone, before any listing: the name stays once a twin comes.
  EXPECT_EQ(FoundAs(folder, "X.Y"), "=x.y X.Y");
  EXPECT_EQ(Joined(Search("*.*", 0)), "GONE.TXT,LONGNA~1.TXT,X.Y");
  // The newcomers are made before any further look-up. "long name zz.txt" is asked for first and
  // still gets 3, because new entries found together are numbered in byte order and "long name
  // a.txt" comes before it.
  folder.File("X.Y", "x");
  folder.File("long name a.txt", "x");
  folder.File("long name zz.txt", "x");
  std::filesystem::remove(folder.Path("gone.txt"));
  // Looked up at once, in the clock tick of the listing, the new entries are there too.
  EXPECT_EQ(FoundAs(folder, "LONG NAME ZZ.TXT"), "=long name zz.txt LONGNA~3.TXT");
  EXPECT_EQ(FoundAs(folder, "longna~2.txt"), "=long name a.txt LONGNA~2.TXT");
  EXPECT_EQ(FoundAs(folder, "X.Y"), "=x.y X.Y");
  EXPECT_EQ(FoundAs(folder, "x~1.y"), "=X.Y X~1.Y");
  EXPECT_EQ(FoundAs(folder, "gone.txt"), "+GONE.TXT -");
  EXPECT_EQ(Joined(Search("*.*", 0)), "LONGNA~1.TXT,LONGNA~2.TXT,LONGNA~3.TXT,X.Y,X~1.Y");

  // A folder listed long after its last change is trusted until it changes again.
  const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  // Sets the folder's times of access and change far into the past, so that the next listing is
  // clearly later than the last change and may be relied on. Making a file afterwards moves the
  // time of change to now, which is the sign to look again.
  ASSERT_EQ(utimensat(AT_FDCWD, folder.Path().c_str(), past, 0), 0);
  EXPECT_EQ(Joined(Search("*.*", 0)), "LONGNA~1.TXT,LONGNA~2.TXT,LONGNA~3.TXT,X.Y,X~1.Y");
  folder.File("long name b.txt", "x");
  // The new file gets the next number, 4, although it sorts before "long name zz.txt", which holds
  // 3.
  EXPECT_EQ(FoundAs(folder, "LONGNA~4.TXT"), "=long name b.txt LONGNA~4.TXT");
  EXPECT_EQ(FoundAs(folder, "Long Name One.txt"), "=long name one.txt LONGNA~1.TXT");
}

TEST_F(DosFsTest, ADriveMappedToASubfolderCannotBeLeft) {
  // The drive is the middle folder, so secret.txt lies one level above its root. The link "up"
  // leads out there and "in" leads to a folder within.
  folder.Folder("outer/drive/inner");
  folder.File("outer/secret.txt", "secret");
  folder.File("outer/drive/inner/file.txt", "x");
  folder.Link("outer/drive/up", folder.Path("outer"));
  folder.Link("outer/drive/in", folder.Path("outer/drive/inner"));
  ASSERT_TRUE(MapDrive('E', folder.Path("outer/drive")));
  const std::string drive = folder.Path("outer/drive");

  // Each ".." beyond the root stays at the root, as in DOS, and is no error.
  EXPECT_EQ(ChangeDir("E:\\inner\\..\\..\\.."), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "E:\\");
  EXPECT_EQ(Joined(Search("E:..\\..\\..\\*.*", 0x3F)), "IN,INNER,UP");
  EXPECT_EQ(Joined(Search("E:\\..\\..\\inner\\..\\..\\*.*", 0x3F)), "IN,INNER,UP");
  // The answer is a missing name inside the drive, which shows that the surplus ".." did not reach
  // the real file one level up.
  EXPECT_EQ(Where(folder, "E:\\..\\..\\secret.txt"), "+outer/drive/SECRET.TXT");
  // A link to a folder is followed while it stays inside the drive, and never out of it.
  EXPECT_EQ(Joined(Search("E:\\up", 0x3F, true)), "UP 04 0");
  EXPECT_EQ(ChangeDir("E:\\UP"), DosError::PathNotFound);
  SearchRec search;
  EXPECT_EQ(FindFirst("E:\\UP\\*.*", 0x3F, search), DosError::PathNotFound);
  EXPECT_EQ(Where(folder, "E:\\up\\secret.txt"), "!3");
  // "up" is refused before the ".." after it counts. If the two cancelled out as text, the path
  // would end at the drive's root and resolve.
  EXPECT_EQ(Where(folder, "E:\\up\\..\\..\\secret.txt"), "!3");
  // The current directory keeps the name it was entered by, IN, and not that of the folder the
  // link leads to.
  EXPECT_EQ(ChangeDir("E:\\IN"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "E:\\IN");
  EXPECT_EQ(Joined(Search("*.*", 0)), "FILE.TXT");
  EXPECT_EQ(ChangeDir(".."), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "E:\\");
}

TEST_F(DosFsTest, ACurrentFolderThatHasGoneIsAPathNotFound) {
  folder.Folder("GONE");
  ASSERT_EQ(ChangeDir("GONE"), DosError::Ok);
  // The folder goes behind the DOS side's back, while it is current.
  std::filesystem::remove(folder.Path("GONE"));
  // A missing name in an existing folder would give "+", a place to create it. With the folder
  // gone there is no such place, so a valid name, a long one and a path through a subfolder fail
  // alike.
  for (const char* path : {"A.REP", "NEW.TXT", "a long name.txt", "SUB\\A.REP"}) {
    EXPECT_EQ(Where(folder, path), "!3") << path;
  }
  SearchRec search;
  EXPECT_EQ(FindFirst("A.REP", ArchiveAttr, search), DosError::PathNotFound);
  EXPECT_EQ(FindFirst("*.*", ArchiveAttr, search), DosError::PathNotFound);
}

TEST_F(DosFsTest, DoubledSeparatorsCountAsOne) {
  folder.Folder("SUB");
  folder.File("SUB/FILE.TXT", "x");
  // Either slash separates, and a run of them counts once wherever it stands, after the drive as
  // well as between names.
  EXPECT_EQ(Where(folder, "D:\\\\SUB\\\\\\FILE.TXT"), "=SUB/FILE.TXT");
  EXPECT_EQ(Where(folder, "D://sub\\/file.txt"), "=SUB/FILE.TXT");
  EXPECT_EQ(Where(folder, "D:\\\\NEW.REP"), "+NEW.REP");
  EXPECT_EQ(Joined(Search("D:\\\\SUB\\\\*.*", ArchiveAttr)), "FILE.TXT");
  EXPECT_EQ(ChangeDir("D:\\\\SUB\\\\"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "D:\\SUB");
}

TEST_F(DosFsTest, EachDriveKeepsItsCurrentDirectory) {
  folder.Folder("d/Home/Ann");
  folder.File("d/Home/Ann/file.txt", "x");
  folder.Folder("e/Work");
  // The letter may be given in small type. D: now starts one level lower, but Where still shows
  // paths from the test folder, hence "d/Home" further down.
  ASSERT_TRUE(MapDrive('d', folder.Path("d")));
  ASSERT_TRUE(MapDrive('E', folder.Path("e")));
  // With a null buffer getcwd allocates the text itself, so free has to release it. The same call
  // at the end shows that no DOS change of directory moved the host process.
  const std::unique_ptr<char, decltype(&std::free)> hostBefore(getcwd(nullptr, 0), std::free);

  EXPECT_EQ(GetCurrentDir(), "D:\\");
  EXPECT_EQ(ChangeDir("home\\ann"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "D:\\HOME\\ANN");
  // A path with a drive letter selects that drive and changes its directory in one step. "D:"
  // alone, two calls on, goes back to the directory D: was left in.
  EXPECT_EQ(ChangeDir("e:work"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "E:\\WORK");
  EXPECT_EQ(ChangeDir("D:"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "D:\\HOME\\ANN");
  EXPECT_EQ(ChangeDir(".."), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "D:\\HOME");
  EXPECT_EQ(Where(folder, "D:ann\\file.txt"), "=d/Home/Ann/file.txt");
  // A failed change leaves the current directory as it was, also when the name exists but is a
  // file.
  EXPECT_EQ(ChangeDir("missing"), DosError::PathNotFound);
  EXPECT_EQ(ChangeDir("ann\\file.txt"), DosError::PathNotFound);
  EXPECT_EQ(GetCurrentDir(), "D:\\HOME");
  // The drive letter is taken first, even when the folder after it is missing.
  EXPECT_EQ(ChangeDir("E:\\missing"), DosError::PathNotFound);
  EXPECT_EQ(GetCurrentDir(), "E:\\WORK");
  // An unmapped drive is refused before anything is changed, so E: stays current.
  EXPECT_EQ(ChangeDir("Q:\\"), DosError::InvalidDrive);
  EXPECT_EQ(SelectDrive('q'), DosError::InvalidDrive);
  EXPECT_EQ(SelectDrive('1'), DosError::InvalidDrive);
  EXPECT_EQ(GetCurrentDir(), "E:\\WORK");
  EXPECT_EQ(SelectDrive('d'), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), "D:\\HOME");

  const std::unique_ptr<char, decltype(&std::free)> hostAfter(getcwd(nullptr, 0), std::free);
  EXPECT_STREQ(hostAfter.get(), hostBefore.get());
}

TEST_F(DosFsTest, StartUpTakesTheDriveAndDirectoryFromTheHost) {
  folder.Folder("Home/Ann/Deep Folder");
  folder.Folder("Other");
  const std::unique_ptr<char, decltype(&std::free)> hostBefore(getcwd(nullptr, 0), std::free);
  ASSERT_EQ(chdir(folder.Path("Home/Ann/Deep Folder").c_str()), 0);
  // Plays one program start: drives mapped from nothing, then StartDosFs, which looks at the
  // host's current directory. The start-up folder and the current DOS directory have to agree in
  // each of these starts.
  const auto startWith = [](std::vector<std::pair<char, std::string>> drives) {
    ResetDosFs();
    for (const auto& [letter, dir] : drives) EXPECT_TRUE(MapDrive(letter, dir));
    const DosError start = StartDosFs();
    const std::string here = GetCurrentDir();
    EXPECT_EQ(start, DosError::Ok) << here;
    EXPECT_EQ(StartFolder(), here);
    return here;
  };
  const std::string onC = startWith({});
  EXPECT_TRUE(onC.starts_with("C:\\")) << onC;
  EXPECT_TRUE(onC.ends_with("\\HOME\\ANN\\DEEPFO~1")) << onC;
  // The C: drive reaches this folder too, from the host root, but the drive whose root lies
  // nearest above it wins. With D: on the test folder and E: on Home, the next line expects E:.
  EXPECT_EQ(startWith({{'D', folder.Path()}}), "D:\\HOME\\ANN\\DEEPFO~1");
  EXPECT_EQ(startWith({{'D', folder.Path()}, {'E', folder.Path("Home")}}), "E:\\ANN\\DEEPFO~1");
  EXPECT_EQ(startWith({{'F', folder.Path("Home/Ann/Deep Folder")}}), "F:\\");
  // On no drive: C:'s root is current, and there is no start-up folder.
  ResetDosFs();
  // With C: mapped to another folder, no drive reaches the host's directory any more.
  ASSERT_TRUE(MapDrive('C', folder.Path("Other")));
  EXPECT_EQ(StartDosFs(), DosError::InvalidDrive);
  EXPECT_EQ(GetCurrentDir(), "C:\\");
  EXPECT_EQ(StartFolder(), std::nullopt);
  ASSERT_EQ(chdir(hostBefore.get()), 0);
}

// Deeper than a DOS path goes, the host's directory has no DOS path: no start-up folder, and
// the host's own reason for the paths there. It is current all the same, and what lies in and
// below it is reached from it: relative DOS paths, and the host's relative paths.
TEST_F(DosFsTest, AStartUpFolderDeeperThanPathsGoIsCurrentWithoutADosPath) {
  // The way back is kept as an open folder, which fchdir takes without any path having to be
  // named.
  const int before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(before, 0);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  // 580 levels of nine characters, slash included, make 5220, past the 4096 a Linux path may have.
  // Each level is made and entered by its short name, because no full path to the bottom would be
  // accepted.
  for (int level = 0; level < 580; ++level) {
    ASSERT_EQ(mkdir("abcdefgh", 0755), 0);
    ASSERT_EQ(chdir("abcdefgh"), 0);
  }
  { std::ofstream("DEEP.TXT") << "deep"; }
  { std::ofstream("../UP.TXT") << "up"; }
  ASSERT_EQ(mkdir("sub", 0755), 0);
  { std::ofstream("sub/inner.txt") << "inner"; }
  ResetDosFs();
  // From here to fchdir the outcomes are gathered and not yet checked, so that a failed ASSERT
  // among the checks cannot leave the process in the deep folder for the tests that follow.
  const DosError start = StartDosFs();
  const std::string here = GetCurrentDir();
  const int tooLong = HostPathError("DEEP.TXT");
  const int dotTooLong = HostPathError(".");
  const std::optional<DosEntry> deep = DosEntryOfHost("DEEP.TXT");
  const std::optional<DosEntry> inner = DosEntryOfHost("sub/inner.txt");
  // The way up and down again cancels out: the entry is expected as plain "DEEP.TXT", seen from
  // the start-up folder.
  const std::optional<DosEntry> upAndDown = DosEntryOfHost("../abcdefgh/DEEP.TXT");
  const std::optional<DosEntry> above = DosEntryOfHost("../UP.TXT");
  const std::string listed = Joined(Search("*.*", ArchiveAttr | DirectoryAttr));
  TextFile file;
  // The file is written by a relative DOS path and read back by the host's, which shows that both
  // lead to the same folder.
  Assign(file, "SUB\\NEW.TXT");
  Rewrite(file);
  Write(file, "new");
  Close(file);
  const DosError written = IOResult(file);
  std::string read;
  std::getline(std::ifstream("sub/NEW.TXT"), read);
  const DosError up = ChangeDir("..");
  const std::string parent = GetCurrentDir();
  const DosError down = ChangeDir("ABCDEFGH");
  const std::string back = GetCurrentDir();
  ASSERT_EQ(fchdir(before), 0);
  close(before);
  EXPECT_EQ(start, DosError::PathNotFound);
  EXPECT_EQ(StartFolder(), std::nullopt);
  EXPECT_GT(here.size(), MaxDosPathChars);
  EXPECT_TRUE(here.ends_with("\\ABCDEFGH\\ABCDEFGH")) << "the start-up folder itself";
  EXPECT_EQ(tooLong, ENAMETOOLONG);
  EXPECT_EQ(dotTooLong, ENAMETOOLONG);
  // A file that is merely missing is no path error; only the path's own trouble is reported.
  EXPECT_EQ(HostPathError(folder.Path("missing.txt")), 0);
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(deep->dosPath, "DEEP.TXT");
  EXPECT_EQ(deep->found.size, 4u);
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->dosPath, "SUB\\INNER.TXT");
  ASSERT_TRUE(upAndDown.has_value());
  EXPECT_EQ(upAndDown->dosPath, "DEEP.TXT");
  ASSERT_TRUE(above.has_value());
  EXPECT_EQ(above->dosPath, "..\\UP.TXT");
  EXPECT_EQ(listed, ".,..,DEEP.TXT,SUB");
  EXPECT_EQ(written, DosError::Ok);
  EXPECT_EQ(read, "new");
  EXPECT_EQ(up, DosError::Ok);
  // Nine characters go for one level: the backslash and ABCDEFGH.
  EXPECT_EQ(parent, here.substr(0, here.size() - 9));
  EXPECT_EQ(down, DosError::Ok);
  EXPECT_EQ(back, here);
  EXPECT_EQ(std::system(("rm -rf '" + folder.Path("abcdefgh") + "'").c_str()), 0);
}

TEST_F(DosFsTest, AStartUpFolderThirtyLevelsDeepWorksAsAnyOther) {
  std::string relative;
  // "level folder 10" loses its blank and is cut to LEVELF~1. Each folder is alone in its parent,
  // so all thirty get the number 1, and the DOS path comes to 2 + 30 * 9 = 272 characters.
  std::string expected = "D:";
  for (int i = 10; i < 40; ++i) {
    relative += (relative.empty() ? "level folder " : "/level folder ") + std::to_string(i);
    expected += "\\LEVELF~1";
  }
  folder.Folder(relative);
  ASSERT_GT(folder.Path(relative).size(), 279u);
  const std::unique_ptr<char, decltype(&std::free)> hostBefore(getcwd(nullptr, 0), std::free);
  ASSERT_EQ(chdir(folder.Path(relative).c_str()), 0);
  ResetDosFs();
  ASSERT_TRUE(MapDrive('D', folder.Path()));
  StartDosFs();
  // The host goes back at once: StartDosFs has taken the directory already, and the steps below
  // must work wherever the host process stands.
  ASSERT_EQ(chdir(hostBefore.get()), 0);

  const std::string here = GetCurrentDir();
  EXPECT_EQ(here, expected);
  EXPECT_EQ(Where(folder, here + "\\A.REP"), "+" + relative + "/A.REP");
  EXPECT_EQ(MakeDir(here + "\\REPORT"), DosError::Ok);
  // One relative path, one full path and one into the new subfolder, each taken through the whole
  // run of opening, writing and closing before its result is asked for.
  for (const std::string& path :
       {std::string("A.REP"), here + "\\B.REP", here + "\\REPORT\\C.REP"}) {
    TextFile file;
    Assign(file, path);
    Rewrite(file);
    Write(file, "deep");
    Close(file);
    EXPECT_EQ(IOResult(file), DosError::Ok) << path;
  }
  EXPECT_EQ(folder.Read(relative + "/A.REP"), "deep");
  EXPECT_EQ(folder.Read(relative + "/REPORT/C.REP"), "deep");
  EXPECT_EQ(Where(folder, here + "\\REPORT\\C.REP"), "=" + relative + "/REPORT/C.REP");
  EXPECT_EQ(Joined(Search(here + "\\*.*", DirectoryAttr)), ".,..,A.REP,B.REP,REPORT");
  EXPECT_EQ(Joined(Search("REPORT\\*.REP", ArchiveAttr)), "C.REP");
  EXPECT_EQ(DosPathOfHost(folder.Path(relative + "/B.REP")), here + "\\B.REP");
  EXPECT_EQ(ChangeDir(here + "\\REPORT"), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), here + "\\REPORT");
  // Two levels up from REPORT is the start-up folder's parent, so the last nine characters of the
  // expected path go.
  EXPECT_EQ(ChangeDir("..\\.."), DosError::Ok);
  EXPECT_EQ(GetCurrentDir(), expected.substr(0, expected.size() - 9));
}

TEST_F(DosFsTest, MakeDirCreatesUpperCaseFoldersAndNeverDoublesOne) {
  folder.Folder("Letters");
  folder.File("notes", "x");
  // A name is taken if any entry answers to it in any case, be it a folder or a file, and the
  // folder made by the first row already counts for the second. Names that DOS could not hold,
  // such as the eleven letters of "toolongname", are refused and not shortened.
  ExpectEach(MakeDir, {
                          {"report", DosError::Ok},
                          {"REPORT", DosError::AccessDenied},
                          {"Report", DosError::AccessDenied},
                          {"LETTERS", DosError::AccessDenied},
                          {"NOTES", DosError::AccessDenied},
                          {"report\\inner", DosError::Ok},
                          {"missing\\sub", DosError::PathNotFound},
                          {"bad|name", DosError::PathNotFound},
                          {"toolongname", DosError::PathNotFound},
                          {"caf\xe9", DosError::PathNotFound},
                          {"D:\\", DosError::AccessDenied},
                          {"Q:\\NEW", DosError::InvalidDrive},
                      });
  // The host's own names show that older entries kept their case and that no second folder came to
  // stand beside them.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Letters", "REPORT", "notes"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("REPORT/INNER")));
}

TEST_F(DosFsTest, EraseFileRemovesOneFileAndRefusesTheRest) {
  folder.Folder("Sub");
  for (const char* name : {"notes.txt", "other.txt", "my long essay.txt"}) folder.File(name, "x");
  folder.Link("link.txt", "other.txt");
  folder.Link("sublink", "Sub");
  // A folder is refused, but a link to one is erased like a file. Wildcards are not taken, so
  // "*.txt" removes nothing. NOTES.TXT is asked for twice: the second answer shows that the first
  // really removed it.
  ExpectEach(EraseFile, {
                            {"gone.txt", DosError::FileNotFound},
                            {"Sub", DosError::AccessDenied},
                            {"*.txt", DosError::PathNotFound},
                            {"NOTES.TXT", DosError::Ok},
                            {"NOTES.TXT", DosError::FileNotFound},
                            {"MYLONG~1.TXT", DosError::Ok},
                            {"link.txt", DosError::Ok},
                            {"sublink", DosError::Ok},
                            {"missing\\x.txt", DosError::PathNotFound},
                        });
  EXPECT_FALSE(folder.Exists("notes.txt"));
  EXPECT_FALSE(folder.Exists("my long essay.txt"));
  EXPECT_FALSE(folder.Exists("link.txt"));
  EXPECT_FALSE(folder.Exists("sublink"));
  // The targets of both links outlive them.
  EXPECT_TRUE(folder.Exists("other.txt"));
  EXPECT_TRUE(folder.Exists("Sub"));
}

// A file is inside its folder when it is a regular file there, or a link to one anywhere
// below the folder as it resolves; the same answer for the entry looked at by its path and for
// the file opened through it.
TEST_F(DosFsTest, AFileInsideItsFolderIsARegularFileBelowItLinksFollowed) {
  folder.Folder("REPORT/OLD");
  folder.Folder("REPORT/DIR.REP");
  folder.File("REPORT/A.REP", "a");
  folder.File("REPORT/OLD/B.REP", "b");
  folder.File("outside.rep", "out");
  folder.Link("REPORT/IN.REP", "A.REP");
  folder.Link("REPORT/DEEP.REP", "OLD/B.REP");
  folder.Link("REPORT/ABS.REP", folder.Path("REPORT/A.REP"));
  folder.Link("REPORT/UP.REP", "../REPORT/A.REP");
  folder.Link("REPORT/OUT.REP", "../outside.rep");
  folder.Link("REPORT/ABSOUT.REP", folder.Path("outside.rep"));
  folder.Link("REPORT/DIRLINK.REP", "OLD");
  folder.Link("REPORT/BROKEN.REP", "missing");
  // Opening a FIFO to read usually waits for a writer, and none comes here, so the refusal has to
  // come without that wait or the test would hang.
  ASSERT_EQ(mkfifo(folder.Path("REPORT/PIPE.REP").c_str(), 0644), 0);
  folder.Link("LINKED", "REPORT");
  struct Case {
    const char* path;
    bool inside;
  };
  // What counts is where a link ends, not how it is written: UP.REP leaves REPORT and comes back,
  // and is inside. LINKED is itself a link and is judged by the folder it stands for.
  // "outside.rep" is inside its own folder, the drive's root, though not inside REPORT.
  const Case cases[] = {
      {"REPORT\\A.REP", true},       {"REPORT\\IN.REP", true},    {"REPORT\\DEEP.REP", true},
      {"REPORT\\ABS.REP", true},     {"REPORT\\UP.REP", true},    {"LINKED\\A.REP", true},
      {"REPORT\\OLD\\B.REP", true},  {"REPORT\\OUT.REP", false},  {"REPORT\\ABSOUT.REP", false},
      {"LINKED\\OUT.REP", false},    {"REPORT\\DIR.REP", false},  {"REPORT\\DIRLINK.REP", false},
      {"REPORT\\BROKEN.REP", false}, {"REPORT\\PIPE.REP", false}, {"REPORT\\GONE.REP", false},
      {"outside.rep", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileInsideItsFolder(c.path), c.inside) << c.path;
    TextFile file;
    Assign(file, c.path);
    ResetInsideFolder(file);
    EXPECT_EQ(IOResult(file) == DosError::Ok, c.inside) << c.path << ", opened";
  }
}

// A bounded search keeps each caller's rule: every match, or only the files inside the folder
// the mask names; the first so many of those, in the search's order.
TEST_F(DosFsTest, FindNamesKeepsTheFirstNamesItsRuleKeeps) {
  // A folder whose name fits the mask; the search asks for no folders, so it appears in no row.
  folder.Folder("REPORT/OLD.REP");
  folder.File("REPORT/B.REP", "b");
  folder.File("REPORT/D.REP", "d");
  folder.File("REPORT/A.REP", "a");
  folder.File("outside.rep", "out");
  folder.Link("REPORT/C.REP", "../outside.rep");
  folder.Link("REPORT/E.REP", "A.REP");
  struct Case {
    const char* mask;
    size_t most;
    NamesKept kept;
    const char* names;
  };
  // The limit counts the names kept and not those looked at: with at most 3, C.REP is passed over
  // as leading outside and D.REP takes its place. A missing folder gives no names, just as a mask
  // without a match does.
  const Case cases[] = {
      {"REPORT\\*.REP", 1000, NamesKept::EveryMatch, "A.REP,B.REP,C.REP,D.REP,E.REP"},
      {"REPORT\\*.REP", 1000, NamesKept::FilesInsideFolder, "A.REP,B.REP,D.REP,E.REP"},
      {"D:\\REPORT\\*.REP", 3, NamesKept::FilesInsideFolder, "A.REP,B.REP,D.REP"},
      {"REPORT\\*.REP", 2, NamesKept::EveryMatch, "A.REP,B.REP"},
      {"REPORT\\*.REP", 0, NamesKept::EveryMatch, ""},
      {"REPORT\\*.TXT", 1000, NamesKept::EveryMatch, ""},
      {"MISSING\\*.*", 1000, NamesKept::FilesInsideFolder, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(FindNames(c.mask, ArchiveAttr, c.most, c.kept)), c.names)
        << c.mask << ", at most " << c.most << ", rule " << static_cast<int>(c.kept);
  }
}

TEST(SplitPath, DirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The folder part keeps its last separator or colon, so the three parts joined give the path
  // again. The extension begins at the first dot of the last component: "a.b.c" splits into "a"
  // and ".b.c", and the dot in DIR.X is left alone.
  const Case cases[] = {
      {"C:\\TEXT\\LETTER.DOC", "C:\\TEXT\\", "LETTER", ".DOC"},
      {"LETTER.DOC", "", "LETTER", ".DOC"},
      {"A:LETTER", "A:", "LETTER", ""},
      {"C:\\DIR.X\\FILE", "C:\\DIR.X\\", "FILE", ""},
      {"a.b.c", "", "a", ".b.c"},
      {"C:\\", "C:\\", "", ""},
      {"..\\UP.TXT", "..\\", "UP", ".TXT"},
      {"D:/x/y.z", "D:/x/", "y", ".z"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

TEST_F(DosFsTest, BadInputFailsWithADosErrorAndTouchesNothing) {
  folder.File("NOTES.TXT", "x");
  using namespace std::string_literals;
  struct Case {
    std::string path;
    // The DOS codes expected from FindFirst, ChangeDir, MakeDir, EraseFile and ResolveDosPath, in
    // that order.
    uint16_t find, change, make, erase, resolve;
  };
  // The s suffix keeps the zero byte and what follows it; a plain literal would end at "NOTES".
  // The path of 3 + 252 = 255 characters is still searched for and gives 2, a file not found,
  // while one of 300 is refused with 3. Searching for the name with a byte above 127 gives 2 as
  // well, but it cannot name anything new, so the other calls give 3.
  const Case cases[] = {
      {"NOTES\0.TXT"s, 3, 3, 3, 3, 3},        {std::string(300, '?'), 3, 3, 3, 3, 3},
      {std::string(300, 'A'), 3, 3, 3, 3, 3}, {"D:\\" + std::string(252, 'A'), 2, 3, 3, 3, 3},
      {"Q:\\NOTES.TXT", 15, 15, 15, 15, 15},  {"caf\xe9.txt", 2, 3, 3, 3, 3},
      {"*.TXT\\NOTES.TXT", 3, 3, 3, 3, 3},    {"NOTES.TXT\\X", 3, 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    SearchRec search;
    EXPECT_EQ(DosCode(FindFirst(c.path, 0x3F, search)), c.find) << c.path;
    EXPECT_EQ(DosCode(ChangeDir(c.path)), c.change) << c.path;
    EXPECT_EQ(DosCode(MakeDir(c.path)), c.make) << c.path;
    EXPECT_EQ(DosCode(EraseFile(c.path)), c.erase) << c.path;
    const auto resolved = ResolveDosPath(c.path);
    EXPECT_FALSE(resolved) << c.path;
    EXPECT_EQ(DosCode(resolved.Error()), c.resolve) << c.path;
    EXPECT_EQ(GetCurrentDir(), "D:\\");
  }
  // After every call on every path the one file is still there and nothing has joined it.
  EXPECT_EQ(Joined(Search("*.*", 0x3F)), "NOTES.TXT");
}

}  // namespace
