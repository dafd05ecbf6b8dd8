// The shell subcommands as a coreutils user expects them: the character count of today's
// texts (--chars, --encoding and its iconv names), write errors, names that are no text and
// names quoted on standard error, pipes and unreadable files named in the C library's words,
// --version as GNU tools give it, and the date and time of a report as ISO 8601.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "golden_report.h"
#include "japanese_text.h"
#include "scenario.h"
#include "temp_folder.h"

namespace {

// "héllo wörld ✓ 日本語": 12 for the figure, 14 characters for a writer.
const std::string Example =
    "h\xC3\xA9llo w\xC3\xB6rld \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n";

// The columns are bytes, bytes that are not blanks or line ends, half of that rounded down, and
// characters. Example has 28 bytes; less 3 spaces and the line end that is 24, halved 12, and its
// letters and signs number 14. In "ab c\r\n" 6 bytes leave 3, halved 1, with 3 characters.
TEST(ShellChars, AFourthNumberBeforeTheNameOnEveryLineAndInJson) {
  Scenario scenario;
  scenario.WriteFile("example.txt", Example);
  scenario.WriteFile("ab.txt", "ab c\r\n");
  const CommandResult columns =
      RunCommand({"count", "--chars", "example.txt", "ab.txt"}, scenario.Dir());
  EXPECT_EQ(columns.exitCode, 0) << columns.errorText;
  // Numbers are set flush right to the widest one, here two digits, so the 6 of ab.txt gets a
  // leading space. The total line adds up each column: 28 + 6, 24 + 3, 12 + 1, 14 + 3.
  EXPECT_EQ(columns.output,
            "28 24 12 14 example.txt\n"
            " 6  3  1  3 ab.txt\n"
            "34 27 13 17 total\n");
  const CommandResult json = RunCommand({"count", "--json", "--chars", "ab.txt"}, scenario.Dir());
  EXPECT_EQ(json.output,
            "{\"name\":\"ab.txt\",\"size\":6,\"count\":3,\"figure\":1,\"characters\":3}\n");
  // Standard input without an operand has no name to show, so the line ends after the last number.
  EXPECT_EQ(RunCommand({"count", "--chars"}, scenario.Dir(), Example).output, "28 24 12 14\n");
  EXPECT_EQ(RunCommand({"count", "example.txt"}, scenario.Dir()).output, "28 24 12 example.txt\n")
      << "without --chars, the three numbers as before";
}

TEST(ShellChars, TheJapaneseTextCounts1300InUtf8AndInShiftJis) {
  Scenario scenario;
  const std::string utf8 = EncodedAs(JapaneseText(), "UTF-8");
  const std::string shiftJis = EncodedAs(JapaneseText(), "SHIFT_JIS");
  // An empty conversion would make the Shift-JIS cases below count nothing, so the test stops here
  // with the reason instead of failing later on a puzzling number.
  ASSERT_FALSE(shiftJis.empty()) << "the C library cannot write Shift-JIS";
  scenario.WriteFile("ja-utf8.txt", utf8);
  scenario.WriteFile("ja-sjis.txt", shiftJis);
  // One way to hand over the text: either the arguments name a file and input stays empty, or
  // input goes to standard input, with "-" or with no name at all.
  struct Way {
    std::vector<std::string> args;
    std::string input;
  };
  const Way ways[] = {
      {{"count", "--json", "--chars", "ja-utf8.txt"}, ""},
      {{"count", "--json", "--chars", "--encoding", "UTF-8", "ja-utf8.txt"}, ""},
      {{"count", "--json", "--chars", "--encoding=shift-jis", "ja-sjis.txt"}, ""},
      {{"count", "--json", "--chars"}, utf8},
      {{"count", "--json", "--chars", "--encoding", "shift-jis", "-"}, shiftJis},
  };
  for (const Way& way : ways) {
    const CommandResult result = RunCommand(way.args, scenario.Dir(), way.input);
    EXPECT_EQ(result.exitCode, 0) << result.errorText;
    // The closing brace belongs to the search: it pins the number's end, so 13000 would not pass
    // for 1300, and makes characters the last field of the object.
    EXPECT_NE(result.output.find("\"characters\":1300}"), std::string::npos)
        << way.args.back() << ": " << result.output;
  }
}

// --encoding takes the names iconv gives the two encodings, in any case: each reads its text
// as 1300 characters, which the other encoding's reading does not give.
TEST(ShellChars, TheEncodingIsNamedAsIconvNamesItInAnyCase) {
  Scenario scenario;
  scenario.WriteFile("ja-utf8.txt", EncodedAs(JapaneseText(), "UTF-8"));
  scenario.WriteFile("ja-sjis.txt", EncodedAs(JapaneseText(), "SHIFT_JIS"));
  // Reads the Shift-JIS file without --encoding and requires another number than 1300. Otherwise
  // the loop below could pass for a Shift-JIS name that was accepted but had no effect.
  const CommandResult misread =
      RunCommand({"count", "--json", "--chars", "ja-sjis.txt"}, scenario.Dir());
  ASSERT_EQ(misread.output.find("\"characters\":1300}"), std::string::npos) << misread.output;
  struct Name {
    const char* encoding;
    const char* file;
  };
  const Name names[] = {
      {"UTF-8", "ja-utf8.txt"},     {"utf8", "ja-utf8.txt"},        {"Utf-8", "ja-utf8.txt"},
      {"SHIFT_JIS", "ja-sjis.txt"}, {"shift_jis", "ja-sjis.txt"},   {"SJIS", "ja-sjis.txt"},
      {"Shift-JIS", "ja-sjis.txt"}, {"ms_kanji", "ja-sjis.txt"},    {"CSSHIFTJIS", "ja-sjis.txt"},
      {"cp932", "ja-sjis.txt"},     {"Windows-31J", "ja-sjis.txt"},
  };
  for (const Name& name : names) {
    const CommandResult result = RunCommand(
        {"count", "--json", "--chars", "--encoding", name.encoding, name.file}, scenario.Dir());
    EXPECT_EQ(result.exitCode, 0) << name.encoding << ": " << result.errorText;
    EXPECT_NE(result.output.find("\"characters\":1300}"), std::string::npos)
        << name.encoding << ": " << result.output;
  }
}

// One command line that writes to standard output. The name becomes the end of the test's name, so
// it must be unique in the list and made of letters, digits or underscores only.
struct WriteCase {
  std::string name;
  std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

// Carries the parameter only. The cases run as Shell/ShellWriteError, while the plain TESTs below
// that use the same name form a suite of their own, ShellWriteError; a test filter has to allow
// for both.
class ShellWriteError : public testing::TestWithParam<WriteCase> {};

TEST_P(ShellWriteError, IsSaidAndEndsWith1OnAFullDiskAndAClosedOutput) {
  Scenario scenario;
  // Both files are there for every case, whichever one its arguments name; the case that counts
  // "-" reads the "abc" given as standard input.
  scenario.WriteFile("A.TXT", "abc");
  scenario.WriteFile("REPORT/NOTE.REP", GoldenReport());
  // The first element spells out std::pair so that the list's element type can be deduced; the
  // second, a bare braced list, is then converted to it.
  for (const auto& [output, says] : {std::pair{OutputTo::FullDisk, "No space left on device"},
                                     {OutputTo::Closed, "Bad file descriptor"}}) {
    const CommandResult result = RunCommand(GetParam().args, scenario.Dir(), "abc", output);
    EXPECT_EQ(result.exitCode, 1) << says;
    // Compares the whole of standard error, so the message must come once and alone, even where a
    // command writes several lines.
    EXPECT_EQ(result.errorText, std::string("quillmark: write error: ") + says + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ShellWriteError,
    testing::Values(WriteCase{"Count", {"count", "A.TXT"}},
                    WriteCase{"CountJson", {"count", "--json", "--chars", "-"}},
                    WriteCase{"Report", {"report", "REPORT/NOTE.REP"}},
                    WriteCase{"Reports", {"reports"}}, WriteCase{"Help", {"help"}},
                    WriteCase{"HelpOfCount", {"help", "count"}},
                    WriteCase{"CountsHelp", {"count", "--help"}},
                    WriteCase{"ProgramHelp", {"--help"}}, WriteCase{"Version", {"--version"}}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

// With no reports in the folder, the command has no line to write. A closed output counts as an
// error only when something was to go there, unlike the Reports case above, which has a line to
// list.
TEST(ShellWriteError, NothingWrittenToAClosedOutputIsNoFailure) {
  Scenario scenario;
  const CommandResult result = RunCommand({"reports"}, scenario.Dir(), "", OutputTo::Closed);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errorText, "");
}

TEST(ShellWriteError, AClosedOutputLeavesTheReportWrittenAsItShouldBe) {
  // The report file must not take the closed output's place and get the count's line.
  Scenario scenario;
  // A new file gets the lowest free descriptor. With standard output closed that can be 1, and
  // whatever the program then prints would land in the report.
  scenario.WriteFile("NOTE.TXT", "ab c\r\n");
  const CommandResult count =
      RunCommand({"count", "--report", "--clock", "1998-12-12T09:05", "NOTE.TXT"}, scenario.Dir(),
                 "", OutputTo::Closed);
  EXPECT_EQ(count.exitCode, 1);
  EXPECT_EQ(count.errorText, "quillmark: write error: Bad file descriptor\n");
  const std::string report = scenario.ReadFile("REPORT/NOTE.REP");
  // Reads the report back through the program itself, which shows that it still parses. The figure
  // in it is 1: "ab c" has 3 characters besides the blank, and half of 3 is rounded down.
  const CommandResult read = RunCommand({"report", "REPORT/NOTE.REP"}, scenario.Dir());
  EXPECT_EQ(read.exitCode, 0) << read.errorText << report;
  EXPECT_NE(read.output.find("Char : 1\n"), std::string::npos) << read.output;
}

TEST(ShellNames, ControlBytesInANameShowAsQuestionMarksInTheColumns) {
  Scenario scenario;
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and the "a" of "and" is one. The other two escapes are followed by "[" and ".", which end
  // them.
  const std::string name =
      "bell\x07"
      "and\x1b[31mred\x7f.txt";
  scenario.WriteFile(name, "abcd");
  scenario.WriteFile("NOTE.REP", GoldenReport());
  std::filesystem::copy_file(scenario.Dir() + "/NOTE.REP", scenario.Dir() + "/" + name + ".REP");
  const CommandResult count = RunCommand({"count", name, "--chars"}, scenario.Dir());
  EXPECT_EQ(count.exitCode, 0) << count.errorText;
  // Each of the three control bytes turns into one question mark, while the rest of the escape
  // sequence, "[31m", is printable and stays.
  EXPECT_EQ(count.output, "4 4 2 4 bell?and?[31mred?.txt\n");
  const CommandResult json = RunCommand({"count", "--json", name}, scenario.Dir());
  EXPECT_NE(json.output.find("\"bell\\u0007and\\u001b[31mred\x7f.txt\""), std::string::npos)
      << json.output;
  const CommandResult report = RunCommand({"report", "NOTE.REP", name + ".REP"}, scenario.Dir());
  EXPECT_EQ(report.exitCode, 0) << report.errorText;
  EXPECT_NE(report.output.find("\n==> bell?and?[31mred?.txt.REP <==\n"), std::string::npos)
      << report.output;
  EXPECT_EQ(report.output.find('\x1b'), std::string::npos);
}

// What a terminal shows of a run's standard error: the program runs from the folder with its
// standard error on a pseudo-terminal, its output on /dev/null.
std::string OnATerminal(const std::vector<std::string>& args, const std::string& workDir) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  // The text returned here matches no expected line, so a machine without pseudo-terminals makes
  // the test fail visibly instead of passing unchecked.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return "no terminal";
  const std::string side = ptsname(terminal);
  const pid_t child = fork();
  if (child == 0) {
    // Only the child opens this side. If the parent held it open too, its reads below would never
    // end with EIO and the loop would hang.
    const int screen = open(side.c_str(), O_RDWR);
    const int nowhere = open("/dev/null", O_RDWR);
    if (screen < 0 || nowhere < 0 || chdir(workDir.c_str()) != 0) _exit(127);
    dup2(nowhere, 0);
    dup2(nowhere, 1);
    dup2(screen, 2);
    // execv wants pointers to writable characters and args is const, so the strings are copied
    // first. argv points into the copies, which must therefore stay unchanged until the call; the
    // null pointer marks the end of the list.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{const_cast<char*>(QUILLMARK_EXE)};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(QUILLMARK_EXE, argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and buffered output the
    // child inherited from the test process, which would otherwise run or appear twice.
    _exit(127);
  }
  std::string shown;
  char block[4096];
  // The terminal's reads end with EIO once the program, its last user, has closed it.
  while (true) {
    const ssize_t got = read(terminal, block, sizeof block);
    if (got <= 0) break;
    shown.append(block, static_cast<size_t>(got));
  }
  // Waits only after the output has been read to its end: a program blocked on a full terminal
  // buffer would never exit if the wait came first.
  waitpid(child, nullptr, 0);
  close(terminal);
  return shown;
}

// A name on standard error is quoted as coreutils quote it, on a terminal and off it alike
// (as wc does): an escape sequence in it reaches the terminal as text, never as itself.
TEST(ShellNames, NamesOnStandardErrorAreQuotedAsCoreutilsQuoteThem) {
  Scenario scenario;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string line;  // without its end
  };
  // Printable stretches stand in '...' and control bytes in $'...', joined without a gap, so
  // "two\nlines" becomes 'two'$'\n''lines'. A name that begins with a control byte starts with an
  // empty '', and one with an apostrophe is put in double quotes instead.
  const std::vector<Case> cases{
      {"an escape sequence",
       {"count", "red\x1b[31m"},
       "quillmark: 'red'$'\\033''[31m': No such file or directory"},
      {"a line end",
       {"count", "two\nlines"},
       "quillmark: 'two'$'\\n''lines': No such file or directory"},
      {"a blank",
       {"report", "my report.REP"},
       "quillmark: 'my report.REP': No such file or directory"},
      {"a quote", {"reports", "it's"}, "quillmark: \"it's\": No such file or directory"},
      {"the runner's FILE",
       {"bell\a"},
       "quillmark: 'bell'$'\\a': No such file or directory (subcommands: count, report, "
       "reports, help)"},
      {"a usage error's operand",
       {"help", "\x1b[2J"},
       "quillmark: help: no subcommand ''$'\\033''[2J' (subcommands: count, report, reports, "
       "help)"},
      {"a plain name stays as it is",
       {"count", "plain.txt"},
       "quillmark: plain.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = OnATerminal(c.args, scenario.Dir());
    // The terminal turns each line end into "\r\n", while the piped run below keeps the bare "\n".
    // Only the beginning is compared, as more text may follow the line.
    EXPECT_TRUE(shown.starts_with(c.line + "\r\n")) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "an escape reached the terminal";
    const CommandResult piped = RunCommand(c.args, scenario.Dir());
    EXPECT_TRUE(piped.errorText.starts_with(c.line + "\n")) << piped.errorText;
  }
}

// Opens the pipe for writing now and then while a command runs: that lets a reading that
// waits for a writer go on, and shows that there was one. It is a process of its own, not a
// thread, so that the test can fork beside it.
class PipeWatch {
 public:
  // The parent leaves the constructor at once. The child never does: every path through the loop
  // ends in _exit, so it cannot run on into the test's own code.
  explicit PipeWatch(const std::string& path) : watcher_(fork()) {
    if (watcher_ != 0) return;
    // Half a minute at most, should the test end without ending the watch.
    const timespec pause{0, 20'000'000};
    for (int tries = 0; tries < 1500; ++tries) {
      // Opening a pipe for writing with O_NONBLOCK fails at once while nobody has it open for
      // reading, so success proves a reader. Closing it again gives that reader an end of file,
      // and exit status 1 passes the finding on.
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        close(fd);
        _exit(1);
      }
      nanosleep(&pause, nullptr);
    }
    _exit(0);
  }
  // Ends and reaps the watcher also when a failed ASSERT leaves the test early. Copies are
  // forbidden because two objects would signal and wait for the same process.
  ~PipeWatch() { Waited(); }
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;

  // Whether a reader waited; the watch ends with the first call.
  bool Waited() {
    if (watcher_ > 0) {
      // A watcher that has already exited remains a zombie until waitpid, so the signal cannot hit
      // a stranger and status 1 survives. One still looping dies by the signal, WIFEXITED is false
      // and the answer is no.
      kill(watcher_, SIGKILL);
      int status = 0;
      waitpid(watcher_, &status, 0);
      waited_ = WIFEXITED(status) && WEXITSTATUS(status) == 1;
      // Later calls, the destructor's among them, return the stored answer. The test for a
      // positive number matters, since kill with -1 would signal every process it may reach.
      watcher_ = -1;
    }
    return waited_;
  }

 private:
  pid_t watcher_;
  bool waited_ = false;
};

TEST(ShellReport, APipeIsRefusedWithoutWaitingAndTheOthersAreRead) {
  Scenario scenario;
  ASSERT_EQ(mkfifo((scenario.Dir() + "/PIPE.REP").c_str(), 0600), 0);
  scenario.WriteFile("NOTE.REP", GoldenReport());
  // Started after the pipe exists and before the command runs, so that a command that does wait is
  // released and the test fails instead of hanging.
  PipeWatch watch(scenario.Dir() + "/PIPE.REP");
  const CommandResult result = RunCommand({"report", "PIPE.REP", "NOTE.REP"}, scenario.Dir());
  EXPECT_FALSE(watch.Waited()) << "report waited for a writer";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errorText, "quillmark: PIPE.REP: Not a regular file\n");
  EXPECT_NE(result.output.find("==> NOTE.REP <==\n"), std::string::npos) << result.output;
}

// A command line that fails and the complete message expected for it; as above, the name ends up
// in the test's name.
struct WordingCase {
  std::string name;
  std::vector<std::string> args;
  std::string says;  // the whole of standard error
};

void PrintTo(const WordingCase& c, std::ostream* out) {
  *out << c.name;
}

class ShellWording : public testing::TestWithParam<WordingCase> {};

TEST_P(ShellWording, NamesTheFileAndTheCLibrarysReason) {
  Scenario scenario;
  scenario.WriteFile("one.txt", "abc");
  std::filesystem::create_directory(scenario.Dir() + "/folder");
  const CommandResult result = RunCommand(GetParam().args, scenario.Dir());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errorText, GetParam().says);
}

// "one.txt/x" uses a regular file as if it were a folder, which gives a reason of its own, "Not a
// directory". /dev/zero never ends, so report has to refuse it by its kind instead of reading it
// through.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellWording,
    testing::Values(
        WordingCase{"CountMissing",
                    {"count", "none.txt"},
                    "quillmark: none.txt: No such file or directory\n"},
        WordingCase{"CountFolder", {"count", "folder"}, "quillmark: folder: Is a directory\n"},
        WordingCase{
            "CountThroughAFile", {"count", "one.txt/x"}, "quillmark: one.txt/x: Not a directory\n"},
        WordingCase{"ReportMissing",
                    {"report", "NONE.REP"},
                    "quillmark: NONE.REP: No such file or directory\n"},
        WordingCase{"ReportFolder", {"report", "folder"}, "quillmark: folder: Is a directory\n"},
        WordingCase{
            "ReportDevice", {"report", "/dev/zero"}, "quillmark: /dev/zero: Not a regular file\n"}),
    [](const testing::TestParamInfo<WordingCase>& param) { return param.param.name; });

TEST(ShellWording, UnreadableFilesSayPermissionDeniedToAnOrdinaryUser) {
  Scenario scenario;
  scenario.WriteFile("locked.txt", "secret");
  scenario.WriteFile("LOCKED.REP", GoldenReport());
  for (const char* file : {"locked.txt", "LOCKED.REP"}) {
    chmod((scenario.Dir() + "/" + file).c_str(), 0);
  }
  // Permission bits do not stop root, so the commands must run as an ordinary user for mode 0 to
  // matter. The callback returns exit codes and messages as one string, hence the "1" right before
  // "quillmark:".
  const std::string said = AsOrdinaryUser([&] {
    const CommandResult count = RunCommand({"count", "locked.txt"}, scenario.Dir());
    const CommandResult report = RunCommand({"report", "LOCKED.REP"}, scenario.Dir());
    return std::to_string(count.exitCode) + count.errorText + std::to_string(report.exitCode) +
           report.errorText;
  });
  EXPECT_EQ(said,
            "1quillmark: locked.txt: Permission denied\n"
            "1quillmark: LOCKED.REP: Permission denied\n");
}

TEST(ShellReports, NamesWhatItCannotReadListsTheRestAndEndsWith1) {
  Scenario scenario;
  scenario.WriteFile("REPORT/NOTE.REP", GoldenReport());
  const std::string report = scenario.Dir() + "/REPORT";
  // The entries are made in the order pipe, link, locked file, but the messages are expected by
  // name: LOCKED, NULL, PIPE. The link to /dev/null is judged by what it points to, a device.
  ASSERT_EQ(mkfifo((report + "/PIPE.REP").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", report + "/NULL.REP");
  scenario.WriteFile("REPORT/LOCKED.REP", GoldenReport());
  chmod((report + "/LOCKED.REP").c_str(), 0);
  PipeWatch watch(report + "/PIPE.REP");
  const std::string listed = AsOrdinaryUser([&] {
    const CommandResult result = RunCommand({"reports"}, scenario.Dir());
    return std::to_string(result.exitCode) + "\n" + result.output + result.errorText;
  });
  EXPECT_FALSE(watch.Waited()) << "reports waited for a writer";
  EXPECT_EQ(listed,
            "1\n"
            "NOTE.REP  12/12/1998  0905  NOTE.TXT  6  1\n"
            "quillmark: " +
                report +
                "/LOCKED.REP: Permission denied\n"
                "quillmark: " +
                report +
                "/NULL.REP: Not a regular file\n"
                "quillmark: " +
                report + "/PIPE.REP: Not a regular file\n");
}

TEST(ShellReports, AReportFolderThatCannotBeReadIsSaid) {
  Scenario scenario;
  scenario.WriteFile("REPORT/NOTE.REP", GoldenReport());
  chmod((scenario.Dir() + "/REPORT").c_str(), 0);
  const std::string listed = AsOrdinaryUser([&] {
    const CommandResult result = RunCommand({"reports"}, scenario.Dir());
    return std::to_string(result.exitCode) + "\n" + result.output + result.errorText;
  });
  // The mode is restored before the check, because an ordinary user could not list or empty a
  // folder of mode 0 when the scenario's files are to be removed.
  chmod((scenario.Dir() + "/REPORT").c_str(), 0755);
  // Nothing stands between the exit code and the message, so standard output must be empty.
  EXPECT_EQ(listed, "1\nquillmark: " + scenario.Dir() + "/REPORT: Permission denied\n");
}

TEST(ShellVersion, GivesTheNameAndVersionTheCopyrightAndTheLicence) {
  Scenario scenario;
  const CommandResult result = RunCommand({"--version"}, scenario.Dir());
  EXPECT_EQ(result.exitCode, 0);
  std::ifstream license(QUILLMARK_LICENSE);
  std::string title;
  std::string copyright;
  std::getline(license, title);
  while (std::getline(license, copyright) && !copyright.starts_with("Copyright ")) {
  }
  ASSERT_EQ(title, "MIT License");
  EXPECT_EQ(result.output,
            "quillmark " QUILLMARK_VERSION "\n" + copyright +
                "\n"
                "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
