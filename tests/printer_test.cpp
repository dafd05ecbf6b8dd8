// The LPT1 device against real host targets: files, devices, folders and commands.
#include "dos/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dos_error_text.h"

namespace {

// Drives the process-wide printer device through its free functions and checks the bytes that
// reach the host as well as the error left pending. The usual path is to set a target, open,
// write, close and then call PrinterError, which returns the pending error and clears it. Target,
// open state and pending error outlive a single test, so TearDown resets the device before the
// next one. CapturedFd adds a view of what reaches the process's own output while commands run.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the name has to be a writable array.
    char name[] = "/tmp/qmprnXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    // Closing can itself leave an error, so the error is read afterwards; the other order could
    // carry it into the next test. The folder goes last, once the device has let go of its target.
    ClosePrinter();
    PrinterError();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // A file that is missing or unreadable gives an empty string, just as an empty file does; tests
  // that must tell them apart ask the filesystem.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // One printout: open, write the text, close; the code of the error left pending.
  static uint16_t PrintOut(const std::string& target, std::string_view text) {
    SetPrinterTarget(target);
    OpenPrinter();
    PrinterWrite(text);
    ClosePrinter();
    // One code stands for the whole printout: a failure in opening, writing or closing is still
    // pending here, and 0 means none of them failed.
    return DosCode(PrinterError());
  }

  std::string dir_;
};

// What the process writes to one of its own descriptors while the object lives.
class CapturedFd {
 public:
  CapturedFd(int fd, const std::string& path) : fd_(fd), path_(path), saved_(dup(fd)) {
    // Text buffered before the capture must go to the old descriptor, not into the file.
    std::fflush(nullptr);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(file, fd);
    close(file);
  }
  ~CapturedFd() { Restore(); }
  CapturedFd(const CapturedFd&) = delete;
  CapturedFd& operator=(const CapturedFd&) = delete;

  // Ends the capture first, so the file is complete, and whatever is printed later goes to the
  // original descriptor again.
  std::string Text() {
    Restore();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    // A negative value marks the descriptor as already put back, so the destructor does nothing
    // after Text.
    if (saved_ < 0) return;
    // Flushed while the descriptor still leads to the file; a later flush would send captured text
    // to the real output.
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  std::string path_;
  int saved_;
};

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST_F(PrinterTest, FileTargetIsCreatedThenAppendedTo) {
  const std::string out = Path("out.prn");
  SetPrinterTarget(out);
  OpenPrinter();
  PrinterWriteLn("first");
  // The line is left unfinished across the close. Its line break comes from the next opening, so
  // the expected "a\r\n" shows that closing adds nothing and reopening appends.
  PrinterWrite("a");
  ClosePrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
  OpenPrinter();
  PrinterWriteLn("");
  PrinterWriteLn("second");
  ClosePrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
  EXPECT_EQ(Read(out), "first\r\na\r\nsecond\r\n");
}

TEST_F(PrinterTest, OpeningAnewClosesTheOpenDevice) {
  const std::string out = Path("out.prn");
  SetPrinterTarget("|cat > " + out);
  OpenPrinter();
  PrinterWriteLn("one");
  OpenPrinter();  // waits for the first command before the next printout begins
  EXPECT_EQ(Read(out), "one\r\n");
  EXPECT_EQ(PrinterError(), DosError::Ok);
}

TEST_F(PrinterTest, EveryByteValuePassesUnchanged) {
  // Twice over, 512 bytes, so zero and the other control bytes each have data after them that
  // would be lost if one ended the text.
  const std::string bytes = AllBytes() + AllBytes();
  for (const std::string& target : {Path("plain.prn"), "|cat > " + Path("piped.prn")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(PrintOut(target, bytes), 0);
  }
  EXPECT_EQ(Read(Path("plain.prn")), bytes);
  EXPECT_EQ(Read(Path("piped.prn")), bytes);
}

TEST_F(PrinterTest, EachPrintoutStartsTheCommandOnce) {
  const std::string out = Path("runs");
  // The echo appends one line per start, so the file counts how often the command ran.
  const std::string target = "|cat >/dev/null; echo run >> " + out;
  EXPECT_EQ(PrintOut(target, "x"), 0);
  EXPECT_EQ(PrintOut(target, "y"), 0);
  EXPECT_EQ(Read(out), "run\nrun\n");
}

// An opening that prints nothing must not hand the command an empty job: a print queue's
// client refuses one with a non-zero exit, which would make the next check fail.
TEST_F(PrinterTest, OpeningWithoutBytesStartsNoCommand) {
  const std::string marker = Path("started");
  SetPrinterTarget("|touch " + marker);
  OpenPrinter();
  OpenPrinter();
  ClosePrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The counterpart: with one byte to print, the same marker does appear.
  EXPECT_EQ(PrintOut("|cat >/dev/null; touch " + marker, "x"), 0);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(PrinterTest, TargetsThatCannotBeOpened) {
  const std::string folder = Path("folder");
  std::filesystem::create_directory(folder);
  for (const std::string& target :
       {std::string(), folder, Path("missing/out.prn"), std::string("|"), std::string("|  ")}) {
    SCOPED_TRACE("target '" + target + "'");
    SetPrinterTarget(target);
    OpenPrinter();
    // This read also clears the opening's error, so the check after the close can only see what
    // the write left.
    EXPECT_NE(PrinterError(), DosError::Ok) << "the opening fails";
    PrinterWriteLn("lost");
    ClosePrinter();
    EXPECT_NE(PrinterError(), DosError::Ok) << "a write to a device that did not open fails";
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PrinterTest, CommandsThatFailCountAsAFailedClose) {
  for (const std::string command : {"cat >/dev/null; exit 1", "/no/such/program", "kill -9 $$"}) {
    SCOPED_TRACE(command);
    SetPrinterTarget("|" + command);
    OpenPrinter();
    EXPECT_EQ(PrinterError(), DosError::Ok) << "the opening succeeds";
    PrinterWriteLn("report");
    ClosePrinter();
    EXPECT_NE(PrinterError(), DosError::Ok);
    EXPECT_EQ(PrinterError(), DosError::Ok) << "reading the error clears it";
  }
}

TEST_F(PrinterTest, CommandsWriteNothingToTheProgramsOwnOutput) {
  CapturedFd out(STDOUT_FILENO, Path("stdout"));
  CapturedFd errors(STDERR_FILENO, Path("stderr"));
  EXPECT_EQ(PrintOut("|cat; echo done", "a report\r\n"), 0);
  // Ten million bytes are far more than a pipe holds; the command could not finish if its output
  // were left unread.
  EXPECT_EQ(PrintOut("|cat >/dev/null; yes | head -c 10000000", "a report\r\n"), 0);
  EXPECT_EQ(PrintOut("|cat >/dev/null; echo 'a warning only' >&2", "a report\r\n"), 0);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(errors.Text(), "") << "a printout that succeeds says nothing";
}

struct FailingCommand {
  std::string name;
  std::string command;
  std::string said;  // on the program's standard error
};

// A failed printout says the command's last line of complaint, once, however many of its
// writes failed; a command that read nothing and said nothing leaves standard error empty.
TEST_F(PrinterTest, FailedPrintoutSaysTheCommandsLastLineOnce) {
  const std::vector<FailingCommand> cases{
      {"complaint", "cat >/dev/null; echo first >&2; echo 'lp: No default destination' >&2; exit 1",
       "quillmark: printer: lp: No default destination\n"},
      {"crlf", "cat >/dev/null; printf 'jammed\\r\\n\\n' >&2; exit 1",
       "quillmark: printer: jammed\n"},
      {"reads nothing", "echo 'out of paper' >&2; exec 0<&-; sleep 1; exit 4",
       "quillmark: printer: out of paper\n"},
      {"talkative",
       "cat >/dev/null; yes complaint | head -c 1000000 >&2; echo 'offline' >&2; exit 2",
       "quillmark: printer: offline\n"},
      {"silent", "cat >/dev/null; exit 1", ""},
      {"not found", "/no/such/program", "quillmark: printer: "},
  };
  for (const FailingCommand& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedFd errors(STDERR_FILENO, Path("stderr"));
    SetPrinterTarget("|" + c.command);
    OpenPrinter();
    // With line ends this is 200 * 1002 = 200400 bytes, more than a Linux pipe holds by default,
    // so a command that reads nothing makes writes fail midway.
    for (int i = 0; i < 200; ++i) PrinterWriteLn(std::string(1000, 'x'));
    ClosePrinter();
    EXPECT_NE(PrinterError(), DosError::Ok);
    const std::string said = errors.Text();
    // The wording after the prefix is the shell's own, so only the prefix, the program's name and
    // the single line are checked.
    if (c.name == "not found") {
      EXPECT_TRUE(said.starts_with(c.said)) << said;
      EXPECT_NE(said.find("/no/such/program"), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(said, c.said);
    }
  }
}

// The first error stays pending through later openings; writes made meanwhile do nothing.
TEST_F(PrinterTest, PendingErrorStopsLaterWritesUntilRead) {
  const std::string out = Path("out.prn");
  for (const std::string& failing : {std::string("/dev/full"), std::string("|exit 1")}) {
    SCOPED_TRACE(failing);
    // The target is appended to, so "kept" from the first pass would otherwise show up in the
    // second.
    std::filesystem::remove(out);
    SetPrinterTarget(failing);
    OpenPrinter();
    PrinterWriteLn("doomed");
    ClosePrinter();
    SetPrinterTarget(out);
    OpenPrinter();
    PrinterWriteLn("lost");
    ClosePrinter();
    EXPECT_EQ(Read(out), "") << "nothing is written while an error is pending";
    EXPECT_NE(PrinterError(), DosError::Ok);
    EXPECT_EQ(PrinterError(), DosError::Ok);
    OpenPrinter();
    PrinterWriteLn("kept");
    ClosePrinter();
    EXPECT_EQ(PrinterError(), DosError::Ok);
    EXPECT_EQ(Read(out), "kept\r\n");
  }
}

TEST_F(PrinterTest, DeviceWithNoSpaceFailsTheWrite) {
  SetPrinterTarget("/dev/full");
  OpenPrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
  PrinterWriteLn("line");
  // The error is there before the close, and once read, the close adds no second one.
  EXPECT_NE(PrinterError(), DosError::Ok);
  ClosePrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
}

TEST_F(PrinterTest, CloseOfAClosedDeviceLeavesNoError) {
  ClosePrinter();
  EXPECT_EQ(PrinterError(), DosError::Ok);
}

// Neither a command that never ends nor one that stops reading keeps the program waiting:
// each is given up after a bounded wait, counted as failed, and stopped with what it started.
TEST_F(PrinterTest, HangingCommandsAreGivenUp) {
  const std::string pidFile = Path("pid");
  const std::string command = "sleep 100 & echo $! > " + pidFile + "; wait";
  // Ten bytes fit in the pipe, so the wait falls in the close; 4194304 bytes overflow it, so the
  // writing itself gets stuck.
  for (const size_t bytes : {size_t{10}, size_t{4} << 20}) {
    SCOPED_TRACE(bytes);
    std::filesystem::remove(pidFile);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(PrintOut("|" + command, std::string(bytes, 'x')), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(60)) << "not waited out";
    // A missing or empty file gives 0, which the next check rejects.
    const pid_t sleeper = static_cast<pid_t>(std::atol(Read(pidFile).c_str()));
    ASSERT_GT(sleeper, 0);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      const std::string stat = Read("/proc/" + std::to_string(sleeper) + "/stat");
      const size_t close = stat.rfind(')');
      // The state letter follows the name's closing bracket and a space: in "123 (sleep) Z" the
      // bracket is at 10 and the letter at 12. The last bracket is sought because a name may
      // contain one. No text means the process is gone; Z means it has ended but is not yet
      // reaped.
      gone = stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the command's own child is stopped too";
  }
}

}  // namespace
