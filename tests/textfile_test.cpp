/*
 * Exercises DOS-style text files on a real host folder that is mapped as drive D:. A TextFile is
 * named with Assign, opened with Reset to read or Rewrite to write, and finished with Close. An
 * error stays pending on that one TextFile until IOResult returns and clears it, so most tests ask
 * for it after Close, where a late write error still shows. The results are then checked from the
 * host side through the fixture's folder, without passing through the DOS layer again. Tests that
 * need a mount or a device node skip themselves where the host refuses one.
 */
#include "dos/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>

#include "dos/dosfs.h"
#include "dos_error_text.h"
#include "temp_folder.h"

namespace {

class TextFileTest : public DriveDTest {
 protected:
  // Opens a host file of the test folder, with these bytes, for reading.
  void OpenWith(TextFile& file, std::string_view bytes) {
    // The bytes go in from the host side, so line ends and byte 26 reach the reader exactly as
    // given.
    folder.File("IN.TXT", bytes);
    Assign(file, "IN.TXT");
    Reset(file);
    // A failed ASSERT returns from this helper only, so the calling test would carry on with a
    // file that is not open.
    ASSERT_EQ(IOResult(file), DosError::Ok);
  }
};

// A Write adds no line end of its own: "abc" and "   7" join into one line, the first WriteLn ends
// it and the second makes an empty one. The file assigned as out.txt is found on the host as
// OUT.TXT.
TEST_F(TextFileTest, WritesTextsAndCrLfLineEnds) {
  TextFile file;
  Assign(file, "out.txt");
  Rewrite(file);
  Write(file, "abc");
  Write(file, "   7");
  WriteLn(file);
  WriteLn(file);
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::Ok);
  EXPECT_EQ(folder.Read("OUT.TXT"), "abc   7\r\n\r\n");
}

// CR LF together, a lone CR and a lone LF each end one line. A line end at the very end of the
// file does not open another, empty line, so "one\r\ntwo\r\n" gives two lines and not three.
TEST_F(TextFileTest, ReadsLinesEndedByCrLfCrOrLf) {
  struct Case {
    std::string bytes;
    const char* lines;
  };
  // LF followed by CR is two line ends, hence the empty line in "one||two". The literals with byte
  // 26 are split after \x1a because the letters that follow are hex digits and would be taken into
  // the escape.
  const Case cases[] = {
      {"one\r\ntwo\r\n", "one|two"},
      {"one\ntwo", "one|two"},
      {"one\rtwo\r", "one|two"},
      {"one\n\rtwo", "one||two"},
      {"one\r\n\r\ntwo", "one||two"},
      {"", ""},
      {"ab\x1a"
       "cd\r\nef",
       "ab"},
      {"\x1a"
       "after",
       ""},
  };
  // ReadLine stops in front of the line end and ReadLn steps over it; without the ReadLn the loop
  // would stay at the first line end for good. The bar goes before each line but the first, so an
  // empty line shows as two bars in a row.
  for (const Case& c : cases) {
    TextFile file;
    OpenWith(file, c.bytes);
    std::string lines;
    for (bool first = true; !Eof(file); first = false) {
      if (!first) lines += '|';
      lines += ReadLine(file);
      ReadLn(file);
    }
    Close(file);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

// A limit given to ReadLine takes that many characters at most and leaves the rest of the line for
// the next read: 5 of "first line" leaves " line".
TEST_F(TextFileTest, ReadsALineOrItsFirstCharactersAndTellsItsEnd) {
  TextFile file;
  OpenWith(file, "first line\r\nsecond\r\nlast");
  EXPECT_EQ(ReadLine(file, 5), "first");
  EXPECT_FALSE(Eoln(file));
  EXPECT_EQ(ReadLine(file), " line");
  EXPECT_TRUE(Eoln(file));
  // At a line end ReadLine returns nothing and does not move, so the CR and LF are still there for
  // ReadChar, which hands them over as plain characters.
  EXPECT_EQ(ReadLine(file), "");
  EXPECT_EQ(ReadChar(file), '\r');
  EXPECT_EQ(ReadChar(file), '\n');
  EXPECT_EQ(ReadLine(file, 3), "sec");
  // Drops the unread "ond" together with its line end, so the next read starts at "last".
  ReadLn(file);
  EXPECT_EQ(ReadLine(file, 0), "");
  EXPECT_EQ(ReadLine(file), "last");
  EXPECT_TRUE(Eoln(file));
  EXPECT_TRUE(Eof(file));
  // Reading on past the end is no error: ReadLn does nothing, ReadChar gives 26, and IOResult is
  // still Ok below.
  ReadLn(file);
  EXPECT_EQ(ReadChar(file), 26);
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::Ok);
}

// Byte 26 is never stepped over. However often ReadChar, ReadLine or ReadLn is called there, the
// file stays at its end and "cd" is not reached.
TEST_F(TextFileTest, AByte26InTheMiddleEndsTheFile) {
  TextFile file;
  OpenWith(file,
           "ab\x1a"
           "cd\r\n");
  EXPECT_EQ(ReadChar(file), 'a');
  EXPECT_EQ(ReadChar(file), 'b');
  EXPECT_TRUE(Eof(file));
  EXPECT_TRUE(Eoln(file));
  EXPECT_EQ(ReadChar(file), 26);
  EXPECT_EQ(ReadChar(file), 26);
  EXPECT_EQ(ReadLine(file), "");
  ReadLn(file);
  EXPECT_TRUE(SeekEof(file));
  EXPECT_EQ(ReadChar(file), 26);

  // The way the count reads: the bytes above 32 before the byte 26.
  OpenWith(file, "  a b\r\n\tc\x01\x1a d e");
  // SeekEof skips spaces, tabs, line ends and the byte 1, so each ReadChar meets a visible
  // character: a, b and c make 3. The d and e lie behind byte 26 and are not counted.
  int count = 0;
  while (!SeekEof(file)) {
    EXPECT_GT(ReadChar(file), 32);
    ++count;
  }
  EXPECT_EQ(count, 3);
  Close(file);
}

// Both tests move the reading position as they look. SeekEoln stops in front of a CR, which
// ReadChar then still returns; SeekEof goes on over line ends to the next byte above 32.
TEST_F(TextFileTest, SeekTestsSkipBytesOf32OrLessButSeekEolnStopsAtTheLineEnd) {
  TextFile file;
  OpenWith(file, "  \tx \r\n \t \r\n\r\n  \x01y  ");
  EXPECT_FALSE(SeekEoln(file));
  EXPECT_EQ(ReadChar(file), 'x');
  EXPECT_TRUE(SeekEoln(file));
  EXPECT_EQ(ReadChar(file), '\r');
  // Only the LF of the first line end is left here, and it ends a line by itself, so this lands on
  // the blank line " \t ".
  ReadLn(file);
  EXPECT_TRUE(SeekEoln(file));
  ReadLn(file);
  // Crosses the empty line, the two spaces and the byte 1 in one call and stops at the y.
  EXPECT_FALSE(SeekEof(file));
  EXPECT_EQ(ReadChar(file), 'y');
  // The end of the file counts as a line end too, so after the trailing spaces both tests are
  // true.
  EXPECT_TRUE(SeekEoln(file));
  EXPECT_TRUE(SeekEof(file));
  Close(file);
}

TEST_F(TextFileTest, LinesCrossTheReadBufferWhole) {
  // The CR is the last byte of the first block read and its LF the first of the next.
  TextFile file;
  // 65535 letters and the CR fill 65536 bytes. If the LF were not matched with a CR from the block
  // before, an empty line would appear ahead of "next".
  OpenWith(file, std::string(65535, 'a') + "\r\nnext\r\n" + std::string(70000, 'b'));
  // Without a limit ReadLine returns at most 255 characters; the ReadLn after it drops the other
  // 65280. A larger limit, as for the 70000 letters below, is honoured.
  EXPECT_EQ(ReadLine(file), std::string(255, 'a'));
  ReadLn(file);
  EXPECT_EQ(ReadLine(file), "next");
  ReadLn(file);
  EXPECT_EQ(ReadLine(file, 100000), std::string(70000, 'b'));
  EXPECT_TRUE(Eof(file));
  Close(file);

  Assign(file, "BIG.TXT");
  Rewrite(file);
  for (int i = 0; i < 20000; ++i) Write(file, "0123456789");
  WriteLn(file);
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::Ok);
  // 20000 writes of 10 bytes and one CR LF make 200002 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder.Path("BIG.TXT")), 200002u);
}

// Each kind of failed open must give its own error, turn later calls on that file into harmless
// ones, create nothing on the host and leave another open file working.
TEST_F(TextFileTest, AFailedOpenLeavesAnErrorPendingOnThatFileAlone) {
  folder.Folder("SUB");
  folder.File("outside.txt", "untouched");
  folder.Folder("drive");
  folder.Link("drive/BROKEN", folder.Path("created-by-link.txt"));
  folder.Link("drive/OUTSIDE", folder.Path("outside.txt"));
  ASSERT_EQ(mkfifo(folder.Path("drive/PIPE").c_str(), 0644), 0);
  ASSERT_TRUE(MapDrive('E', folder.Path("drive")));
  struct Case {
    const char* path;
    bool forWriting;
    DosError error;
  };
  // A missing folder gives PathNotFound, while a missing file in an existing folder gives
  // FileNotFound. On E: the FIFO, the link to nothing and the link to a file outside the drive's
  // folder are all refused, and the links are refused without their targets being created or
  // changed.
  const Case cases[] = {
      {"MISSING.TXT", false, DosError::FileNotFound},
      {"NOFOLDER\\X.TXT", false, DosError::PathNotFound},
      {"NOFOLDER\\X.TXT", true, DosError::PathNotFound},
      {"Q:\\X.TXT", false, DosError::InvalidDrive},
      {"SUB", false, DosError::AccessDenied},
      {"SUB", true, DosError::AccessDenied},
      {"my long name.txt", true, DosError::PathNotFound},
      {"E:\\PIPE", false, DosError::AccessDenied},
      {"E:\\PIPE", true, DosError::AccessDenied},
      {"E:\\BROKEN", false, DosError::AccessDenied},
      {"E:\\BROKEN", true, DosError::AccessDenied},
      {"E:\\OUTSIDE", true, DosError::AccessDenied},
  };
  TextFile good;
  Assign(good, "GOOD.TXT");
  Rewrite(good);
  Write(good, "kept");
  // An open that blocked on the FIFO would hang here: end the test instead.
  alarm(20);
  for (const Case& c : cases) {
    TextFile bad;
    Assign(bad, c.path);
    c.forWriting ? Rewrite(bad) : Reset(bad);
    // The writes and reads on the failed file must neither take effect nor replace the error of
    // the open, which is the one expected below.
    Write(bad, "lost");
    WriteLn(bad);
    EXPECT_EQ(ReadChar(bad), 26) << c.path;
    EXPECT_EQ(ReadLine(bad), "") << c.path;
    EXPECT_TRUE(Eof(bad) && Eoln(bad) && SeekEof(bad) && SeekEoln(bad)) << c.path;
    Close(bad);
    // Written while the other file's error is still pending, to show that the error does not reach
    // this one.
    WriteLn(good);
    EXPECT_EQ(IOResult(bad), c.error) << c.path;
    // The first IOResult cleared the error, so a second finds none.
    EXPECT_EQ(IOResult(bad), DosError::Ok) << c.path;
  }
  // Cancels the alarm, which would otherwise end the whole test process during some later test.
  alarm(0);
  Close(good);
  EXPECT_EQ(IOResult(good), DosError::Ok);
  // One line end was written for each case, so the 12 cases leave "kept" followed by 12 CR LF
  // pairs.
  std::string kept = "kept";
  for (size_t i = 0; i < std::size(cases); ++i) kept += "\r\n";
  EXPECT_EQ(folder.Read("GOOD.TXT"), kept);
  EXPECT_FALSE(folder.Exists("created-by-link.txt"));
  EXPECT_EQ(folder.Read("outside.txt"), "untouched");
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"GOOD.TXT", "SUB", "drive", "outside.txt"}));
}

// The FileNotFound of the first Reset is never fetched with IOResult. If it stayed pending after
// the second open, ReadLine would return nothing.
TEST_F(TextFileTest, OpeningAnewDropsAnOldError) {
  folder.File("THERE.TXT", "there");
  TextFile file;
  Assign(file, "MISSING.TXT");
  Reset(file);
  Assign(file, "THERE.TXT");
  Reset(file);
  EXPECT_EQ(ReadLine(file), "there");
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::Ok);
}

// An existing entry is matched whatever its case and keeps the spelling it has on the host, while
// a new one is made in upper case: note.rep becomes NOTE.REP. A doubled backslash in the path
// counts as one. The old text is longer than the new, so a leftover tail would show.
TEST_F(TextFileTest, RewriteReusesAnEntryOfAnyCaseAndCreatesUpperCaseNames) {
  folder.Folder("REPORT");
  folder.Folder("OTHER");
  folder.File("REPORT/LETTER.REP", "old and longer");
  folder.File("OTHER/letter.rep", "old");
  for (const char* path :
       {"REPORT\\letter.REP", "OTHER\\LETTER.REP", "REPORT\\note.rep", "D:\\\\REPORT\\\\NEW.REP"}) {
    TextFile file;
    Assign(file, path);
    Rewrite(file);
    Write(file, "new");
    Close(file);
    EXPECT_EQ(IOResult(file), DosError::Ok) << path;
  }
  EXPECT_EQ(folder.Names("REPORT"), (std::set<std::string>{"LETTER.REP", "NEW.REP", "NOTE.REP"}));
  EXPECT_EQ(folder.Names("OTHER"), (std::set<std::string>{"letter.rep"}));
  EXPECT_EQ(folder.Read("REPORT/LETTER.REP"), "new");
  EXPECT_EQ(folder.Read("OTHER/letter.rep"), "new");
}

// Writes text to a DOS path and closes it; the error left pending.
DosError WriteWhole(std::string_view dosPath, std::string_view text) {
  TextFile file;
  Assign(file, dosPath);
  Rewrite(file);
  Write(file, text);
  Close(file);
  // Asked only after Close, so an error of the open, the write or the close is returned, whichever
  // came first.
  return IOResult(file);
}

// A link to a file is replaced by a regular file of the same name, and the file it pointed to
// keeps its text. A link to a folder is refused like the folder itself and stays a link.
TEST_F(TextFileTest, RewriteReplacesALinkItselfAndNeverWritesItsTarget) {
  folder.Folder("other");
  folder.Folder("REPORT");
  folder.File("other/victim.txt", "victim");
  folder.Link("SCREEN.SWP", folder.Path("other/victim.txt"));
  folder.Link("REPORT/A.REP", "../other/victim.txt");
  folder.Link("FOLDER", "other");
  EXPECT_EQ(WriteWhole("SCREEN.SWP", "listing"), DosError::Ok);
  EXPECT_EQ(WriteWhole("REPORT\\A.REP", "report"), DosError::Ok);
  EXPECT_EQ(WriteWhole("FOLDER", "nothing"), DosError::AccessDenied);

  EXPECT_EQ(folder.Read("other/victim.txt"), "victim");
  EXPECT_EQ(folder.Names("other"), (std::set<std::string>{"victim.txt"}));
  // symlink_status does not follow links, so this looks at the entry itself; a link still in place
  // would fail here even though its target is a regular file.
  for (const char* replaced : {"SCREEN.SWP", "REPORT/A.REP"}) {
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.Path(replaced))))
        << replaced;
  }
  EXPECT_EQ(folder.Read("SCREEN.SWP"), "listing");
  EXPECT_EQ(folder.Read("REPORT/A.REP"), "report");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("FOLDER")));
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"FOLDER", "REPORT", "SCREEN.SWP", "other"}));
  EXPECT_EQ(folder.Names("REPORT"), (std::set<std::string>{"A.REP"}));
}

// A rewritten file is built beside its final name and moved there by Close. Until then the old
// text stays readable, and a name that is new does not exist.
TEST_F(TextFileTest, ARewrittenFileTakesItsPlaceOnlyOnClose) {
  folder.File("OLD.REP", "old");
  chmod(folder.Path("OLD.REP").c_str(), 0640);
  // Root may give the file to another user; anyone else keeps it as their own.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  // A group of -1 leaves the group as it is.
  ASSERT_EQ(chown(folder.Path("OLD.REP").c_str(), owner, static_cast<gid_t>(-1)), 0);
  TextFile replacing;
  TextFile fresh;
  Assign(replacing, "old.rep");
  Assign(fresh, "NEW.REP");
  Rewrite(replacing);
  Rewrite(fresh);
  const std::string text(100'000, 'n');
  Write(replacing, text);
  Write(fresh, "fresh");
  // While they are written, the old file is whole and no search for reports finds more.
  EXPECT_EQ(folder.Read("OLD.REP"), "old");
  EXPECT_FALSE(folder.Exists("NEW.REP"));
  // The search does not ask for hidden files, so the temporaries of the two open files must not
  // turn up in it; OLD.REP is its only find.
  SearchRec search;
  ASSERT_EQ(FindFirst("*.*", ArchiveAttr | DirectoryAttr | SysFileAttr, search), DosError::Ok);
  EXPECT_EQ(search.found.name, "OLD.REP");
  EXPECT_EQ(FindNext(search), DosError::NoMoreFiles);
  Close(replacing);
  Close(fresh);
  EXPECT_EQ(IOResult(replacing), DosError::Ok);
  EXPECT_EQ(IOResult(fresh), DosError::Ok);
  EXPECT_EQ(folder.Read("OLD.REP"), text);
  EXPECT_EQ(folder.Read("NEW.REP"), "fresh");
  struct stat status {};
  ASSERT_EQ(stat(folder.Path("OLD.REP").c_str(), &status), 0);
  // The new contents come in a different file, so the old one's mode and owner have to be carried
  // over to it.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"NEW.REP", "OLD.REP"}));
}

// Without a temporary beside it a file is never written in place, where a failing write would
// leave it cut short: the old file stays byte for byte.
TEST_F(TextFileTest, AFolderThatCannotHoldATemporaryWritesNothingInIt) {
  folder.Folder("locked");
  folder.File("locked/OPEN.REP", "old\r\n");
  chmod(folder.Path("locked/OPEN.REP").c_str(), 0666);
  // The folder takes no new entry although OPEN.REP itself may be written by anyone. Writing it in
  // place would succeed, and that is just what must not happen.
  chmod(folder.Path("locked").c_str(), 0555);
  // Root would ignore these modes. The check may run in a child process that can only send back a
  // string, so both errors are returned as text; 5 is the DOS code for access denied.
  const std::string seen = AsOrdinaryUser([] {
    return DosCodeText(WriteWhole("locked\\OPEN.REP", "new")) + " " +
           DosCodeText(WriteWhole("locked\\NEW.REP", "new"));
  });
  // Opened again so that the test folder can be removed afterwards.
  chmod(folder.Path("locked").c_str(), 0755);
  EXPECT_EQ(seen, "5 5");
  EXPECT_EQ(folder.Read("locked/OPEN.REP"), "old\r\n");
  EXPECT_EQ(folder.Names("locked"), (std::set<std::string>{"OPEN.REP"}));
}

// A report is a plain file: a device in its place would take the bytes and keep none.
TEST_F(TextFileTest, ADeviceInAFilesPlaceIsRefusedAndLeftAlone) {
  folder.Folder("REPORT");
  // Making a device node takes a privilege that the user running the tests may lack.
  if (mknod(folder.Path("REPORT/A.REP").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  EXPECT_EQ(WriteWhole("REPORT\\A.REP", "report"), DosError::AccessDenied);
  struct stat status {};
  // lstat reports on the entry itself, so a link put in the device's place would not pass for it.
  ASSERT_EQ(lstat(folder.Path("REPORT/A.REP").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(status.st_rdev, makedev(1, 3));
  EXPECT_EQ(folder.Names("REPORT"), (std::set<std::string>{"A.REP"}));
}

// The name is free at Rewrite and taken by Close. The other writer's file wins, Close reports
// FileExists, and our text goes away together with its temporary.
TEST_F(TextFileTest, AFileThatAppearsUnderTheNewNameMeanwhileIsKept) {
  TextFile file;
  Assign(file, "NEW.REP");
  Rewrite(file);
  Write(file, "ours");
  folder.File("NEW.REP", "theirs");
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::FileExists);
  EXPECT_EQ(folder.Read("NEW.REP"), "theirs");
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"NEW.REP"}));
}

// What a Rewrite put in place is held: it reads back, and is erased, only as the file it
// wrote, whatever another writer has put under its name since.
TEST_F(TextFileTest, AWrittenFileIsReadBackAndErasedOnlyAsItself) {
  TextFile ours;
  Assign(ours, "SCREEN.SWP");
  Rewrite(ours);
  Write(ours, "ours");
  WriteLn(ours);
  Close(ours);
  ASSERT_EQ(IOResult(ours), DosError::Ok);
  ASSERT_EQ(WriteWhole("screen.swp", "theirs\r\n"), DosError::Ok) << "another copy's";
  // Read twice, since a reading must start at the beginning again and must not use up what ours
  // holds.
  for (int reading = 0; reading < 2; ++reading) {
    TextFile reader;
    ResetWritten(reader, ours);
    EXPECT_EQ(ReadLine(reader), "ours") << "reading " << reading;
    Close(reader);
    EXPECT_EQ(IOResult(reader), DosError::Ok);
  }
  // The name now belongs to the other writer's file, so nothing is erased. The refusal still lets
  // go of our file, which is why the same call below finds none.
  EXPECT_EQ(EraseWritten(ours), DosError::AccessDenied);
  EXPECT_EQ(folder.Read("SCREEN.SWP"), "theirs\r\n");
  EXPECT_EQ(EraseWritten(ours), DosError::FileNotFound) << "let go";

  TextFile again;
  Assign(again, "SCREEN.SWP");
  Rewrite(again);
  Write(again, "again");
  Close(again);
  EXPECT_EQ(EraseWritten(again), DosError::Ok);
  EXPECT_FALSE(folder.Exists("SCREEN.SWP"));

  // A file that could not be written holds nothing.
  folder.Folder("FOLDER");
  // A folder has the name, so the Rewrite fails and refused holds no file. Both ResetWritten and
  // EraseWritten then answer FileNotFound, and the folder stays.
  TextFile refused;
  Assign(refused, "FOLDER");
  Rewrite(refused);
  Close(refused);
  TextFile reader;
  ResetWritten(reader, refused);
  EXPECT_EQ(ReadLine(reader), "");
  EXPECT_EQ(IOResult(reader), DosError::FileNotFound);
  EXPECT_EQ(EraseWritten(refused), DosError::FileNotFound);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("FOLDER")));
}

// The id of a process that has ended.
pid_t GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process id and would still look like a
  // process that exists.
  waitpid(child, nullptr, 0);
  return child;
}

// A kill during a write leaves a hidden temporary behind; the next run that writes in its
// folder removes those of processes that are gone, once they are a minute old, and nothing
// that merely looks like one: whether the folder is read for them, or a listing of it just
// taken, with the folder as it was then, tells its names.
TEST_F(TextFileTest, TheFirstWriteInAFolderRemovesTheStaleTemporariesOfGoneProcesses) {
  const std::string gone = std::to_string(GoneProcess());
  folder.Folder("OTHER");
  // Two minutes back puts an old file clearly past the one-minute limit.
  const auto plant = [&](const std::string& path, bool old) {
    folder.File(path, "left over");
    if (old) {
      std::filesystem::last_write_time(
          folder.Path(path),
          std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    }
  };
  const std::string stale = ".quillmark-" + gone + "-1.tmp";
  // Near misses of the stale name, such as a suffix too many, a sequence that is no number, no
  // leading dot, or upper case. All of them must survive the cleanup.
  const std::set<std::string> kept{".quillmark-" + gone + "-2.tmp",  // not a minute old
                                   ".quillmark-1-3.tmp",             // its process lives
                                   ".quillmark-" + gone + "-4.tmp.old",
                                   ".quillmark-" + gone + "-x.tmp",
                                   "quillmark-" + gone + "-5.tmp",
                                   ".QUILLMARK-" + gone + "-6.TMP",
                                   ".quillmark-" + gone + "-7.tmp"};  // a folder
  plant("OTHER/" + stale, true);
  for (const bool listed : {false, true}) {
    const std::string dir = listed ? "LISTED" : "REPORT";
    SCOPED_TRACE(dir);
    folder.Folder(dir);
    for (const std::string& name : kept) {
      if (name.ends_with("-7.tmp")) {
        folder.Folder(dir + "/" + name);
      } else {
        // Of these files only the -2 one is young, so the others cannot owe their survival to
        // their age.
        plant(dir + "/" + name, name.find("-2.tmp") == std::string::npos);
      }
    }
    plant(dir + "/" + stale, true);
    // This comes after the planting because each new entry sets the folder's own time to now.
    if (listed) {
      // Older than the listing, so that the listing holds for the folder until it changes.
      std::filesystem::last_write_time(
          folder.Path(dir),
          std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
      SearchRec search;
      ASSERT_EQ(FindFirst(dir + "\\*.*", HiddenAttr | DirectoryAttr, search), DosError::Ok);
    }
    EXPECT_EQ(WriteWhole(dir + "\\A.REP", "report"), DosError::Ok);
    std::set<std::string> expected = kept;
    expected.insert("A.REP");
    EXPECT_EQ(folder.Names(dir), expected);

    // Once a run: a later write in the same folder looks no more.
    plant(dir + "/" + stale, true);
    // The stale name is back, but this folder has already been cleaned in this run, so the file
    // must survive the write.
    EXPECT_EQ(WriteWhole(dir + "\\B.REP", "report"), DosError::Ok);
    EXPECT_TRUE(folder.Exists(dir + "/" + stale));
  }
  EXPECT_EQ(folder.Names("OTHER"), (std::set<std::string>{stale})) << "a folder not written to";
}

// A folder on a file system of its own that is full, as a full disk is.
class FullDiskTest : public TextFileTest {
 protected:
  // When the mount is refused, the skip keeps the test body from running, but TearDown is still
  // called; mounted tells it whether there is anything to unmount. OLD.REP is written before the
  // filler takes the last room.
  void SetUp() override {
    TextFileTest::SetUp();
    folder.Folder("full");
    if (mount("tmpfs", folder.Path("full").c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno)
                   << "); the write errors of a full disk go untested";
    }
    mounted = true;
    folder.File("full/OLD.REP", "old report\r\n");
    // Pages first, then single bytes, until not one more fits.
    const int filler = open(folder.Path("full/FILLER").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string page(4096, 'f');
    while (write(filler, page.data(), page.size()) > 0) {
    }
    while (write(filler, "f", 1) > 0) {
    }
    close(filler);
  }
  void TearDown() override {
    // TearDown runs before the fixture's folder is destroyed, which could not remove a folder that
    // is still a mount point. Detaching works even while a file on the disk is open.
    if (mounted) umount2(folder.Path("full").c_str(), MNT_DETACH);
  }
  bool mounted = false;
};

TEST_F(FullDiskTest, AFullDiskLeavesAnErrorPendingOnThatFileAlone) {
  TextFile full;
  TextFile other;
  Assign(other, "D:\\OTHER.TXT");
  Rewrite(other);
  Assign(full, "full\\FULL.TXT");
  Rewrite(full);
  // Opening succeeds even on the full disk; only the text finds no room.
  ASSERT_EQ(IOResult(full), DosError::Ok);
  std::string expected;
  // 3000 lines of 62 bytes are 186000 bytes, far more than the 64k disk could hold even when
  // empty. The writes alternate so that the other file goes on being written after this one has
  // failed.
  for (int i = 0; i < 3000; ++i) {
    Write(full, std::string(60, 'x'));
    WriteLn(full);
    Write(other, "line");
    WriteLn(other);
    expected += "line\r\n";
  }
  Close(full);
  Close(other);
  EXPECT_EQ(IOResult(full), DosError::DiskWriteError);
  EXPECT_EQ(IOResult(other), DosError::Ok);
  EXPECT_EQ(folder.Read("OTHER.TXT"), expected);

  // A short write still waits in the buffer; the error comes out on Close.
  Rewrite(full);
  Write(full, "x");
  EXPECT_EQ(IOResult(full), DosError::Ok);
  Close(full);
  EXPECT_EQ(IOResult(full), DosError::DiskWriteError);
}

TEST_F(FullDiskTest, AFailedWriteKeepsTheOldFileAndLeavesNoEmptyOne) {
  // FILLER and OLD.REP. The same set after each failure shows that neither a NEW.REP nor a
  // temporary was left behind.
  const auto before = folder.Names("full");
  ASSERT_EQ(before.count("OLD.REP"), 1u);
  struct Case {
    const char* dosPath;
    size_t bytes;
  };
  // A long text fails while it is written, a short one only when it is closed.
  for (const Case c : {Case{"full\\OLD.REP", 200'000}, Case{"full\\OLD.REP", 1},
                       Case{"full\\NEW.REP", 200'000}, Case{"full\\NEW.REP", 1}}) {
    EXPECT_EQ(WriteWhole(c.dosPath, std::string(c.bytes, 'x')), DosError::DiskWriteError)
        << c.dosPath << " " << c.bytes;
    EXPECT_EQ(folder.Read("full/OLD.REP"), "old report\r\n");
    EXPECT_EQ(folder.Names("full"), before);
  }
}

// A call that does not suit how the file is open leaves an error, and until IOResult fetches it
// the calls that follow do nothing.
TEST_F(TextFileTest, UsingAFileTheWrongWayLeavesTheFirstErrorPending) {
  folder.File("IN.TXT", "in");
  TextFile file;
  Assign(file, "IN.TXT");
  EXPECT_EQ(ReadLine(file), "");
  EXPECT_EQ(IOResult(file), DosError::FileNotOpen);
  // Closing a file that is not open is an error as well.
  Close(file);
  EXPECT_EQ(IOResult(file), DosError::FileNotOpen);

  Reset(file);
  Write(file, "x");
  // The pending error of the Write makes this read return 26 without moving, so once the error is
  // fetched reading starts at the i.
  EXPECT_EQ(ReadChar(file), 26);
  EXPECT_EQ(IOResult(file), DosError::NotOpenForOutput);
  EXPECT_EQ(ReadChar(file), 'i');

  Assign(file, "OUT.TXT");
  Rewrite(file);
  EXPECT_EQ(ReadChar(file), 26);
  // Dropped because the error of the ReadChar is still pending; the same call after IOResult does
  // write.
  Write(file, "lost");
  EXPECT_EQ(IOResult(file), DosError::NotOpenForInput);
  Write(file, "kept");
  Close(file);
  EXPECT_EQ(folder.Read("OUT.TXT"), "kept");
}

// The end of the block destroys the TextFile, which must then do what Close does: write out its
// buffer and put the file under its final name.
TEST_F(TextFileTest, AFileDroppedWithoutCloseKeepsWhatWasWritten) {
  {
    TextFile file;
    Assign(file, "UNCLOSED.TXT");
    Rewrite(file);
    Write(file, "still here");
  }
  EXPECT_EQ(folder.Read("UNCLOSED.TXT"), "still here");
}

}  // namespace
