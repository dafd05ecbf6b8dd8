// The program as a whole process, each against an anchor run beside it, pair by pair (the
// machine is shared and noisy: the ratio of each pair, then the median of the ratios):
// - `quillmark count` of 10,000 files with 8-letter lower-case names against the same bytes
//   under f##### names, whose 8.3 names are their own spelt with one letter;
// - `quillmark count` of 10,000 small files (1 to 20 KiB) against `wc -l` of the same files;
// - `quillmark count small.txt` and `quillmark --version` against `wc -c small.txt`;
// - a headless session that presses F3 (the listing of all files) and then Esc in folders
//   of 20,000 and of 100,000 long names, against `ls -f` of the folder.
// The folders are made under /tmp and removed at the end. Each target is printed as a
// "result" line for bench/run.
// usage: bench_shell_times [path/to/quillmark]   (RUNS=N pairs, default 7)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

constexpr int Files = 10000;

struct Command {
  std::string folder;  // where it runs
  std::vector<std::string> argv;
};

// The whole process, its output thrown away; a negative time when it did not end well.
double MsOf(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : command.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct Row {
  std::string what;
  double ms = 0;
  double anchorMs = 0;
  double ratio = 0;  // the median of the pairs' ratios; negative: a run failed
  double target = 0;
};

// Both once to warm the caches, then in turns, which of the two goes first changing from pair
// to pair.
Row Paired(const std::string& what, const Command& measured, const Command& anchor, double target,
           int runs) {
  Row row{what, 0, 0, 0, target};
  bool failed = MsOf(measured) < 0 || MsOf(anchor) < 0;
  std::vector<double> ms;
  std::vector<double> anchorMs;
  std::vector<double> ratios;
  for (int run = 0; run < runs && !failed; ++run) {
    double a = 0;
    double b = 0;
    if (run % 2 == 0) {
      a = MsOf(measured);
      b = MsOf(anchor);
    } else {
      b = MsOf(anchor);
      a = MsOf(measured);
    }
    failed = a < 0 || b < 0;
    ms.push_back(a);
    anchorMs.push_back(b);
    ratios.push_back(a / b);
  }
  if (failed) {
    std::printf("%s: a run failed: %s\n", what.c_str(), measured.argv[0].c_str());
    row.ratio = -1;
    return row;
  }
  row.ms = Median(ms);
  row.anchorMs = Median(anchorMs);
  row.ratio = Median(ratios);
  std::printf("%-44s %9.1f ms %9.1f ms %6.2f\n", what.c_str(), row.ms, row.anchorMs, row.ratio);
  std::fflush(stdout);
  return row;
}

std::string Text(size_t bytes) {
  static const std::string Line = "The quick brown fox jumps over the lazy dog.\r\n";
  std::string text;
  while (text.size() < bytes) text += Line;
  text.resize(bytes);
  return text;
}

// Files of the same bytes under 8-letter lower-case names and under f##### names; their
// names in the order made.
bool MakeNamedFiles(const std::string& letters, const std::string& numbers,
                    std::vector<std::string>& letterNames, std::vector<std::string>& numberNames) {
  Filler filler;
  const std::string bytes = Text(600);
  while (letterNames.size() < Files) {
    std::string name;
    for (uint64_t r = filler.Next(); name.size() < 8; r /= 26)
      name += static_cast<char>('a' + r % 26);
    letterNames.push_back(name);
  }
  std::sort(letterNames.begin(), letterNames.end());
  letterNames.erase(std::unique(letterNames.begin(), letterNames.end()), letterNames.end());
  for (size_t i = 0; i < letterNames.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "f%05zu", i);
    numberNames.emplace_back(number);
    if (!MakeFile(letters + "/" + letterNames[i], bytes) ||
        !MakeFile(numbers + "/" + numberNames[i], bytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = ProgramToMeasure(argc, argv);
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    std::printf("name the quillmark executable\n");
    return 1;
  }
  program = std::filesystem::absolute(program).string();
  const char* runsText = std::getenv("RUNS");
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : 7;
  const std::string work = NewWorkFolder("quillmark-shell");
  if (work.empty()) {
    std::perror("mkdtemp");
    return 1;
  }

  const std::string letters = NewFolder(work, "letters");
  const std::string numbers = NewFolder(work, "numbers");
  const std::string small = NewFolder(work, "small");
  const std::string long20 = NewFolder(work, "long20000");
  const std::string long100 = NewFolder(work, "long100000");
  std::vector<std::string> letterNames;
  std::vector<std::string> numberNames;
  std::vector<std::string> smallNames;
  bool made = MakeNamedFiles(letters, numbers, letterNames, numberNames);
  Filler filler;
  for (int i = 0; made && i < Files; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "t%05d.txt", i);
    smallNames.emplace_back(name);
    made = MakeFile(small + "/" + smallNames.back(), Text(1024 + filler.Next() % (19 * 1024)));
  }
  made = made && MakeFile(work + "/small.txt", Text(2000));
  for (int i = 0; made && i < 100000; ++i) {
    const std::string name = "/a long file name number " + std::to_string(i) + ".text";
    made = (i >= 20000 || MakeFile(long20 + name, "x")) && MakeFile(long100 + name, "x");
  }
  made = made && MakeFile(work + "/f3.txt",
                          "key esc\nwait 200\nkey f3\nwait 200\nkey esc\n"
                          "wait 200\nkey alt+q\n");
  if (!made) {
    std::perror("making the files");
    std::filesystem::remove_all(work);
    return 1;
  }
  const auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };

  std::printf("%-44s %12s %12s %6s   (medians of %d pairs)\n", "measure", "measured", "anchor",
              "ratio", runs);
  std::vector<Row> rows;
  rows.push_back(Paired("count, 10,000 8-letter names : f##### names",
                        {letters, with({program, "count"}, letterNames)},
                        {numbers, with({program, "count"}, numberNames)}, 1.2, runs));
  rows.push_back(Paired("count, 10,000 files of 1-20 KiB : wc -l",
                        {small, with({program, "count"}, smallNames)},
                        {small, with({"wc", "-l"}, smallNames)}, 1.5, runs));
  const Command wcSmall{work, {"wc", "-c", "small.txt"}};
  rows.push_back(Paired("count small.txt : wc -c", {work, {program, "count", "small.txt"}}, wcSmall,
                        2.0, runs));
  rows.push_back(
      Paired("--version : wc -c small.txt", {work, {program, "--version"}}, wcSmall, 2.0, runs));
  const std::string script = work + "/f3.txt";
  for (const std::string& folder : {long20, long100}) {
    const std::string names = folder == long20 ? "20,000" : "100,000";
    rows.push_back(Paired("F3, Esc headless, " + names + " long names : ls -f",
                          {folder, {program, "--headless", "--script", script}},
                          {folder, {"ls", "-f", folder}}, 2.5, runs));
  }
  std::filesystem::remove_all(work);

  bool met = true;
  for (const Row& row : rows) {
    const bool ok = row.ratio > 0 && row.ratio <= row.target;
    if (row.ratio > 0) {
      std::printf("result\tshell: %s\t<= %.2f\t%.2f\t%s\n", row.what.c_str(), row.target, row.ratio,
                  ok ? "met" : "MISSED");
    } else {
      std::printf("result\tshell: %s\t<= %.2f\tfailed\tMISSED\n", row.what.c_str(), row.target);
    }
    met = met && ok;
  }
  return met ? 0 : 1;
}
