// The host runner's options and script lines: a bad one gets one line on standard error
// naming it, and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

struct BadInvocation {
  std::vector<std::string> args;
  std::string named;  // what the error line must name
};

TEST(HostRunner, BadOptionsEndWith2AndOneLineNamingThem) {
  const std::vector<BadInvocation> cases{
      {{"--frobnicate"}, "--frobnicate"},
      {{"--heap"}, "--heap"},
      {{"--heap", "lots"}, "lots"},
      {{"--scale", "0"}, "--scale"},
      {{"--clock", "1998-13-02T10:00"}, "1998-13-02T10:00"},
      {{"--clock", "yesterday"}, "yesterday"},
      {{"--drive", "Q"}, "Q"},
      {{"--drive", "Q=/no/such/folder"}, "/no/such/folder"},
      {{"--headless", "--script", "/no/such/script"}, "/no/such/script"},
      {{"--headless", "--shots", "/no/such/folder"}, "/no/such/folder"},
      {{"--script", "/dev/null"}, "--headless"},
      {{"stray"}, "stray"},
      {{"--head"}, "--head"},
      {{"--scr", "/dev/null"}, "--scr"},
      {{"--help=yes"}, "--help"},
      {{"-h"}, "-h"},
      {{"--headless", "--", "stray"}, "stray"},
  };
  Scenario scenario;
  for (const BadInvocation& c : cases) {
    const RunResult result = RunQuillmark(c.args, scenario.Dir());
    EXPECT_EQ(result.exitCode, 2) << c.args[0];
    EXPECT_NE(result.errorText.find(c.named), std::string::npos) << result.errorText;
    EXPECT_EQ(std::count(result.errorText.begin(), result.errorText.end(), '\n'), 1)
        << result.errorText;
  }
}

TEST(HostRunner, BadScriptLinesEndWith2NamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"key esc\nkey banana\n", "line 2"},
      {"key alt+1\n", "alt+1"},
      {"key f11\n", "f11"},
      {"char 256\n", "256"},
      {"scan -1\n", "-1"},
      {"mouse 10\n", "line 1"},
      {"wait soon\n", "soon"},
      {"shot ../escape\n", "../escape"},
      {"jump 3\n", "jump"},
      {"key a b\n", "b"},
  };
  for (const auto& [script, named] : cases) {
    Scenario scenario;
    const RunResult result = scenario.Run(script);
    EXPECT_EQ(result.exitCode, 2) << script;
    EXPECT_NE(result.errorText.find(named), std::string::npos) << script << result.errorText;
  }
}

TEST(HostRunner, WithoutADisplayTheGraphicsCannotStartAndTheProgramEndsWith1) {
  // The window backend refuses SDL's invisible drivers unless they are asked for.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  Scenario scenario;
  const RunResult result = RunQuillmark({}, scenario.Dir());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorText.find("quillmark: the graphics cannot start"), std::string::npos)
      << result.errorText;
}

TEST(HostRunner, HelpAndVersionEndWithZero) {
  Scenario scenario;
  EXPECT_EQ(RunQuillmark({"--help"}, scenario.Dir()).exitCode, 0);
  EXPECT_EQ(RunQuillmark({"--version"}, scenario.Dir()).exitCode, 0);
}

TEST(HostRunner, CommentsBlankLinesAndTrailingCommentsAreSkipped) {
  Scenario scenario;
  const RunResult result =
      scenario.Run("# start\n\nkey esc   # ends the splash\n  wait 100\nkey alt+q\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorText;
}

}  // namespace
