// Every input wc reads, as quillmark count reads it: named pipes, process substitution and
// devices (a device that never ends read until the user stops it), a stored report from
// standard input, the names of --files0-from, the total line of --total, and the stored
// reports listed as JSON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "command_run.h"
#include "golden_report.h"
#include "read_error_shim.h"
#include "scenario.h"

namespace {

// Runs a bash command line from the folder, with the program under test as $0.
CommandResult InBash(const std::string& commandLine, const std::string& workDir,
                     const std::string& input = "") {
  // With -c, bash takes the first argument after the command line as $0, so the scripts can run
  // the program as "$0" without its path being pasted into them.
  return RunProgram("/bin/bash", {"-c", commandLine, QUILLMARK_EXE}, workDir, input);
}

// A process that writes bytes into a named pipe once a reader opens it, then closes it.
class PipeWriter {
 public:
  // The fork happens in the initializer, so the body runs in both processes: the parent returns at
  // once with the child's id, and the child, with 0, goes on to write. It has to be another
  // process because opening a named pipe for writing blocks until a reader opens it, which would
  // hang the test before it could start the program.
  PipeWriter(const std::string& path, const std::string& bytes) : writer_(fork()) {
    if (writer_ != 0) return;
    const int fd = open(path.c_str(), O_WRONLY);
    size_t written = 0;
    // A write may take fewer bytes than it is offered, so the loop goes on from what was written.
    // If the open failed, fd is -1, the loop is skipped and the child ends with 1.
    while (fd >= 0 && written < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    // The child is a copy of the test process: returning would run the rest of the test a second
    // time. _exit also skips the exit handlers and the flushing of output buffers copied from the
    // parent.
    _exit(written == bytes.size() ? 0 : 1);
  }
  ~PipeWriter() {
    // After a failed fork writer_ is -1, and kill(-1, ...) would signal every process the user is
    // allowed to signal.
    if (writer_ <= 0) return;
    // The child may still be blocked in open or write when the reader never came or stopped early,
    // so waiting alone could last for ever. If it has already ended, the signal changes nothing
    // and the wait just collects it.
    kill(writer_, SIGKILL);
    waitpid(writer_, nullptr, 0);
  }
  // A copy would kill and wait for the same process id twice, and by the second time the id could
  // belong to another process.
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

 private:
  pid_t writer_;
};

// A fresh fixture is made for each test, so each starts with just these two files and sees no
// reports or pipes of another test.
class ShellInputs : public testing::Test {
 protected:
  void SetUp() override {
    scenario_.WriteFile("one.txt", "ab c\r\n");
    // 27 bytes, of which 6 are counted: the count ends at the byte 0x1A, after "abcdef", while the
    // size takes in the whole file. The third number of a row is half the count rounded down, so
    // this file gives 27 6 3 and one.txt, with a, b and c counted in 6 bytes, gives 6 3 1.
    scenario_.WriteFile("two.txt", std::string("abcdef\x1a") + "ghijklmnopqrstuvwxyz");
  }
  std::string Path(const std::string& name) const { return scenario_.Dir() + "/" + name; }
  Scenario scenario_;
};

struct ShellLineCase {
  const char* name;
  std::string commandLine;
  int exitCode;
  std::string output;
  std::string errorText;
};

// Pipes as a shell makes them: process substitution (a pipe named /dev/fd/N), a named pipe,
// standard input by its device name. Each is read to its end, as standard input is.
TEST_F(ShellInputs, PipesFromARealShellAreCountedAsWcCountsThem) {
  // exec puts the program in the shell's place, so the exit code is its own. Bash gives the first
  // process substitution descriptor 63, hence the name /dev/fd/63. The total adds up the rows'
  // third numbers and does not halve the total count: two rows of 6 3 1 give 12 6 2, not 12 6 3.
  // With --chars, the 12 counted bytes hold two letters of two bytes each, so the last column is
  // 10.
  const std::vector<ShellLineCase> cases{
      {"process substitution", "exec \"$0\" count <(printf 'ab c\\r\\n') one.txt", 0,
       " 6  3  1 /dev/fd/63\n 6  3  1 one.txt\n12  6  2 total\n", ""},
      {"process substitution, the characters",
       "exec \"$0\" count --chars <(printf 'h\\303\\251llo w\\303\\266rld')", 0,
       "13 12  6 10 /dev/fd/63\n", ""},
      {"a named pipe",
       "mkfifo fifo && { printf 'abcdef\\032ghi' > fifo & } && exec \"$0\" count fifo", 0,
       "10  6  3 fifo\n", ""},
      {"standard input by its device name", "printf 'x y z' | exec \"$0\" count /dev/stdin", 0,
       "5 3 1 /dev/stdin\n", ""},
      {"a pipe has no report", "exec \"$0\" count --report <(printf abc)", 1, "3 3 1 /dev/fd/63\n",
       "quillmark: /dev/fd/63: a pipe or a device has no report\n"},
      {"the names of --files0-from from process substitution",
       "exec \"$0\" count --files0-from=<(printf 'one.txt\\0two.txt\\0')", 0,
       " 6  3  1 one.txt\n27  6  3 two.txt\n33  9  4 total\n", ""},
      {"the names find prints, from standard input",
       "find . -name '*.txt' -print0 | sort -z | exec \"$0\" count --files0-from=-", 0,
       " 6  3  1 ./one.txt\n27  6  3 ./two.txt\n33  9  4 total\n", ""},
  };
  for (const ShellLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, and mkfifo fails if the name is taken. When there is no such
    // file, remove returns false and does not throw.
    std::filesystem::remove(Path("fifo"));
    const CommandResult result = InBash(c.commandLine, scenario_.Dir());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errorText;
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errorText, c.errorText);
  }
  // A report is named after the last part of the path, as one.txt gives ONE.REP, so one for
  // /dev/fd/63 would be found here.
  EXPECT_FALSE(scenario_.Exists("REPORT/63.REP")) << "no report for a pipe";
}

TEST_F(ShellInputs, DevicesThatEndAreCountedAndHaveNoReport) {
  const CommandResult result = RunCommand({"count", "/dev/null", "one.txt"}, scenario_.Dir());
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.output, "0 0 0 /dev/null\n6 3 1 one.txt\n6 3 1 total\n");
  // Without --report an empty device is an ordinary row of zeros and exit code 0. Asking for a
  // report makes the same device an error, yet its row is still printed and the next file is still
  // handled. JSON output has no total line.
  const CommandResult json =
      RunCommand({"count", "--json", "--report", "/dev/null", "one.txt"}, scenario_.Dir());
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_EQ(json.output,
            "{\"name\":\"/dev/null\",\"size\":0,\"count\":0,\"figure\":0}\n"
            "{\"name\":\"one.txt\",\"size\":6,\"count\":3,\"figure\":1}\n");
  EXPECT_EQ(json.errorText, "quillmark: /dev/null: a pipe or a device has no report\n");
  EXPECT_TRUE(scenario_.Exists("REPORT/ONE.REP")) << "the file's own report is written";
}

// A read of a named pipe that fails part-way is the C library's reason and no row, as a
// file's is; the other files are counted.
TEST_F(ShellInputs, APipeWhoseReadFailsIsNamedWithTheReason) {
  // The pipe must exist before the writer starts: its open does not create files, so the child
  // would end at once with nothing to read.
  ASSERT_EQ(mkfifo(Path("in.fifo").c_str(), 0600), 0);
  // 5000 bytes are more than the 1000 given to FailingReads below, so data is still to come when
  // the read fails.
  const PipeWriter writer(Path("in.fifo"), std::string(5000, 'a'));
  const FailingReads failing("/in.fifo", 1000, FailingMaps::Pass);
  const CommandResult result = RunCommand({"count", "in.fifo", "one.txt"}, scenario_.Dir());
  EXPECT_EQ(result.exitCode, 1);
  // The total line is there although one row is left, because two files were named. It leaves out
  // the bytes read from the pipe before the failure.
  EXPECT_EQ(result.output, "6 3 1 one.txt\n6 3 1 total\n");
  EXPECT_EQ(result.errorText, "quillmark: in.fifo: Input/output error\n");
}

// Ends the run within the seconds given, or kills it; the exit code as EndCommand gives it.
int EndWithin(StartedCommand& started, std::chrono::seconds limit) {
  // The steady clock is not moved by changes to the system time, so the limit holds.
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 as long as the child runs. Once it has ended, the same call
  // collects it and fills in status.
  while (waitpid(started.child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(started.child, SIGKILL);
      waitpid(started.child, &status, 0);
      started.child = -1;
      // -1 can be neither an exit code nor 128 plus a signal, so a run that had to be killed
      // cannot pass for an expected end.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The child has been collected by the loop, so its id is cleared before EndCommand sees the
  // struct; the id is no longer this test's to wait for or signal.
  started.child = -1;
  EndCommand(started);
  // A death by signal is given as a shell gives it: SIGINT, 2, becomes 130 and SIGTERM, 15,
  // becomes 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// /dev/zero never ends: it is read until the user stops the program, which then ends as wc
// ends, by the signal.
TEST_F(ShellInputs, ADeviceThatNeverEndsIsReadUntilASignalEndsTheProgram) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    StartedCommand started = StartCommand({"count", "/dev/zero"}, scenario_.Dir());
    ASSERT_GT(started.child, 0);
    // Half a second gives the program time to start and be reading. The check that follows, which
    // does not block, then shows that it is still running, so the end seen later comes from the
    // signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    ASSERT_EQ(waitpid(started.child, &status, WNOHANG), 0) << "it ended by itself";
    kill(started.child, signal);
    // The limit turns a program that ignores the signal into a failed test instead of one that
    // hangs.
    EXPECT_EQ(EndWithin(started, std::chrono::seconds(10)), 128 + signal);
  }
}

TEST_F(ShellInputs, AStoredReportIsReadFromStandardInput) {
  scenario_.WriteFile("NOTE.REP", GoldenReport());
  // The file and standard input hold the same bytes, so any difference between the two outputs
  // below comes from where the report was read.
  const CommandResult plain = RunCommand({"report", "-"}, scenario_.Dir(), GoldenReport());
  EXPECT_EQ(plain.exitCode, 0) << plain.errorText;
  EXPECT_NE(plain.output.find("Name : NOTE.TXT\nLoc  : C:\nSize : 6 bytes\nChar : 1\n"),
            std::string::npos)
      << plain.output;
  const CommandResult json =
      RunCommand({"report", "--json", "NOTE.REP", "-"}, scenario_.Dir(), GoldenReport());
  EXPECT_EQ(json.exitCode, 0) << json.errorText;
  const std::string fields =
      ",\"date\":\"12/12/1998\",\"time\":\"0905\",\"datetime\":\"1998-12-12T09:05\","
      "\"name\":\"NOTE.TXT\",\"location\":\"C:\",\"size\":6,\"figure\":1}\n";
  // JSON keeps the argument as it was typed, "-", while the headings and error messages say
  // "standard input".
  EXPECT_EQ(json.output, "{\"file\":\"NOTE.REP\"" + fields + "{\"file\":\"-\"" + fields);
  const CommandResult headed =
      RunCommand({"report", "NOTE.REP", "-"}, scenario_.Dir(), GoldenReport());
  EXPECT_EQ(headed.exitCode, 0) << headed.errorText;
  EXPECT_NE(headed.output.find("\n\n==> standard input <==\n"), std::string::npos) << headed.output;
  // The bad input comes first, to show that the program goes on to the next report after an error
  // and still ends with 1.
  const CommandResult notOne = RunCommand({"report", "-", "NOTE.REP"}, scenario_.Dir(), "x\r\n");
  EXPECT_EQ(notOne.exitCode, 1);
  EXPECT_EQ(notOne.errorText, "quillmark: standard input: not a report\n");
  EXPECT_NE(notOne.output.find("==> NOTE.REP <==\n"), std::string::npos) << "the file is read";
}

TEST(ShellReportsJson, ListsTheReportsNewestFirstWithTheFieldsOfReportJson) {
  Scenario scenario;
  scenario.WriteFile("work/A.TXT", "aaaa");
  scenario.WriteFile("work/B.TXT", "bb b");
  const std::string work = scenario.Dir() + "/work";
  // Fixed clocks make the order independent of when the test runs. A is both first by name and
  // written first, so a list that starts with B can only be ordered by the newer date.
  ASSERT_EQ(
      RunCommand({"count", "--report", "--clock", "2025-01-03T23:59", "A.TXT"}, work).exitCode, 0);
  ASSERT_EQ(
      RunCommand({"count", "--report", "--clock", "2026-12-24T09:05", "B.TXT"}, work).exitCode, 0);
  // A file that cannot be parsed costs the exit code and a message, but the lines of the good
  // reports are still expected in full.
  scenario.WriteFile("work/REPORT/JUNK.REP", "not one");
  const CommandResult listed = RunCommand({"reports", "--json", "work"}, scenario.Dir());
  EXPECT_EQ(listed.exitCode, 1) << "the file that is no report is said, as without --json";
  EXPECT_NE(listed.errorText.find("JUNK.REP: not a report\n"), std::string::npos)
      << listed.errorText;
  // Each line is what report --json gives of the same report, named by its file name there.
  std::string expected;
  for (const std::string file : {"B.REP", "A.REP"}) {
    const CommandResult one = RunCommand({"report", "--json", "REPORT/" + file}, work);
    ASSERT_EQ(one.exitCode, 0) << one.errorText;
    std::string line = one.output;
    // The first comma ends the "file" field, since these file names hold none. The replacement
    // turns {"file":"REPORT/B.REP" into {"file":"B.REP" and leaves the other fields and the line
    // end as they were.
    line.replace(0, line.find(','), "{\"file\":\"" + file + "\"");
    expected += line;
  }
  EXPECT_EQ(listed.output, expected);
  EXPECT_NE(listed.output.find("\"datetime\":\"2026-12-24T09:05\",\"name\":\"B.TXT\""),
            std::string::npos)
      << listed.output;
}

// The list is a std::string built with an explicit length because it holds NUL bytes; from a plain
// literal it would end at the first one. "one.txt\0two.txt\0" is 8 + 8 = 16 bytes.
struct ListCase {
  const char* name;
  std::string list;  // the bytes of the list
  bool fromStandardInput;
  int exitCode;
  std::string output;
  std::string errorText;
};

// The TEST cases further down use the same suite name without this fixture. They do not clash,
// because the parameterised tests are registered under the prefix, as Shell/ShellNameList.
class ShellNameList : public testing::TestWithParam<ListCase> {};

// The list is "list" in the folder, or standard input; standard input holds "xy z" where the
// list is a file.
TEST_P(ShellNameList, CountsTheNamesOfTheListAsWcDoes) {
  const ListCase& c = GetParam();
  Scenario scenario;
  scenario.WriteFile("one.txt", "ab c\r\n");
  scenario.WriteFile("two.txt", "abcdef");
  scenario.WriteFile("list", c.list);
  // "xy z" on standard input is what the name "-" in a list file counts: 4 bytes, 3 counted, so 4
  // 3 1. When the list itself comes from standard input, that name is refused, since the list is
  // already using it.
  const CommandResult result =
      RunCommand({"count", c.fromStandardInput ? "--files0-from=-" : "--files0-from=list"},
                 scenario.Dir(), c.fromStandardInput ? c.list : "xy z");
  EXPECT_EQ(result.exitCode, c.exitCode) << result.errorText;
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.errorText, c.errorText);
}

// A bad name gives a message and exit code 1, but the names after it are still counted. An empty
// name is reported by its place in the list: in "one.txt\0\0two.txt\0" it is the second, hence
// list:2. The total appears when the list holds more than one name, even if one row is left, and
// an empty list prints nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellNameList,
    testing::Values(
        ListCase{"TwoNames", std::string("one.txt\0two.txt\0", 16), false, 0,
                 " 6  3  1 one.txt\n 6  6  3 two.txt\n12  9  4 total\n", ""},
        ListCase{"FromStandardInput", std::string("one.txt\0two.txt\0", 16), true, 0,
                 " 6  3  1 one.txt\n 6  6  3 two.txt\n12  9  4 total\n", ""},
        ListCase{"TheLastWithoutItsNul", std::string("one.txt\0two.txt", 15), false, 0,
                 " 6  3  1 one.txt\n 6  6  3 two.txt\n12  9  4 total\n", ""},
        ListCase{"OneName", std::string("two.txt\0", 8), false, 0, "6 6 3 two.txt\n", ""},
        ListCase{"Empty", "", false, 0, "", ""},
        ListCase{"AnEmptyName", std::string("one.txt\0\0two.txt\0", 17), false, 1,
                 " 6  3  1 one.txt\n 6  6  3 two.txt\n12  9  4 total\n",
                 "quillmark: list:2: invalid zero-length file name\n"},
        ListCase{"OnlyAnEmptyName", std::string("\0", 1), true, 1, "",
                 "quillmark: -:1: invalid zero-length file name\n"},
        ListCase{"ADashInAFileIsStandardInput", std::string("one.txt\0-\0", 10), false, 0,
                 " 6  3  1 one.txt\n 4  3  1 -\n10  6  2 total\n", ""},
        ListCase{"ADashInStandardInputIsRefused", std::string("one.txt\0-\0", 10), true, 1,
                 "6 3 1 one.txt\n6 3 1 total\n",
                 "quillmark: when reading file names from standard input, no file name of '-' "
                 "allowed\n"},
        ListCase{"AMissingName", std::string("one.txt\0gone.txt\0", 17), false, 1,
                 "6 3 1 one.txt\n6 3 1 total\n",
                 "quillmark: gone.txt: No such file or directory\n"}),
    CaseName<ListCase>);

// The list is read a block at a time as it comes: names lie across the blocks' edges, and
// none is lost or cut.
TEST(ShellNameList, ALongListIsReadWhole) {
  Scenario scenario;
  scenario.WriteFile("one.txt", "ab c\r\n");
  std::string list;
  constexpr int Names = 7000;  // 70,000 bytes: more than a block of the list or of a pipe
  for (int i = 0; i < Names; ++i) list += std::string("./one.txt") + '\0';
  const CommandResult result = RunCommand({"count", "--files0-from=-"}, scenario.Dir(), list);
  // Thousands of names could each bring an error line, so the message is cut to its first 200
  // characters.
  EXPECT_EQ(result.exitCode, 0) << result.errorText.substr(0, 200);
  std::string expected;
  // Columns are as wide as the largest number printed, here the total size 7000 * 6 = 42000, so
  // each number is padded to five places. The rest of the total is 7000 * 3 = 21000 and 7000 * 1 =
  // 7000.
  for (int i = 0; i < Names; ++i) expected += "    6     3     1 ./one.txt\n";
  expected += "42000 21000  7000 total\n";
  EXPECT_EQ(result.output, expected);
}

TEST(ShellNameList, AListThatCannotBeReadIsSaidAsWcSaysIt) {
  Scenario scenario;
  std::filesystem::create_directory(scenario.Dir() + "/folder");
  struct Case {
    const char* list;
    std::string errorText;
  };
  // The two cases fail at different steps and so have different messages: the missing file cannot
  // be opened, while a folder opens for reading and fails at the first read.
  for (const Case& c :
       {Case{"nosuch", "quillmark: cannot open 'nosuch' for reading: No such file or directory\n"},
        Case{"folder", "quillmark: folder: read error: Is a directory\n"}}) {
    const CommandResult result =
        RunCommand({"count", std::string("--files0-from=") + c.list}, scenario.Dir());
    EXPECT_EQ(result.exitCode, 1) << c.list;
    EXPECT_EQ(result.output, "") << c.list;
    EXPECT_EQ(result.errorText, c.errorText) << c.list;
  }
}

TEST(ShellNameList, TheReportsOfTheListedFilesAreWritten) {
  Scenario scenario;
  scenario.WriteFile("one.txt", "ab c\r\n");
  scenario.WriteFile("two.txt", "abcdef");
  // The names reach the report step as if they had been given as arguments: each listed file gets
  // its own report in the folder the program runs in.
  const CommandResult result = RunCommand({"count", "--report", "--files0-from=-"}, scenario.Dir(),
                                          std::string("one.txt\0two.txt\0", 16));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_TRUE(scenario.Exists("REPORT/ONE.REP"));
  EXPECT_TRUE(scenario.Exists("REPORT/TWO.REP"));
}

struct TotalCase {
  const char* name;
  std::vector<std::string> args;
  std::string output;
};

class ShellTotal : public testing::TestWithParam<TotalCase> {};

TEST_P(ShellTotal, TheTotalLineIsPrintedWhenAsked) {
  Scenario scenario;
  scenario.WriteFile("one.txt", "ab c\r\n");
  scenario.WriteFile("two.txt", "abcdef");
  std::vector<std::string> args{"count"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  // Standard input is empty, so in AlwaysNoFile the list from "-" ends at once and the total is
  // all zeros.
  const CommandResult result = RunCommand(args, scenario.Dir(), "");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(result.output, GetParam().output);
}

// The total line also decides the column width. With it, 12 makes the columns two wide; with
// --total=never the largest number printed is 6, so they are one wide. --total=only drops the rows
// and the word "total" but keeps the padding, and auto prints the total for two files and not for
// one.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellTotal,
    testing::Values(
        TotalCase{"AutoOneFile", {"--total=auto", "one.txt"}, "6 3 1 one.txt\n"},
        TotalCase{"AutoTwo",
                  {"--total", "auto", "one.txt", "two.txt"},
                  " 6  3  1 one.txt\n 6  6  3 two.txt\n12  9  4 total\n"},
        TotalCase{"AlwaysOneFile", {"--total=always", "one.txt"}, "6 3 1 one.txt\n6 3 1 total\n"},
        TotalCase{"AlwaysNoFile", {"--total=always", "--files0-from=-"}, "0 0 0 total\n"},
        TotalCase{"OnlyTwo", {"--total=only", "one.txt", "two.txt"}, "12  9  4\n"},
        TotalCase{"OnlyWithTheCharacters",
                  {"--total=only", "--chars", "one.txt", "two.txt"},
                  "12  9  4  9\n"},
        TotalCase{
            "NeverTwo", {"--total=never", "one.txt", "two.txt"}, "6 3 1 one.txt\n6 6 3 two.txt\n"},
        TotalCase{"NeverWithJson",
                  {"--total=never", "--json", "one.txt"},
                  "{\"name\":\"one.txt\",\"size\":6,\"count\":3,\"figure\":1}\n"}),
    CaseName<TotalCase>);

}  // namespace
