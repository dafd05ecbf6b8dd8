// The shell subcommands run as a user runs them: count, report, reports and help, their
// output on small files, their exit codes, and reports that agree with the screen's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "deep_folder.h"
#include "golden_report.h"
#include "read_error_shim.h"
#include "scenario.h"
#include "shrink_shim.h"
#include "small_disk.h"

namespace {

// Counts line ends, so an empty text gives 0 and a last line without its '\n' is left out. The
// checks on the number of messages or rows therefore also need each of them to be ended.
size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The folder's entries, sorted, for showing that a command wrote or removed nothing.
std::vector<std::string> Entries(const std::string& dir) {
  // Holds paths only: a file rewritten under its own name does not show here, so a test that cares
  // about contents has to compare the bytes as well.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    names.push_back(entry.path().string());
  }
  // The directory iterator promises no order; without the sort two lists of the same folder could
  // compare unequal.
  std::sort(names.begin(), names.end());
  return names;
}

// "ab c" and a line end: 6 bytes, 3 above 32; the 26 ends the count but not the size.
class ShellCount : public testing::Test {
 protected:
  void SetUp() override {
    scenario_.WriteFile("one.txt", "ab c\r\n");
    // 27 bytes: six letters, the 26 and twenty letters more. The count stops at 6, and the figure,
    // half the count rounded down, is 3.
    scenario_.WriteFile("two.txt", std::string("abcdef\x1a") + "ghijklmnopqrstuvwxyz");
    // 2,004 bytes with 2,000 above 32: the blank, the tab and the line end add to the size alone.
    scenario_.WriteFile("big.txt", std::string(2000, 'x') + " \t\r\n");
  }
  // Puts the subcommand in front and runs in the scenario's folder, so the tests name their files
  // without a path. The input becomes the command's standard input, empty unless a test gives one.
  CommandResult Count(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> all{"count"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCommand(all, scenario_.Dir(), input);
  }
  // The test framework builds a new fixture for each test, so a file or REPORT folder that one
  // test leaves is not seen by the next.
  Scenario scenario_;
};

TEST_F(ShellCount, SeveralFilesGiveAlignedColumnsAndATotal) {
  // One width serves the three number columns, that of the widest number: 2037 makes it 4, so even
  // the 1 of one.txt is padded to four places.
  const CommandResult result = Count({"one.txt", "two.txt", "big.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.output,
            "   6    3    1 one.txt\n"
            "  27    6    3 two.txt\n"
            "2004 2000 1000 big.txt\n"
            "2037 2009 1004 total\n");
  EXPECT_EQ(result.errorText, "");
}

TEST_F(ShellCount, OneFileHasNoTotal) {
  // With a single row the width comes from its own 27, which is why the 6 and the 3 are padded to
  // two places.
  const CommandResult result = Count({"two.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "27  6  3 two.txt\n");
}

TEST_F(ShellCount, AfterADoubleDashEveryArgumentIsAFile) {
  // The file bears the name of a real option, so the row in the output proves that the argument
  // was taken as an operand and that the plain format stayed.
  scenario_.WriteFile("--json", "abcd");
  const CommandResult result = Count({"--", "--json"});
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.output, "4 4 2 --json\n");
}

// One object a file and no total; a name is a JSON string whatever its bytes: escaped quotes,
// well-formed UTF-8 kept as it is, and a byte of no UTF-8 (Latin-1) as U+FFFD. Options may
// follow the files, as with wc.
TEST_F(ShellCount, JsonGivesOneObjectPerFileAndStaysJsonWhateverTheNames) {
  struct Case {
    const char* name;
    // The files are made before the run, while args is the command line as typed, with the option
    // in its place. A file named in args but not in files, such as one.txt, comes from SetUp.
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {"a quoted name, the option after a file",
       {"say \"hi\".txt"},
       {"one.txt", "--json", "say \"hi\".txt"},
       "{\"name\":\"one.txt\",\"size\":6,\"count\":3,\"figure\":1}\n"
       "{\"name\":\"say \\\"hi\\\".txt\",\"size\":1,\"count\":1,\"figure\":0}\n"},
      {"names in UTF-8 and in Latin-1",
       {"caf\xc3\xa9.txt", "caf\xe9.txt"},
       {"--json", "caf\xc3\xa9.txt", "caf\xe9.txt"},
       "{\"name\":\"caf\xc3\xa9.txt\",\"size\":1,\"count\":1,\"figure\":0}\n"
       "{\"name\":\"caf\\ufffd.txt\",\"size\":1,\"count\":1,\"figure\":0}\n"},
  };
  for (const Case& c : cases) {
    // One byte each, so size and count are 1 and the figure is 1 / 2 = 0. The rows then differ by
    // name, which is what this test is about.
    for (const std::string& file : c.files) scenario_.WriteFile(file, "a");
    const CommandResult result = Count(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.errorText;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
}

TEST_F(ShellCount, AReportThatCannotBeWrittenIsNamedAndTheEndIs1) {
  // A plain file holds the name REPORT, so the folder for the reports can neither be made nor
  // entered.
  scenario_.WriteFile("REPORT", "a file where the folder should be");
  const CommandResult result = Count({"--report", "one.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "6 3 1 one.txt\n") << "the count itself is shown";
  // The message gives the operand as it was typed and the report by its stored name: one.txt
  // without its extension, in capitals, with .REP.
  EXPECT_EQ(result.errorText, "quillmark: one.txt: the report ONE.REP cannot be written\n");
  EXPECT_EQ(scenario_.ReadFile("REPORT"), "a file where the folder should be");
}

// A report is a plain file: a device in its place would take the bytes and keep none.
TEST_F(ShellCount, ADeviceInTheReportsPlaceIsNoReportAndIsLeftAlone) {
  std::filesystem::create_directory(scenario_.Dir() + "/REPORT");
  const std::string device = scenario_.Dir() + "/REPORT/ONE.REP";
  // Major 1, minor 3 is the null device on Linux. Making a device node needs a privilege that
  // ordinary users and many containers lack, hence the skip instead of a failure.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  const CommandResult result = Count({"--report", "one.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errorText, "quillmark: one.txt: the report ONE.REP cannot be written\n");
  // The error alone would not prove enough: a writer that puts a finished file in place by
  // renaming could have replaced the node. It must still be a character device after the run.
  EXPECT_TRUE(std::filesystem::is_character_file(device));
}

// Two copies counting the same new files at once each take a report's name from the other
// now and then: a whole report found there is replaced, as a later count's would be, so both
// succeed and every report ends whole.
TEST_F(ShellCount, TwoCopiesMakingTheSameNewReportsAtOnceBothSucceed) {
  // A fixed clock gives both copies the same date and time, so the reports they make for one file
  // do not differ by the minute in which each copy ran.
  std::vector<std::string> args{"count", "--report", "--clock", "2026-12-24T09:05"};
  for (int i = 0; i < 300; ++i) {
    // Counting from 1000 keeps the names at five characters, F1000.TXT to F1299.TXT. They fit a
    // DOS name unshortened, so each of the 300 files has a report name of its own.
    const std::string name = "F" + std::to_string(1000 + i) + ".TXT";
    scenario_.WriteFile("many/" + name, std::string(static_cast<size_t>(i + 1), 'x'));
    args.push_back(name);
  }
  const std::string many = scenario_.Dir() + "/many";
  StartedCommand first = StartCommand(args, many);
  // The second copy is started before the first is waited for. Calling EndCommand on the first any
  // earlier would run them one after the other, and nothing would be contended.
  StartedCommand second = StartCommand(args, many);
  const CommandResult firstResult = EndCommand(first);
  const CommandResult secondResult = EndCommand(second);
  for (const CommandResult* result : {&firstResult, &secondResult}) {
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(Lines(result->errorText), 0u) << result->errorText.substr(0, 200);
    EXPECT_EQ(Lines(result->output), 301u) << "a row a file and the total";
  }
  // A listing ends with 1 when it meets a .REP file that is no report, so exit code 0 together
  // with 300 rows shows that none was left half written.
  const CommandResult listed = RunCommand({"reports"}, many);
  EXPECT_EQ(listed.exitCode, 0) << listed.errorText;
  EXPECT_EQ(Lines(listed.output), 300u) << "every report whole";
}

// A file cut short while it is counted has no figure: it is named, no report is written
// and the earlier one stays.
TEST_F(ShellCount, AFileCutShortWhileCountedIsNamedNotCountedAndItsReportKept) {
  // Three MiB before the cut, one MiB after it, so the size seen at the start and the bytes that
  // can be read no longer agree.
  scenario_.WriteFile("shrinks.txt", std::string(size_t{3} << 20, 'x'));
  scenario_.WriteFile("REPORT/SHRINKS.REP", "the earlier report\r\n");
  // Nothing uses this object again: it acts through being alive, so it has to be made before Count
  // starts the command and must stay in scope until the command has ended.
  const CutWhileCounted cut("shrinks.txt", size_t{1} << 20);
  const CommandResult result = Count({"--report", "one.txt", "shrinks.txt"});
  EXPECT_EQ(result.exitCode, 1);
  // The total line depends on how many files were named, not on how many were counted: two
  // operands give it even with one row left. Its sums leave the cut file out.
  EXPECT_EQ(result.output, "6 3 1 one.txt\n6 3 1 total\n");
  EXPECT_EQ(result.errorText, "quillmark: shrinks.txt: Cut short while it was counted\n");
  // The earlier text is deliberately not a valid report. Finding it unchanged shows that the file
  // was not written again, not even with equal content.
  EXPECT_EQ(scenario_.ReadFile("REPORT/SHRINKS.REP"), "the earlier report\r\n");
}

// A read that fails after the file was opened, on every way a file is read: the file is
// named with the C library's reason and has no row, the earlier report stays, and the end is
// 1. Each case sets a file's reading to fail from a byte on while the file keeps its size.
struct FailingReadCase {
  const char* name;
  size_t bytes;  // of fails.txt; 0: standard input, of 5,000 bytes
  // Offset of the first byte that cannot be read. It has to lie inside the input, or the failure
  // would not be met.
  uint64_t failAfter;
  // What happens when the file is mapped instead of read: the cases use Fault to reach the mapped
  // way and Refuse to push the program to reading in blocks.
  FailingMaps maps;
  std::vector<std::string> options;
  // Pieces before the failing byte dropped from the page cache, so that the threads leave
  // them and the rest to one reader in order.
  bool evicted = false;
};

TEST_F(ShellCount, AReadThatFailsIsNamedWithItsReasonOnEveryWayAFileIsRead) {
  constexpr size_t MiB = size_t{1} << 20;
  // Each failing byte lies past the start and before the end, for example at 13 MiB of 20. Some
  // bytes are therefore read well, and a reader that took the error for the end of the file would
  // have a plausible but wrong figure to show.
  const std::vector<FailingReadCase> cases{
      {"one read of a small file", 500'000, 1000, FailingMaps::Pass, {}},
      {"the same, as JSON", 500'000, 1000, FailingMaps::Pass, {"--json"}},
      {"the same, with the characters", 500'000, 1000, FailingMaps::Pass, {"--chars"}},
      {"one thread, mapped", 3 * MiB, 3 * MiB / 2, FailingMaps::Fault, {}},
      {"one thread, read in blocks where it cannot be mapped",
       3 * MiB,
       3 * MiB / 2,
       FailingMaps::Refuse,
       {}},
      {"threads", 20 * MiB, 13 * MiB, FailingMaps::Pass, {}},
      {"threads, the characters", 20 * MiB, 13 * MiB, FailingMaps::Pass, {"--chars"}},
      {"in order after pieces dropped from the page cache",
       20 * MiB,
       13 * MiB,
       FailingMaps::Pass,
       {},
       true},
      {"Shift-JIS, mapped",
       3 * MiB,
       3 * MiB / 2,
       FailingMaps::Fault,
       {"--chars", "--encoding", "shift-jis"}},
      {"Shift-JIS, read in blocks",
       3 * MiB,
       3 * MiB / 2,
       FailingMaps::Refuse,
       {"--chars", "--encoding", "shift-jis"}},
      {"standard input", 0, 1000, FailingMaps::Pass, {}},
  };
  // Eleven bytes a line, three of them one UTF-8 character, so that the runs with --chars have a
  // character of several bytes to decode on the way to the failure.
  const std::string line = "ab c d\xe6\x97\xa5\r\n";
  scenario_.WriteFile("REPORT/FAILS.REP", "the earlier report\r\n");
  for (const FailingReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool standardInput = c.bytes == 0;
    std::string text;
    while (text.size() < (standardInput ? 5000 : c.bytes)) text += line;
    // The loop stops at the first whole line at or past the wanted size, so the text is trimmed to
    // it: 455 lines make 5,005 bytes, cut here to 5,000.
    text.resize(standardInput ? 5000 : c.bytes);
    std::vector<std::string> args = c.options;
    // A report is asked for only when there is a file: --report with standard input is a usage
    // error, which would end the run with 2 before anything was read.
    if (!standardInput) {
      scenario_.WriteFile("fails.txt", text);
      args.insert(args.end(), {"--report", "fails.txt"});
    }
    if (c.evicted) {
      // This descriptor serves only to reach the file's pages. The page cache belongs to the file
      // and not to the descriptor, so what is dropped here is still gone when the command opens
      // the file itself. It has to follow WriteFile, which fills the cache again.
      const int fd = open((scenario_.Dir() + "/fails.txt").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fdatasync(fd), 0) << "pages must be clean to be dropped";
      // Whole stretches of 4 MiB: the page cache lets go of large pages only whole.
      EXPECT_EQ(posix_fadvise(fd, static_cast<off_t>(4 * MiB), static_cast<off_t>(4 * MiB),
                              POSIX_FADV_DONTNEED),
                0);
      // The stretch dropped was 4 to 8 MiB, well before the failing byte at 13 MiB, so the reader
      // meets the gap first and the failure after it.
      close(fd);
    }
    // On Linux the link of an open pipe under /proc/self/fd reads "pipe:[number]", and that
    // beginning is the name given for standard input. The object lives for one turn of the loop,
    // so the next case writes its file and sets its own failure without this one in force.
    const FailingReads failing(standardInput ? "pipe:[" : "/fails.txt", c.failAfter, c.maps);
    const CommandResult result = Count(args, standardInput ? text : "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "") << "no figure";
    // Compared whole, not searched: a second line, such as one about a report that cannot be
    // written, would fail the test too. The reason is the C library's text for EIO.
    EXPECT_EQ(result.errorText, std::string("quillmark: ") +
                                    (standardInput ? "standard input" : "fails.txt") +
                                    ": Input/output error\n");
    EXPECT_EQ(scenario_.ReadFile("REPORT/FAILS.REP"), "the earlier report\r\n");
  }
}

TEST_F(ShellCount, StandardInputIsCountedWithoutAFileOrForADash) {
  // The literal is split because a hex escape takes in as many hex digits as follow: written in
  // one piece, the "af" of "after" would become part of the escape. The input is 4 + 1 + 5 = 10
  // bytes with 3 counted.
  const std::string input = std::string("xy z\x1a") + "after";
  const CommandResult bare = Count({}, input);
  EXPECT_EQ(bare.exitCode, 0) << bare.errorText;
  EXPECT_EQ(bare.output, "10  3  1\n");
  // A dash may stand among files and has a row under that name, while input read for want of an
  // operand has a row without a name.
  const CommandResult dash = Count({"one.txt", "-"}, input);
  EXPECT_EQ(dash.exitCode, 0) << dash.errorText;
  // The total's figure is the sum of the rows' figures, 1 + 1 = 2, and not half of the total
  // count, which would be 3. The other totals in these tests come out the same either way, so this
  // one tells the two rules apart.
  EXPECT_EQ(dash.output,
            " 6  3  1 one.txt\n"
            "10  3  1 -\n"
            "16  6  2 total\n");
  // Larger than any one read of a pipe: the 26 lies far in, the size counts what follows.
  const std::string large = std::string(3'000'000, 'a') + "\x1a" + std::string(1000, 'b');
  // 3,000,000 bytes before the 26, the 26 itself and 1,000 after it give the size of 3,001,001.
  // The count must go on past the first read and the size past the 26.
  EXPECT_EQ(Count({}, large).output, "3001001 3000000 1500000\n");
  // JSON has no nameless form: standard input is called "-" here although no dash was typed.
  const CommandResult json = Count({"--json"}, "abc");
  EXPECT_EQ(json.output, "{\"name\":\"-\",\"size\":3,\"count\":3,\"figure\":1}\n");
}

TEST_F(ShellCount, AMissingFileAndAFolderAreNamedTheOthersCountedAndTheEndIs1) {
  std::filesystem::create_directory(scenario_.Dir() + "/folder");
  // The two bad operands stand between good ones, so two.txt has a row only if the command goes on
  // after an error.
  const CommandResult result = Count({"one.txt", "missing.txt", "folder", "two.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output,
            " 6  3  1 one.txt\n"
            "27  6  3 two.txt\n"
            "33  9  4 total\n");
  // Two lines and two separate searches: each bad operand has its own message, and the order of
  // the messages is left open.
  EXPECT_EQ(Lines(result.errorText), 2u) << result.errorText;
  EXPECT_NE(result.errorText.find("quillmark: missing.txt: No such file or directory\n"),
            std::string::npos)
      << result.errorText;
  EXPECT_NE(result.errorText.find("quillmark: folder: Is a directory\n"), std::string::npos);
}

TEST_F(ShellCount, WhatCannotBeReadAsAFileIsNamedAndNotCounted) {
  // A socket is no file to count, and no stream that opening reads.
  const std::string socketPath = scenario_.Dir() + "/socket";
  // Binding is enough to put the socket's entry into the folder. Nothing listens or connects,
  // since the command has only to see what kind of file it is.
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  // Zeroed first, because the copy below brings no terminating zero of its own.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path field is short, 108 bytes on Linux, and one of them is for the terminating zero. A
  // scenario folder with a very long path stops the test here, before the copy could write past
  // the field.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> args{"socket", "one.txt"};
  // Permission bits do not keep root from reading, so for root locked.txt would simply be counted.
  // The case is left out then, and the row expected below holds for both kinds of user.
  const bool root = geteuid() == 0;
  if (!root) {
    scenario_.WriteFile("locked.txt", "secret");
    chmod((scenario_.Dir() + "/locked.txt").c_str(), 0);
    // Put first, so that one.txt is reached after both failures.
    args.insert(args.begin(), "locked.txt");
  }
  const CommandResult result = Count(args);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "6 3 1 one.txt\n6 3 1 total\n");
  EXPECT_NE(result.errorText.find("quillmark: socket: Not a regular file\n"), std::string::npos)
      << result.errorText;
  if (!root) {
    EXPECT_NE(result.errorText.find("quillmark: locked.txt: Permission denied\n"),
              std::string::npos)
        << result.errorText;
  }
  close(listening);
}

struct BadCommand {
  // Becomes part of the test's name through the generator below, so it must be unique in the list
  // and made of letters, digits and underscores.
  std::string name;
  // The first argument must be the subcommand, because the test expects it after "quillmark: " in
  // the message.
  std::vector<std::string> args;
  // Searched for within the first line of the message, so a case may give the whole reason or just
  // the word that matters.
  std::string says;
};

// The test framework finds this by argument-dependent lookup and prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const BadCommand& c, std::ostream* out) {
  *out << c.name;
}

class ShellBadArguments : public testing::TestWithParam<BadCommand> {};

// A usage error is said as coreutils say one: why, then where to read more.
TEST_P(ShellBadArguments, EndWith2AndTheReasonAndThePointerToTheHelpAndDoNothing) {
  Scenario scenario;
  scenario.WriteFile("one.txt", "abc");
  const std::vector<std::string> before = Entries(scenario.Dir());
  // Standard input has text to offer, so a command that went on despite its bad arguments would
  // have something to count and would show it in the output.
  const CommandResult result = RunCommand(GetParam().args, scenario.Dir(), "abc");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output, "");
  const std::string tryHelp = "Try 'quillmark help' for more information.\n";
  // Asserted, since the checks below take the text apart on the assumption of exactly two ended
  // lines.
  ASSERT_EQ(Lines(result.errorText), 2u) << result.errorText;
  EXPECT_TRUE(result.errorText.ends_with("\n" + tryHelp)) << result.errorText;
  const std::string first = result.errorText.substr(0, result.errorText.find('\n'));
  EXPECT_TRUE(first.starts_with("quillmark: " + GetParam().args[0] + ": ")) << first;
  EXPECT_NE(first.find(GetParam().says), std::string::npos) << first;
  // No REPORT folder may appear either: several of the cases ask for a report, and the arguments
  // have to be refused before the folder is made.
  EXPECT_EQ(Entries(scenario.Dir()), before);
}

// Values are tried in both spellings, as the next argument and after an equals sign. An
// abbreviation is refused even where it has one possible meaning: --rep is not --report and "al"
// is not always.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellBadArguments,
    testing::Values(
        BadCommand{"UnknownOption", {"count", "--frobnicate", "one.txt"}, "--frobnicate"},
        BadCommand{"AbbreviatedOption", {"count", "--rep", "one.txt"}, "--rep"},
        BadCommand{"ReportOfStandardInput", {"count", "--report"}, "--report"},
        BadCommand{"ReportOfADash", {"count", "--report", "one.txt", "-"}, "--report"},
        BadCommand{"BadClock", {"count", "--report", "--clock", "noon", "one.txt"}, "noon"},
        BadCommand{"ClockWithoutValue", {"count", "one.txt", "--clock"}, "--clock"},
        BadCommand{"UnknownEncoding",
                   {"count", "--chars", "--encoding", "latin-1", "one.txt"},
                   "--encoding takes UTF-8, UTF8, SHIFT_JIS, SJIS, SHIFT-JIS, MS_KANJI, "
                   "CSSHIFTJIS, CP932 or WINDOWS-31J, not 'latin-1'"},
        BadCommand{
            "EncodingWithoutValue", {"count", "--chars", "one.txt", "--encoding"}, "--encoding"},
        BadCommand{"EncodingWithoutChars", {"count", "--encoding=utf-8", "one.txt"}, "--chars"},
        BadCommand{"UnknownTotal",
                   {"count", "--total=sometimes", "one.txt"},
                   "--total takes auto, always, only or never, not 'sometimes'"},
        BadCommand{"TotalAbbreviated", {"count", "--total=al", "one.txt"}, "not 'al'"},
        BadCommand{"TotalWithoutValue", {"count", "one.txt", "--total"}, "--total"},
        BadCommand{
            "JsonWithATotalLine", {"count", "--json", "--total=always", "one.txt"}, "--json"},
        BadCommand{
            "JsonWithTheTotalOnly", {"count", "--json", "--total=only", "one.txt"}, "--json"},
        BadCommand{"ListAndOperands",
                   {"count", "--files0-from=-", "one.txt"},
                   "extra operand 'one.txt': file operands cannot be combined with "
                   "--files0-from"},
        BadCommand{"ListWithoutValue", {"count", "--files0-from"}, "--files0-from"},
        BadCommand{"ReportWithoutFile", {"report"}, "FILE.REP"},
        BadCommand{"ReportUnknownOption", {"report", "--all", "A.REP"}, "--all"},
        BadCommand{"ReportsTwoFolders", {"reports", ".", "."}, "one folder at most"},
        BadCommand{"ReportsUnknownOption", {"reports", "--all"}, "--all"},
        BadCommand{"ReportsJsonWithAValue", {"reports", "--json=yes"}, "--json takes no value"},
        BadCommand{"HelpOfNoSubcommand",
                   {"help", "frob"},
                   "no subcommand 'frob' (subcommands: count, report, reports, help)"},
        BadCommand{"HelpOfTwo", {"help", "count", "report"}, "one subcommand at most"},
        BadCommand{"HelpUnknownOption", {"help", "--all"}, "--all"}),
    [](const testing::TestParamInfo<BadCommand>& param) { return param.param.name; });

// What names no file is no usage error: one line, the name and the C library's reason, and 2
// as for a bad argument. The runner's FILE may be a mistyped subcommand: its line lists them.
TEST(ShellBadArguments, AnOperandThatNamesNothingIsOneLineWithTheReason) {
  // This test stands alone and has no "Shell/" in front of its name, unlike the parameterized ones
  // above. A test filter written for one of the two forms need not match the other.
  Scenario scenario;
  scenario.WriteFile("one.txt", "abc");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string says;
  };
  // The list of subcommands follows only when the runner's FILE does not exist. A path that runs
  // through a plain file, or a missing folder given to reports, has the bare reason.
  const std::vector<Case> cases{
      {"reports of a file", {"reports", "one.txt"}, "quillmark: one.txt: Not a directory\n"},
      {"reports of nothing",
       {"reports", "nowhere"},
       "quillmark: nowhere: No such file or directory\n"},
      {"a mistyped subcommand",
       {"bogus"},
       "quillmark: bogus: No such file or directory (subcommands: count, report, reports, "
       "help)\n"},
      {"the screen's FILE, missing",
       {"--headless", "nosuch.txt"},
       "quillmark: nosuch.txt: No such file or directory (subcommands: count, report, reports, "
       "help)\n"},
      {"the screen's FILE, below a file", {"one.txt/x"}, "quillmark: one.txt/x: Not a directory\n"},
      // The screen's runner keeps its one line for a bad option.
      {"the screen's bad option", {"--frob"}, "quillmark: unknown option '--frob'\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunCommand(c.args, scenario.Dir());
    EXPECT_EQ(result.exitCode, 2) << c.name;
    EXPECT_EQ(result.output, "") << c.name;
    // An exact match, which also shows that the pointer to the help, printed after a usage error,
    // is absent here.
    EXPECT_EQ(result.errorText, c.says) << c.name;
  }
}

// The report of NOTE.TXT in C:\ at 09:05 on 12 December 1998, as stored.
const std::string GoldenPlain =
    "                                   qUiLLmArK\n"
    "                                   ~~~~~~~~~\n"
    "Date : 12/12/1998\n"
    "Time : 0905\n"
    "Name : NOTE.TXT\n"
    "Loc  : C:\n"
    "Size : 6 bytes\n"
    "Char : 1\n";

TEST(ShellReport, PrintsTheEightLinesUnscrambledOrTheFieldsAsJson) {
  Scenario scenario;
  scenario.WriteFile("NOTE.REP", GoldenReport());
  // One operand gives the eight lines alone. The "==> name <==" heading comes with more than one
  // operand.
  const CommandResult plain = RunCommand({"report", "NOTE.REP"}, scenario.Dir());
  EXPECT_EQ(plain.exitCode, 0) << plain.errorText;
  EXPECT_EQ(plain.output, GoldenPlain);
  const CommandResult json = RunCommand({"report", "--json", "NOTE.REP"}, scenario.Dir());
  EXPECT_EQ(json.exitCode, 0) << json.errorText;
  // The figure is the report's "Char" line: 1 for the 3 characters counted in 6 bytes. With 12/12
  // the date cannot show which part is the day; the reports dated 24/12/2026 below do.
  EXPECT_EQ(json.output,
            "{\"file\":\"NOTE.REP\",\"date\":\"12/12/1998\",\"time\":\"0905\","
            "\"datetime\":\"1998-12-12T09:05\",\"name\":\"NOTE.TXT\",\"location\":\"C:\","
            "\"size\":6,\"figure\":1}\n");
}

struct NotAReport {
  std::string name;
  std::string bytes;
};

void PrintTo(const NotAReport& c, std::ostream* out) {
  *out << c.name;
}

// Works on its own copy, so the caller's text stays whole. A position past the end throws, which
// would stop the test program while it sets up its cases.
std::string Without(std::string text, size_t at, size_t count) {
  return text.erase(at, count);
}

class ShellNotAReport : public testing::TestWithParam<NotAReport> {};

TEST_P(ShellNotAReport, GetsOneLineAndExit1AndNothingIsWrittenOrDeleted) {
  Scenario scenario;
  scenario.WriteFile("BAD.REP", GetParam().bytes);
  scenario.WriteFile("NOTE.REP", GoldenReport());
  const std::vector<std::string> before = Entries(scenario.Dir());
  // The bad file comes first, so the good one is printed only if the command goes on. Two operands
  // were named, and so the heading appears although one report is left to show.
  const CommandResult result = RunCommand({"report", "BAD.REP", "NOTE.REP"}, scenario.Dir());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errorText, "quillmark: BAD.REP: not a report\n");
  EXPECT_EQ(result.output, "==> NOTE.REP <==\n" + GoldenPlain) << "the good one is still read";
  EXPECT_EQ(Entries(scenario.Dir()), before);
  // The list of entries holds names alone, so the bad file's bytes are compared separately.
  EXPECT_EQ(scenario.ReadFile("BAD.REP"), GetParam().bytes);
}

// Each case is one small step from a valid report. NoLineEnds takes away just the last two bytes,
// the end of the eighth line. CutLine skips two heading lines of 46 bytes, each 35 blanks, nine
// characters and a two-byte line end, then three bytes more, and drops one byte of the date line.
// UnscrambledCopy has the right words but not in their stored form.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellNotAReport,
    testing::Values(NotAReport{"Empty", ""}, NotAReport{"PlainText", "Date : 12/12/1998\r\n"},
                    NotAReport{"UnscrambledCopy", GoldenPlain},
                    NotAReport{"NoLineEnds", Without(GoldenReport(), GoldenReport().size() - 2, 2)},
                    NotAReport{"ANinthLine", GoldenReport() + "\r\n"},
                    NotAReport{"WrongHeading", "x" + GoldenReport().substr(1)},
                    NotAReport{"CutLine", Without(GoldenReport(), 46 + 46 + 3, 1)}),
    [](const testing::TestParamInfo<NotAReport>& param) { return param.param.name; });

// Counts the file as the screen does, typed in the file-name dialog, and gives the report.
std::string ScreenReport(const Scenario& scenario, const std::string& typed,
                         const std::string& reportName, const std::string& clock) {
  // Alt+F opens the dialog, Enter starts the count, Esc leaves the result and Alt+Q ends the
  // program. The waits give the screen time between the steps: a key sent too early could reach
  // the wrong one.
  const RunResult run =
      scenario.Run(std::string(SkipSplash) + "key alt+f\nwait 400\ntype " + typed +
                       "\nkey enter\nwait 100\nkey esc\nwait 300\n" + "key alt+q\n",
                   {"--clock", clock});
  // An expectation and not an assertion, because an assertion returns without a value and this
  // function has one to give. Callers therefore check that the report is not empty before they
  // rely on it.
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  return scenario.ReadFile("REPORT/" + reportName);
}

TEST(ShellReport, TheScreensOwnReportIsReadBack) {
  Scenario scenario;
  scenario.WriteFile("A.TXT", "one two three\r\n");
  const std::string stored = ScreenReport(scenario, "A.TXT", "A.REP", "2026-12-24T09:05");
  ASSERT_FALSE(stored.empty());
  const CommandResult result = RunCommand({"report", "REPORT/A.REP"}, scenario.Dir());
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  // The location is the host path as DOS would write it: /tmp/ab becomes C:\TMP\AB.
  std::string dosLocation = "C:";
  for (const char c : scenario.Dir()) {
    dosLocation += c == '/' ? '\\' : static_cast<char>(toupper(c));
  }
  // 13 characters and the line end make 15 bytes. Eleven of them are above 32, and half of that,
  // rounded down, is 5.
  EXPECT_EQ(result.output,
            "                                   qUiLLmArK\n"
            "                                   ~~~~~~~~~\n"
            "Date : 24/12/2026\n"
            "Time : 0905\n"
            "Name : A.TXT\n"
            "Loc  : " +
                dosLocation +
                "\n"
                "Size : 15 bytes\n"
                "Char : 5\n");
}

struct SameReport {
  std::string name;
  std::string file;  // the host file, also what is typed on the screen
  std::string bytes;
  // Stated in each case and not derived from the file's name, so the test also fixes how the name
  // is made: NOTES without an extension gives NOTES.REP, and a long name goes by its short form.
  std::string reportName;  // in REPORT
};

void PrintTo(const SameReport& c, std::ostream* out) {
  *out << c.name;
}

class ShellSameReport : public testing::TestWithParam<SameReport> {};

TEST_P(ShellSameReport, CountReportWritesTheScreensReportByteForByte) {
  const SameReport& c = GetParam();
  Scenario scenario;
  scenario.WriteFile(c.file, c.bytes);
  // The report holds the date and the time, so both runs need the same fixed clock; otherwise they
  // could differ by a minute and fail the comparison.
  const std::string screen = ScreenReport(scenario, c.file, c.reportName, "2026-12-24T09:05");
  // Without this, two missing reports could pass for two equal ones.
  ASSERT_FALSE(screen.empty());
  // The screen's report is removed before the command runs. Left in place, it would satisfy the
  // comparison even if count wrote nothing.
  std::filesystem::remove_all(scenario.Dir() + "/REPORT");
  const CommandResult count =
      RunCommand({"count", "--report", "--clock", "2026-12-24T09:05", c.file}, scenario.Dir());
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  EXPECT_EQ(scenario.ReadFile("REPORT/" + c.reportName), screen);
}

// In EndOfFileInTheMiddle the size is 105 bytes and the count 100, so the two ways must agree that
// the 26 stops one and not the other.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellSameReport,
    testing::Values(SameReport{"Text", "A.TXT", "one two three\r\n", "A.REP"},
                    SameReport{"EndOfFileInTheMiddle", "B.TXT",
                               std::string(100, 'b') + "\x1a" + "rest", "B.REP"},
                    SameReport{"NoExtension", "NOTES", "x y", "NOTES.REP"},
                    SameReport{"HostLongName", "my long essay.txt", "abc", "MYLONG~1.REP"}),
    [](const testing::TestParamInfo<SameReport>& param) { return param.param.name; });

TEST(ShellReport, CountReportNamesALinkAsTheLinkAsTheScreenDoes) {
  Scenario scenario;
  scenario.WriteFile("TARGET.TXT", "linked text");
  std::filesystem::create_symlink("TARGET.TXT", scenario.Dir() + "/LINK.TXT");
  // The target is a plain file beside the link, so both names would give a possible report. The
  // screen's run settles which one is right.
  const std::string screen = ScreenReport(scenario, "LINK.TXT", "LINK.REP", "2026-12-24T09:05");
  ASSERT_FALSE(screen.empty());
  std::filesystem::remove_all(scenario.Dir() + "/REPORT");
  const CommandResult count =
      RunCommand({"count", "--report", "--clock", "2026-12-24T09:05", "LINK.TXT"}, scenario.Dir());
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  EXPECT_EQ(scenario.ReadFile("REPORT/LINK.REP"), screen);
  // The comparison above would still pass if a second report had been written under the target's
  // name.
  EXPECT_FALSE(scenario.Exists("REPORT/TARGET.REP"));
}

TEST(ShellReport, CountReportNamesAHostLongNameByItsShortName) {
  Scenario scenario;
  scenario.WriteFile("my long essay.txt", "abc");
  const CommandResult count = RunCommand(
      {"count", "--report", "--clock", "2026-12-24T09:05", "my long essay.txt"}, scenario.Dir());
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  // The row keeps the host's name as it was typed; the short name is used for the report and
  // inside it.
  EXPECT_EQ(count.output, "3 3 1 my long essay.txt\n");
  const CommandResult report = RunCommand({"report", "REPORT/MYLONG~1.REP"}, scenario.Dir());
  EXPECT_EQ(report.exitCode, 0) << report.errorText;
  // The short name takes the first six letters without the blanks, in capitals, then ~1: "my long
  // essay" becomes MYLONG~1. The extension stays.
  EXPECT_NE(report.output.find("Name : MYLONG~1.TXT\n"), std::string::npos) << report.output;
}

// A report that cannot be written whole is said, and the earlier one stays as it was.
TEST(ShellReport, CountReportOnAFullDiskSaysSoAndKeepsTheEarlierReport) {
  Scenario scenario;
  const SmallDisk disk(scenario.Dir() + "/disk", "256k");
  // The small disk may not be available on this machine. The helper then gives a reason, and an
  // empty reason means that it is ready.
  if (!disk.Reason().empty()) GTEST_SKIP() << disk.Reason();
  const std::string home = scenario.Dir() + "/disk";
  scenario.WriteFile("disk/A.TXT", "abcd");
  // The first count runs while there is room. It makes the REPORT folder and the report that has
  // to survive.
  ASSERT_EQ(RunCommand({"count", "--report", "A.TXT"}, home).exitCode, 0);
  const std::string earlier = scenario.ReadFile("disk/REPORT/A.REP");
  ASSERT_FALSE(earlier.empty());
  // Changed before the disk is filled, since afterwards there may be no room for the new text. The
  // new report would say 10 bytes and 5 where the old one says 4 and 2, so a replaced report
  // cannot be mistaken for the kept one.
  scenario.WriteFile("disk/A.TXT", "abcdefghij");
  disk.Fill();
  const CommandResult full =
      RunCommand({"count", "--report", "--clock", "2026-12-24T09:05", "A.TXT"}, home);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.output, "10 10  5 A.TXT\n");
  // Searched for and not compared whole, so whatever follows these words in the message is left
  // open.
  EXPECT_NE(full.errorText.find("A.TXT: the report A.REP cannot be written"), std::string::npos)
      << full.errorText;
  EXPECT_EQ(scenario.ReadFile("disk/REPORT/A.REP"), earlier);
}

// --- Start-up folders deeper than usual ---

// Levels of "abcdefgh" below the scenario's folder "deep": 122 give a host path over 1,100
// characters, 455 one over 4,100, longer than the host lets one call take.
class ShellDeepFolder : public testing::Test {
 protected:
  std::string Deep() const { return scenario_.Dir() + "/deep"; }
  Scenario scenario_;
  // Members are initialized in the order of their declaration, so this must stay below scenario_,
  // whose path Deep() uses. It makes the folder before a test's body builds its levels there.
  const bool made_ = std::filesystem::create_directory(Deep());
};

// The report goes into the start-up folder's own REPORT under its own name, whole, and
// nothing is written anywhere else.
TEST_F(ShellDeepFolder, OverAThousandCharactersTheReportGoesIntoItsOwnReportFolder) {
  // Each level adds nine characters, the slash and eight letters: 122 levels give 1,098, and the
  // folder's own path takes it over 1,100.
  const DeepFolder deep(Deep(), 122);
  ASSERT_TRUE(deep.Made());
  ASSERT_GT(deep.Path().size(), 1100u);
  deep.WriteFile("T.TXT", "ab c\r\n");
  // Taken after the test has written its own file, so that the comparison below shows the
  // command's changes alone.
  const std::string before = deep.Tree();
  const CommandResult count =
      RunCommand({"count", "--report", "--clock", "2026-12-24T09:05", "T.TXT"}, deep.Path());
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  EXPECT_EQ(count.output, "6 3 1 T.TXT\n");
  const std::vector<std::string> changes = DeepFolder::Changes(before, deep.Tree());
  // Exactly two changes, the folder and the report in it. A temporary file left behind, or a
  // report written at another level, would be a third.
  ASSERT_EQ(changes.size(), 2u) << testing::PrintToString(changes);
  EXPECT_EQ(changes[0], "+122/REPORT d");
  EXPECT_TRUE(changes[1].starts_with("+122/REPORT/T.REP f ")) << changes[1];
  const CommandResult report = RunCommand({"report", "REPORT/T.REP"}, deep.Path());
  EXPECT_EQ(report.exitCode, 0) << report.errorText;
  // The location must be the whole DOS path up to the line end. A path cut to some buffer's length
  // would not match.
  EXPECT_NE(report.output.find("Loc  : " + deep.DosPath() + "\n"), std::string::npos)
      << report.output;
}

// Deeper than a DOS path goes (over 5,000 bytes), the start-up folder has no REPORT that could
// be named whole: no report is written, and listing them says why. Its own files are counted
// all the same, reached from the folder itself.
TEST_F(ShellDeepFolder, DeeperThanPathsGoItsFilesAreCountedAndNoReportIsWritten) {
  // 580 levels of nine characters are 5,220, past the 5,000 bytes a DOS path may have here.
  const DeepFolder deep(Deep(), 580);
  ASSERT_TRUE(deep.Made());
  ASSERT_GT(deep.Path().size(), 5200u);
  deep.WriteFile("x.txt", "ab c\r\n");
  scenario_.WriteFile("T.TXT", "xyz");
  // The file itself has a short path and is easy to read. Its report still fails, because reports
  // go into the start-up folder's REPORT and not beside the counted file.
  const std::string outside = scenario_.Dir() + "/T.TXT";
  const std::string before = deep.Tree();
  const CommandResult count = RunCommand({"count", "--report", outside}, deep.Path());
  EXPECT_EQ(count.exitCode, 1);
  EXPECT_EQ(count.output, "3 3 1 " + outside + "\n");
  EXPECT_EQ(count.errorText, "quillmark: " + outside + ": the report T.REP cannot be written\n");
  // Without --report the same folder gives no error at all: the depth matters for the report and
  // not for the count.
  const CommandResult here = RunCommand({"count", "x.txt"}, deep.Path());
  EXPECT_EQ(here.exitCode, 0) << here.errorText;
  EXPECT_EQ(here.output, "6 3 1 x.txt\n");
  const CommandResult reported = RunCommand({"count", "--report", "x.txt"}, deep.Path());
  EXPECT_EQ(reported.exitCode, 1);
  EXPECT_EQ(reported.output, "6 3 1 x.txt\n");
  EXPECT_EQ(reported.errorText, "quillmark: x.txt: the report X.REP cannot be written\n");
  const CommandResult reports = RunCommand({"reports"}, deep.Path());
  EXPECT_EQ(reports.exitCode, 1);
  EXPECT_EQ(reports.output, "");
  EXPECT_EQ(reports.errorText,
            "quillmark: .: no reports are kept here: the folder lies deeper than a DOS path "
            "goes\n");
  // An empty list of changes: not even an empty REPORT folder may be left by the attempts above.
  EXPECT_EQ(DeepFolder::Changes(before, deep.Tree()), std::vector<std::string>{});
}

TEST(ShellReports, ListsNewestFirstTiesByFileNameAndSkipsNoReport) {
  Scenario scenario;
  scenario.WriteFile("work/B.TXT", "bb");
  scenario.WriteFile("work/A.TXT", "aaaa");
  scenario.WriteFile("work/C.TXT", "cccccc");
  scenario.WriteFile("work/D.TXT", "dddddddddd");
  const std::string work = scenario.Dir() + "/work";
  // Counted in an order that is neither by name nor by date, with B before A at the same minute,
  // so the expected list cannot come out right by the order in which the reports were made.
  for (const auto& [file, clock] :
       std::vector<std::pair<std::string, std::string>>{{"B.TXT", "2026-12-24T09:05"},
                                                        {"A.TXT", "2026-12-24T09:05"},
                                                        {"C.TXT", "2025-01-03T23:59"},
                                                        {"D.TXT", "2026-02-10T10:00"}}) {
    ASSERT_EQ(RunCommand({"count", "--report", "--clock", clock, file}, work).exitCode, 0);
  }
  const CommandResult listed = RunCommand({"reports", "work"}, scenario.Dir());
  EXPECT_EQ(listed.exitCode, 0) << listed.errorText;
  // Dates have no leading zeros, so sorting them as text would put 3/1/2025 first. The right order
  // needs day, month and year compared as a date. The two reports of the same minute fall back to
  // the file name.
  EXPECT_EQ(listed.output,
            "A.REP  24/12/2026  0905  A.TXT   4  2\n"
            "B.REP  24/12/2026  0905  B.TXT   2  1\n"
            "D.REP  10/2/2026   1000  D.TXT  10  5\n"
            "C.REP  3/1/2025    2359  C.TXT   6  3\n");
  scenario.WriteFile("work/REPORT/JUNK.REP", "not one");
  // Run inside the folder and without an operand, this must list the same rows as naming the
  // folder from outside did.
  const CommandResult withJunk = RunCommand({"reports"}, work);
  EXPECT_EQ(withJunk.exitCode, 1);
  EXPECT_EQ(withJunk.output, listed.output);
  EXPECT_NE(withJunk.errorText.find("JUNK.REP: not a report"), std::string::npos)
      << withJunk.errorText;
}

// A link that leads out of the folder it is named in is no report there, whatever it leads
// to: report refuses it, reports names it and leaves it out. A link inside is a report.
TEST(ShellReports, ALinkOutOfItsFolderIsRefusedAndALinkInsideIsRead) {
  Scenario scenario;
  scenario.WriteFile("REPORT/NOTE.REP", GoldenReport());
  // A valid report, so that refusing the link to it can only come from where the link leads, not
  // from what it finds there.
  scenario.WriteFile("secret.rep", GoldenReport());
  const std::string report = scenario.Dir() + "/REPORT/";
  // A relative link is resolved from the folder it lies in, so this one leads from REPORT up to
  // the file just written.
  std::filesystem::create_symlink("../secret.rep", report + "OUT.REP");
  std::filesystem::create_symlink("/etc/passwd", report + "PASSWD.REP");
  std::filesystem::create_symlink("NOTE.REP", report + "IN.REP");

  const CommandResult listed = RunCommand({"reports"}, scenario.Dir());
  EXPECT_EQ(listed.exitCode, 1);
  // Both rows hold the same report and so the same date and time, which leaves the file name to
  // put IN.REP first.
  EXPECT_EQ(listed.output,
            "IN.REP    12/12/1998  0905  NOTE.TXT  6  1\n"
            "NOTE.REP  12/12/1998  0905  NOTE.TXT  6  1\n");
  // The listing gives the links by their full path, while report, below, repeats the operand as it
  // was typed.
  EXPECT_EQ(listed.errorText, "quillmark: " + report + "OUT.REP: a link out of its folder\n" +
                                  "quillmark: " + report +
                                  "PASSWD.REP: a link out of its folder\n");

  struct Case {
    const char* file;
    int exitCode;
    std::string output;
    std::string errorText;
  };
  // The last case reads the very file that OUT.REP leads to: named directly, it is an ordinary
  // report in its own folder.
  const Case cases[] = {
      {"REPORT/OUT.REP", 1, "", "quillmark: REPORT/OUT.REP: a link out of its folder\n"},
      {"REPORT/PASSWD.REP", 1, "", "quillmark: REPORT/PASSWD.REP: a link out of its folder\n"},
      {"REPORT/IN.REP", 0, GoldenPlain, ""},
      {"secret.rep", 0, GoldenPlain, ""},
  };
  for (const Case& c : cases) {
    const CommandResult shown = RunCommand({"report", c.file}, scenario.Dir());
    EXPECT_EQ(shown.exitCode, c.exitCode) << c.file;
    EXPECT_EQ(shown.output, c.output) << c.file;
    EXPECT_EQ(shown.errorText, c.errorText) << c.file;
  }
}

TEST(ShellReports, AFolderWithoutReportsListsNothing) {
  Scenario scenario;
  // There is no REPORT folder at all in a new scenario, and that is an empty list, not an error.
  const CommandResult listed = RunCommand({"reports"}, scenario.Dir());
  EXPECT_EQ(listed.exitCode, 0) << listed.errorText;
  EXPECT_EQ(listed.output, "");
}

// Where a host call failed, the line names the C library's reason for it; where the program
// itself refused, its own words stay.
TEST(ShellWords, AFailedHostCallIsNamedWithTheCLibrarysReason) {
  Scenario scenario;
  scenario.WriteFile("file.txt", "ab c\r\n");
  scenario.WriteFile("REPORT/JUNK.REP", "not one");
  // A link to itself can never be resolved, so opening it fails with ELOOP. A link to a name that
  // does not exist fails with ENOENT instead.
  std::filesystem::create_symlink("loop", scenario.Dir() + "/loop");
  std::filesystem::create_symlink("LOOP.REP", scenario.Dir() + "/REPORT/LOOP.REP");
  std::filesystem::create_symlink("GONE.REP", scenario.Dir() + "/REPORT/BROKEN.REP");
  struct WordsCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string line;  // one line of standard error, without "quillmark: "
  };
  // The three cases for reports run the same command, whose messages name each bad entry. Each
  // case looks for its own line. The DOS paths are given from a backslash on, because what stands
  // before it depends on the scenario's folder.
  const std::vector<WordsCase> cases{
      {"the screen's FILE, a link in a loop",
       {"loop"},
       2,
       "loop: Too many levels of symbolic links"},
      {"count, a link in a loop", {"count", "loop"}, 1, "loop: Too many levels of symbolic links"},
      // A DOS path is quoted: its colon and its backslashes are the shell's.
      {"reports, a link in a loop",
       {"reports"},
       1,
       "\\REPORT\\LOOP.REP': Too many levels of symbolic links"},
      {"reports, a broken link",
       {"reports"},
       1,
       "\\REPORT\\BROKEN.REP': No such file or directory"},
      {"reports, a file that is not a report", {"reports"}, 1, "JUNK.REP: not a report"},
  };
  for (const WordsCase& c : cases) {
    const CommandResult result = RunCommand(c.args, scenario.Dir());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    // The added line end fixes where the message stops, so a list of subcommands after the reason
    // would not match.
    EXPECT_NE(result.errorText.find(c.line + "\n"), std::string::npos)
        << c.name << ": " << result.errorText;
  }
}

TEST(ShellHelp, DescribesEverySubcommand) {
  Scenario scenario;
  const CommandResult usage = RunCommand({"--help"}, scenario.Dir());
  EXPECT_EQ(usage.exitCode, 0);
  for (const std::string subcommand : {"count", "report", "reports", "help"}) {
    // The blank after the name matters: without it "quillmark report" would be found in the line
    // for reports, and a missing report would go unseen.
    EXPECT_NE(usage.output.find("quillmark " + subcommand + " "), std::string::npos) << subcommand;
    const CommandResult help = RunCommand({"help", subcommand}, scenario.Dir());
    EXPECT_EQ(help.exitCode, 0) << subcommand;
    EXPECT_TRUE(help.output.starts_with("usage: quillmark " + subcommand + " ")) << help.output;
    const CommandResult own = RunCommand({subcommand, "--help"}, scenario.Dir());
    // The two ways to ask for a subcommand's help must give the same text, so a change to one that
    // misses the other fails here.
    EXPECT_EQ(own.output, help.output) << subcommand;
  }
  EXPECT_EQ(RunCommand({"help"}, scenario.Dir()).output, usage.output);
}

}  // namespace
