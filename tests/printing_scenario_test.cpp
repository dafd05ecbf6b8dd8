// Printing the report dialog's report, run headless through the real program: the printer
// panels' pixels, the bytes that reach the target, and what each kind of failure shows.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "golden_report.h"
#include "machine/graphics.h"
#include "scenario.h"
#include "screen_text.h"

namespace {

// 6 bytes, 3 of them above 32: the figure is 1.
constexpr const char* NoteText = "ab c\r\n";

constexpr int BrownPanel = 6;
constexpr int RedPanel = 4;
constexpr int DialogGrey = 7;

// Counts NOTE.TXT from the main screen and presses Alt+P in its report dialog the given
// number of times. Each printout leaves shots askN (the first panel), afterN (a key later)
// and, once, dialog (a key after that); keys the dialog has no use for do nothing there.
std::string PrintoutScript(int printouts) {
  std::string script =
      std::string(SkipSplash) + "key alt+f\nwait 500\ntype NOTE.TXT\nkey enter\nwait 500\n";
  for (int i = 1; i <= printouts; ++i) {
    const std::string n = std::to_string(i);
    script += "key alt+p\nwait 300\nshot ask" + n + "\nkey space\nwait 300\nshot after" + n +
              "\nkey space\nwait 300\n";
  }
  return script + "shot dialog\nkey esc\nwait 300\nkey alt+q\n";
}

const std::vector<std::string> ClockOption = {"--clock", "1998-12-12T09:05"};

std::vector<std::string> WithPrinter(const std::string& target) {
  std::vector<std::string> options = ClockOption;
  options.insert(options.end(), {"--printer", target});
  return options;
}

// The scenario's folder as the program names it: C: is the host root.
std::string DosDir(const Scenario& scenario) {
  std::string dir = "C:";
  for (const char c : scenario.Dir()) {
    dir += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return dir;
}

std::string ExpectedPrintout(const Scenario& scenario) {
  const std::string blanks(35, ' ');
  return "\r\n\r\n" + blanks + "qUiLLmArK\r\n" + blanks +
         "~~~~~~~~~\r\n"
         "Date : 12/12/1998\r\n"
         "Time : 0905\r\n"
         "File Name  : NOTE.TXT\r\n"
         "Location   : " +
         DosDir(scenario) +
         "\r\n"
         "File Size  : 6 bytes\r\n"
         "Characters : 1\r\n";
}

// What a shot shows at the printer panel's place.
enum class Seen { Online, NotReady, Dialog, Other };

const char* Name(Seen seen) {
  switch (seen) {
    case Seen::Online:
      return "the brown panel 'Is printer online ?'";
    case Seen::NotReady:
      return "the red panel 'Printer not ready !'";
    case Seen::Dialog:
      return "the report dialog";
    default:
      return "something else";
  }
}

// Whether a text in the colour, within x1..x2, shows a black copy offset pixels below and to
// the right of it.
bool Shadowed(const Shot& shot, int colour, int x1, int x2, int offset) {
  int shadowed = 0;
  for (int y = 185; y < 245; ++y) {
    for (int x = x1; x <= x2; ++x) {
      shadowed += shot.At(x, y) == colour && shot.At(x + offset, y + offset) == 0;
    }
  }
  return shadowed > 5;
}

// Two raised frames, one inside the other, and a sunken one two pixels further in: the six
// outer pixels at each edge, from outside in.
bool FramesDrawn(const Shot& shot, int colour) {
  const int c = colour;
  const int topLeft[] = {15, 15, c, c, 0, c};
  const int bottomRight[] = {0, 0, c, c, 15, c};
  for (int i = 0; i < 6; ++i) {
    if (shot.At(300, 180 + i) != topLeft[i] || shot.At(200 + i, 215) != topLeft[i] ||
        shot.At(300, 250 - i) != bottomRight[i] || shot.At(450 - i, 215) != bottomRight[i]) {
      return false;
    }
  }
  return true;
}

bool PanelDrawn(const Shot& shot, int colour, std::string_view icon, int iconX,
                std::string_view message) {
  return FramesDrawn(shot, colour) && shot.At(300, 240) == colour && shot.At(440, 190) == colour &&
         shot.At(224, 216) == 10 && shot.At(257, 217) == 0 && shot.At(239, 235) == 0 &&
         MissingTextPixels(shot, iconX, 194, icon, 12, GothicFont) == 0 &&
         Shadowed(shot, 12, 225, 260, 1) && MissingTextPixels(shot, 275, 210, message, 14) == 0 &&
         Shadowed(shot, 14, 270, 430, 2);
}

Seen WhatIsShown(const Shot& shot) {
  if (shot.Empty()) return Seen::Other;
  if (PanelDrawn(shot, BrownPanel, "?", 233, "Is printer online ?")) return Seen::Online;
  if (PanelDrawn(shot, RedPanel, "!", 235, "Printer not ready !")) return Seen::NotReady;
  if (shot.At(300, 240) == DialogGrey && shot.At(440, 190) == DialogGrey &&
      MissingTextPixels(shot, 296, 100, "Report", 0) == 0) {
    return Seen::Dialog;
  }
  return Seen::Other;
}

void ExpectShown(const Scenario& scenario, const std::string& shot, Seen expected) {
  EXPECT_EQ(Name(WhatIsShown(scenario.LoadShot(shot))), std::string(Name(expected)))
      << "in shot " << shot;
}

std::string Fill(std::string text, const Scenario& scenario) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, scenario.Dir());
  return text;
}

struct PrinterCase {
  std::string label;
  std::string target;  // '@' is the scenario's folder
};

void PrintTo(const PrinterCase& printerCase, std::ostream* out) {
  *out << "--printer '" << printerCase.target << "'";
}

std::string CaseName(const ::testing::TestParamInfo<PrinterCase>& param) {
  return param.param.label;
}

// Targets that take the printout: two printouts append to what the target held before.
class GoodTargets : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(GoodTargets, TwoPrintoutsAppendTheTenLinesByteForByte) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  scenario.WriteFile("out/lpt1.prn", "earlier\r\n");
  const RunResult result =
      scenario.Run(PrintoutScript(2), WithPrinter(Fill(GetParam().target, scenario)));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  for (const char* n : {"1", "2"}) {
    ExpectShown(scenario, std::string("ask") + n, Seen::Online);
    ExpectShown(scenario, std::string("after") + n, Seen::Dialog);
  }
  ExpectShown(scenario, "dialog", Seen::Dialog);
  const std::string report = ExpectedPrintout(scenario);
  EXPECT_EQ(scenario.ReadFile("out/lpt1.prn"), "earlier\r\n" + report + report);
}

INSTANTIATE_TEST_SUITE_P(Printing, GoodTargets,
                         ::testing::Values(PrinterCase{"File", "@/out/lpt1.prn"},
                                           PrinterCase{"Command", "|cat >> @/out/lpt1.prn"}),
                         CaseName);

// A target that cannot be opened: the red panel at once, nothing sent, the dialog stays.
class UnopenableTargets : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(UnopenableTargets, RedPanelAndNothingPrinted) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  std::filesystem::create_directory(scenario.Dir() + "/folder");
  const RunResult result =
      scenario.Run(PrintoutScript(1), WithPrinter(Fill(GetParam().target, scenario)));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  ExpectShown(scenario, "ask1", Seen::NotReady);
  ExpectShown(scenario, "after1", Seen::Dialog);
  ExpectShown(scenario, "dialog", Seen::Dialog);
  EXPECT_FALSE(scenario.Exists("missing"));
  EXPECT_TRUE(std::filesystem::is_empty(scenario.Dir() + "/folder"));
}

INSTANTIATE_TEST_SUITE_P(Printing, UnopenableTargets,
                         ::testing::Values(PrinterCase{"MissingFolder", "@/missing/lpt1.prn"},
                                           PrinterCase{"Folder", "@/folder"},
                                           PrinterCase{"Empty", ""},
                                           PrinterCase{"EmptyCommand", "|"}),
                         CaseName);

// A target that opens but fails the printout: the question first, the red panel after the
// printout, and the next printout asks again, with no error left over from the last.
class FailingPrintouts : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(FailingPrintouts, RedPanelAfterThePrintoutAndTheNextOneStartsClean) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  const RunResult result =
      scenario.Run(PrintoutScript(2), WithPrinter(Fill(GetParam().target, scenario)));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  for (const char* n : {"1", "2"}) {
    ExpectShown(scenario, std::string("ask") + n, Seen::Online);
    ExpectShown(scenario, std::string("after") + n, Seen::NotReady);
  }
  ExpectShown(scenario, "dialog", Seen::Dialog);
}

INSTANTIATE_TEST_SUITE_P(Printing, FailingPrintouts,
                         ::testing::Values(PrinterCase{"DeviceFull", "/dev/full"},
                                           PrinterCase{"CommandExits1", "|cat >/dev/null; exit 1"},
                                           PrinterCase{"CommandMissing", "|/no/such/spooler"},
                                           PrinterCase{"CommandHangs", "|sleep 100"}),
                         CaseName);

// The report and the printout of one count, against bytes written down by hand.
TEST(Printing, ACountInTheRootOfCWritesTheGoldenReportAndPrintsTheGoldenPrintout) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  std::vector<std::string> options = WithPrinter(scenario.Dir() + "/lpt1.prn");
  options.insert(options.end(), {"--drive", "C=" + scenario.Dir()});
  const RunResult result = scenario.Run(
      std::string(SkipSplash) +
          "key alt+f\nwait 500\ntype C:\\NOTE.TXT\nkey enter\nwait 500\nkey alt+p\nwait 300\n"
          "key space\nwait 300\nkey esc\nwait 300\nkey alt+q\n",
      options);
  ASSERT_EQ(result.exitCode, 0) << result.errorText;
  EXPECT_EQ(scenario.ReadFile("REPORT/NOTE.REP"), GoldenReport());
  EXPECT_EQ(scenario.ReadFile("lpt1.prn"), GoldenDialogPrintout);
}

TEST(Printing, CommandThatExits1StillReceivedTheWholePrintout) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  const RunResult result =
      scenario.Run(PrintoutScript(1), WithPrinter(Fill("|cat > @/piped.prn; exit 1", scenario)));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  ExpectShown(scenario, "after1", Seen::NotReady);
  EXPECT_EQ(scenario.ReadFile("piped.prn"), ExpectedPrintout(scenario));
}

// The report file cannot be written (a plain file named REPORT stands where its folder
// should be); that file's error is no printer error.
TEST(Printing, OtherFilesErrorsLeaveThePrinterReady) {
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  scenario.WriteFile("report", "not a folder\n");
  const RunResult result =
      scenario.Run(PrintoutScript(1), WithPrinter(scenario.Dir() + "/lpt1.prn"));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  ExpectShown(scenario, "ask1", Seen::Online);
  ExpectShown(scenario, "after1", Seen::Dialog);
  EXPECT_EQ(scenario.ReadFile("lpt1.prn"), ExpectedPrintout(scenario));
}

// A CUPS scheduler of the test's own on a private port, with a queue whose device is a file.
class PrivateCups {
 public:
  // The scheduler's filters run as its own user, so its folder is open to everyone.
  PrivateCups() {
    char name[] = "/tmp/qmcupsXXXXXX";
    if (mkdtemp(name) != nullptr) dir_ = name;
    chmod(dir_.c_str(), 0755);
  }
  ~PrivateCups() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  static std::string MissingReason() {
    const std::pair<const char*, const char*> tools[] = {
        {"/usr/sbin/cupsd", "cups-daemon"},
        {"/usr/sbin/lpadmin", "cups-client"},
        {"/usr/bin/lp", "cups-client"},
        {"/usr/lib/cups/filter/gziptoany", "cups-core-drivers"},
    };
    for (const auto& [tool, package] : tools) {
      if (access(tool, X_OK) != 0) return std::string(tool) + " is missing: install " + package;
    }
    if (geteuid() != 0)
      return "a private cupsd runs its queue's programs as its own user: needs root";
    return "";
  }

  // Empty on success, else what went wrong.
  std::string Start() {
    port_ = FreePort();
    if (dir_.empty() || port_ == 0) return "no folder or no free port";
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "ppd", "out"}) {
      std::filesystem::create_directories(dir_ + "/" + sub);
    }
    std::ofstream(dir_ + "/cupsd.conf") << "Listen 127.0.0.1:" << port_
                                        << "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n"
                                           "</Location>\n<Policy default>\n  <Limit All>\n"
                                           "    Order allow,deny\n    Allow all\n  </Limit>\n"
                                           "</Policy>\n";
    std::ofstream(dir_ + "/cups-files.conf")
        << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_
        << "/spool/tmp\nCacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\nAccessLog "
        << dir_ << "/log/access_log\nErrorLog " << dir_ << "/log/error_log\nPageLog " << dir_
        << "/log/page_log\nPrintcap " << dir_ << "/printcap\nFileDevice Yes\n";
    // A raw queue would run no program at all, and a file device only takes what the last
    // program writes: one filter that passes the text through unchanged.
    std::ofstream(dir_ + "/passthrough.ppd")
        << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"QMTEST.PPD\"\n"
           "*Manufacturer: \"Test\"\n*Product: \"(Text)\"\n*ModelName: \"Text Passthrough\"\n"
           "*ShortNickName: \"Text Passthrough\"\n*NickName: \"Text Passthrough\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*cupsFilter: \"text/plain 0 gziptoany\"\n"
           "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n"
           "*CloseUI: *PageSize\n*DefaultImageableArea: Letter\n"
           "*ImageableArea Letter: \"0 0 612 792\"\n*DefaultPaperDimension: Letter\n"
           "*PaperDimension Letter: \"612 792\"\n";
    pid_ = fork();
    if (pid_ == 0) {
      const std::string conf = dir_ + "/cupsd.conf";
      const std::string files = dir_ + "/cups-files.conf";
      const std::string log = dir_ + "/log/cupsd.out";
      if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
      dup2(STDOUT_FILENO, STDERR_FILENO);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return "fork failed";
    std::string lastOutput;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string command = "lpadmin -h " + Host() + " -p QMTEST -E -v file://" + OutPath() +
                                  " -P " + dir_ + "/passthrough.ppd >" + dir_ +
                                  "/log/lpadmin.out 2>&1";
      if (std::system(command.c_str()) == 0) return "";
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd ended: " + Read(dir_ + "/log/cupsd.out") + Read(dir_ + "/log/error_log");
      }
      lastOutput = Read(dir_ + "/log/lpadmin.out");
    }
    return "lpadmin kept failing: " + lastOutput;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string OutPath() const { return dir_ + "/out/queue.prn"; }
  std::string ErrorLog() const { return Read(dir_ + "/log/error_log"); }

  // What the queue's device received, once it holds at least the bytes wanted.
  std::string WaitForOutput(size_t bytes) const {
    std::string out;
    for (int attempt = 0; attempt < 300 && out.size() < bytes; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      out = Read(OutPath());
    }
    return out;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
  }

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST(Printing, ThroughARealPrintQueue) {
  const std::string missing = PrivateCups::MissingReason();
  if (!missing.empty()) GTEST_SKIP() << missing;
  Scenario scenario;
  scenario.WriteFile("note.txt", NoteText);
  PrivateCups cups;
  const std::string failure = cups.Start();
  ASSERT_EQ(failure, "");
  const RunResult result = scenario.Run(
      PrintoutScript(1), WithPrinter("|lp -h " + cups.Host() + " -d QMTEST >/dev/null"));
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
  ExpectShown(scenario, "ask1", Seen::Online);
  ExpectShown(scenario, "after1", Seen::Dialog);
  const std::string expected = ExpectedPrintout(scenario);
  const std::string printed = cups.WaitForOutput(expected.size());
  EXPECT_NE(printed.find(expected), std::string::npos) << "the queue wrote:\n"
                                                       << printed << "\nits log:\n"
                                                       << cups.ErrorLog();
  cups.Stop();
}

}  // namespace
