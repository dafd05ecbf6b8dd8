// A stop signal ends the headless program as it ends the window: with exit code 0 at its
// next check, not killed by the signal. The program is held up in real time by a print
// command that never ends, whose start tells the test when to send the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario.h"

namespace {

using namespace std::chrono_literals;

// One signal stands for the three, which share their handler (the window tests send each).
TEST(StopSignals, SigtermEndsTheHeadlessProgramWith0) {
  Scenario scenario;
  scenario.WriteFile("note.txt", "a few words\r\n");
  // No Alt+Q: left to itself the program would end with 124 once the script is used up.
  const std::string script = std::string(SkipSplash) +
                             "key alt+f\nwait 500\ntype NOTE.TXT\nkey enter\nwait 500\n"
                             "key alt+p\nwait 300\nkey space\nwait 300\n";
  std::ofstream(scenario.Dir() + "/.script") << script;
  const std::string started = scenario.Dir() + "/.started";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(scenario.Dir().c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(QUILLMARK_EXE, QUILLMARK_EXE, "--headless", "--script", ".script", "--shots", ".shots",
          "--printer", ("|touch " + started + "; sleep 100").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!scenario.Exists(".started") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  const bool began = scenario.Exists(".started");
  kill(child, began ? SIGTERM : SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(began) << "the printout never began";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
