// The LPT1 device against real host targets: files, devices, folders and commands.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/qmprnXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    ClosePrinter();
    PrinterError();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // One printout: open, write the text, close; the error left pending.
  static uint16_t PrintOut(const std::string& target, std::string_view text) {
    SetPrinterTarget(target);
    OpenPrinter();
    PrinterWrite(text);
    ClosePrinter();
    return PrinterError();
  }

  std::string dir_;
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
  PrinterWrite("a");
  ClosePrinter();
  EXPECT_EQ(PrinterError(), 0);
  OpenPrinter();
  PrinterWriteLn("");
  PrinterWriteLn("second");
  ClosePrinter();
  EXPECT_EQ(PrinterError(), 0);
  EXPECT_EQ(Read(out), "first\r\na\r\nsecond\r\n");
}

TEST_F(PrinterTest, OpeningAnewClosesTheOpenDevice) {
  const std::string out = Path("out.prn");
  SetPrinterTarget("|cat > " + out);
  OpenPrinter();
  PrinterWriteLn("one");
  OpenPrinter();  // waits for the first command before the next printout begins
  EXPECT_EQ(Read(out), "one\r\n");
  EXPECT_EQ(PrinterError(), 0);
}

TEST_F(PrinterTest, EveryByteValuePassesUnchanged) {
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
  EXPECT_EQ(PrinterError(), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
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
    EXPECT_NE(PrinterError(), 0) << "the opening fails";
    PrinterWriteLn("lost");
    ClosePrinter();
    EXPECT_NE(PrinterError(), 0) << "a write to a device that did not open fails";
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PrinterTest, CommandsThatFailCountAsAFailedClose) {
  for (const std::string command : {"cat >/dev/null; exit 1", "/no/such/program", "kill -9 $$"}) {
    SCOPED_TRACE(command);
    SetPrinterTarget("|" + command);
    OpenPrinter();
    EXPECT_EQ(PrinterError(), 0) << "the opening succeeds";
    PrinterWriteLn("report");
    ClosePrinter();
    EXPECT_NE(PrinterError(), 0);
    EXPECT_EQ(PrinterError(), 0) << "reading the error clears it";
  }
}

// The first error stays pending through later openings; writes made meanwhile do nothing.
TEST_F(PrinterTest, PendingErrorStopsLaterWritesUntilRead) {
  const std::string out = Path("out.prn");
  for (const std::string& failing : {std::string("/dev/full"), std::string("|exit 1")}) {
    SCOPED_TRACE(failing);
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
    EXPECT_NE(PrinterError(), 0);
    EXPECT_EQ(PrinterError(), 0);
    OpenPrinter();
    PrinterWriteLn("kept");
    ClosePrinter();
    EXPECT_EQ(PrinterError(), 0);
    EXPECT_EQ(Read(out), "kept\r\n");
  }
}

TEST_F(PrinterTest, DeviceWithNoSpaceFailsTheWrite) {
  SetPrinterTarget("/dev/full");
  OpenPrinter();
  EXPECT_EQ(PrinterError(), 0);
  PrinterWriteLn("line");
  EXPECT_NE(PrinterError(), 0);
  ClosePrinter();
  EXPECT_EQ(PrinterError(), 0);
}

TEST_F(PrinterTest, CloseOfAClosedDeviceLeavesNoError) {
  ClosePrinter();
  EXPECT_EQ(PrinterError(), 0);
}

// Neither a command that never ends nor one that stops reading keeps the program waiting:
// each is given up after a bounded wait, counted as failed, and stopped with what it started.
TEST_F(PrinterTest, HangingCommandsAreGivenUp) {
  const std::string pidFile = Path("pid");
  const std::string command = "sleep 100 & echo $! > " + pidFile + "; wait";
  for (const size_t bytes : {size_t{10}, size_t{4} << 20}) {
    SCOPED_TRACE(bytes);
    std::filesystem::remove(pidFile);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(PrintOut("|" + command, std::string(bytes, 'x')), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(60)) << "not waited out";
    const pid_t sleeper = static_cast<pid_t>(std::atol(Read(pidFile).c_str()));
    ASSERT_GT(sleeper, 0);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      const std::string stat = Read("/proc/" + std::to_string(sleeper) + "/stat");
      const size_t close = stat.rfind(')');
      gone = stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the command's own child is stopped too";
  }
}

}  // namespace
