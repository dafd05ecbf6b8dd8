// The DOS layer's work where folders are large, each as a ratio against its anchor measured
// in the same run (medians of several rounds; the machine is shared and noisy):
// - a listing of a folder of 20,000 long names, as the program lists (FindFirst, then
//   FindNext for the 1,000 names the listing keeps), the first time (names made) and later,
//   against `ls -f` of the same folder; a walk through all 20,000 is shown too;
// - start-up of the program (headless, ended at once) in that folder against an empty one,
//   and the DOS layer's own part of it;
// - the path work of a count (the file checked and resolved, its report written) with
//   1,200 reports in REPORT against a folder with 3, and the viewer's steps from report to
//   report there.
// Each target is printed as a "result" line for bench/run too.
// usage: bench_dir_listing [path/to/quillmark]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dos/dosfs.h"
#include "dos/textfile.h"

namespace {

constexpr int LongNames = 20000;
constexpr int ListingKeeps = 1000;
constexpr int Reports = 1200;
constexpr int Rounds = 7;
constexpr int CountsPerRound = 50;
constexpr const char* StartUpWhat = "start-up, 20,000 long names : empty folder";
constexpr double StartUpTarget = 1.5;

double MsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Median times of two kinds of work, measured in turns so that both meet the same noise;
// each is readied, untimed, before its turn.
std::pair<double, double> PairedMedians(
    const std::function<void()>& first, const std::function<void()>& second,
    const std::function<void()>& readyFirst = [] {},
    const std::function<void()>& readySecond = [] {}) {
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < Rounds; ++i) {
    readyFirst();
    a.push_back(MsOf(first));
    readySecond();
    b.push_back(MsOf(second));
  }
  return {Median(a), Median(b)};
}

int List(int most) {
  int found = 0;
  SearchRec search;
  for (DosError status = FindFirst("B:\\*.*", ArchiveAttr, search);
       status == DosError::Ok && found < most; status = FindNext(search)) {
    ++found;
  }
  return found;
}

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Row {
  const char* what;
  double ms;
  double anchorMs;
  double target;  // 0: shown, no target
};

// The DOS calls a count makes for its path: the file checked, resolved for counting, its
// directory taken, its report written.
void CountPathWork(const std::string& home) {
  SearchRec search;
  FindFirst("ESSAY.TXT", DirectoryAttr | ArchiveAttr, search);
  (void)ResolveDosPath("ESSAY.TXT");
  const std::string dir = GetCurrentDir();
  TextFile report;
  Assign(report, home + "\\REPORT\\ESSAY.REP");
  Rewrite(report);
  for (int line = 0; line < 10; ++line) {
    Write(report, dir);
    WriteLn(report);
  }
  Close(report);
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = ProgramToMeasure(argc, argv);
  const std::string work = NewWorkFolder("quillmark-bench");
  if (work.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string big = NewFolder(work, "big");
  const std::string empty = NewFolder(work, "empty");
  for (int i = 0; i < LongNames; ++i) {
    if (!MakeFile(big + "/a long file name number " + std::to_string(i) + ".text", "x")) {
      std::perror("a long name");
      return 1;
    }
  }
  const std::string many = NewFolder(work, "many");
  const std::string few = NewFolder(work, "few");
  NewFolder(many, "REPORT");
  NewFolder(few, "REPORT");
  for (int i = 0; i < Reports; ++i) {
    if (!MakeFile(many + "/REPORT/R" + std::to_string(10000 + i) + ".REP", "report") ||
        (i < 3 && !MakeFile(few + "/REPORT/R" + std::to_string(10000 + i) + ".REP", "report"))) {
      std::perror("a report");
      return 1;
    }
  }
  MakeFile(many + "/ESSAY.TXT", "an essay");
  MakeFile(few + "/ESSAY.TXT", "an essay");
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), std::free);
  std::vector<Row> rows;
  bool right = true;

  // Listings: each first one in a fresh DOS layer, so that every name is made again.
  ResetDosFs();
  MapDrive('B', big);
  right = List(LongNames) == LongNames;
  const auto fresh = [&big](int most) {
    ResetDosFs();
    MapDrive('B', big);
    List(most);
  };
  const std::string ls = "ls -f '" + big + "' > /dev/null";
  const auto [firstMs, lsMs] = PairedMedians([&] { fresh(ListingKeeps); }, [&] { Run(ls); });
  ResetDosFs();
  MapDrive('B', big);
  List(ListingKeeps);
  const auto [laterMs, lsAgainMs] = PairedMedians([] { List(ListingKeeps); }, [&] { Run(ls); });
  const auto [walkFirstMs, walkLaterMs] =
      PairedMedians([&] { fresh(LongNames); }, [] { List(LongNames); });
  rows.push_back({"first listing, 20,000 long names : ls -f", firstMs, lsMs, 3.0});
  rows.push_back({"later listing : ls -f", laterMs, lsAgainMs, 2.0});
  rows.push_back({"walk of all 20,000, first : ls -f", walkFirstMs, lsMs, 0});
  rows.push_back({"walk of all 20,000, later : ls -f", walkLaterMs, lsAgainMs, 0});

  // Start-up: the DOS layer's part (C: the host root, as the program has it), then the
  // program itself when it is at hand.
  const auto startUp = [](const std::string& folder) {
    return [folder] {
      if (chdir(folder.c_str()) != 0) return;
      ResetDosFs();
      StartDosFs();
      const std::string home = GetCurrentDir();
      SearchRec search;
      if (FindFirst("REPORT", DirectoryAttr, search) != DosError::Ok) MakeDir("REPORT");
    };
  };
  startUp(big)();
  startUp(empty)();
  const auto [dosBigMs, dosEmptyMs] = PairedMedians(startUp(big), startUp(empty));
  rows.push_back({"start-up's DOS work, 20,000 names : empty", dosBigMs, dosEmptyMs, 0});
  bool startUpMeasured = false;
  if (!program.empty() && access(program.c_str(), X_OK) == 0) {
    const std::string script = work + "/quit.txt";
    MakeFile(script, "key esc\nwait 200\nkey alt+q\n");
    const auto runIn = [&](const std::string& folder) {
      return [&, folder] {
        right = right && Run("cd '" + folder + "' && '" + program + "' --headless --script '" +
                             script + "' > /dev/null") == 0;
      };
    };
    const auto [bigMs, emptyMs] = PairedMedians(runIn(big), runIn(empty));
    rows.push_back({StartUpWhat, bigMs, emptyMs, StartUpTarget});
    startUpMeasured = true;
  } else {
    std::printf("(the program's start-up is not measured: name the quillmark executable)\n");
  }

  // A count's path work, in a DOS layer started afresh in each folder.
  std::string home;
  const auto startIn = [&home](const std::string& folder) {
    return [&home, folder] {
      if (chdir(folder.c_str()) != 0) return;
      ResetDosFs();
      StartDosFs();
      home = GetCurrentDir();
    };
  };
  const auto counts = [&home] {
    for (int i = 0; i < CountsPerRound; ++i) CountPathWork(home);
  };
  for (const std::string& folder : {many, few}) {
    startIn(folder)();
    counts();
  }
  const auto [manyMs, fewMs] = PairedMedians(counts, counts, startIn(many), startIn(few));
  rows.push_back({"count's path work, 1,200 reports : 3", manyMs, fewMs, 1.2});

  // The viewer's step to the next report: the report opened by its 8.3 name and read.
  std::vector<std::string> listed;
  const auto listReports = [&](const std::string& folder) {
    return [&, folder] {
      startIn(folder)();
      listed.clear();
      SearchRec search;
      for (DosError status = FindFirst(home + "\\REPORT\\*.REP", ArchiveAttr, search);
           status == DosError::Ok && listed.size() < 100; status = FindNext(search)) {
        listed.push_back(home + "\\REPORT\\" + search.found.name);
      }
    };
  };
  const auto steps = [&listed] {
    for (int i = 0; i < 100; ++i) {
      TextFile report;
      Assign(report, listed[static_cast<size_t>(i) % listed.size()]);
      Reset(report);
      ReadLine(report);
      Close(report);
    }
  };
  const auto [stepsManyMs, stepsFewMs] =
      PairedMedians(steps, steps, listReports(many), listReports(few));
  rows.push_back({"100 viewer steps, 1,200 reports : 3", stepsManyMs, stepsFewMs, 0});
  right = right && std::filesystem::file_size(many + "/REPORT/ESSAY.REP") > 0 &&
          std::filesystem::exists(big + "/REPORT");

  if (chdir(cwd.get()) != 0) std::perror("chdir");
  std::filesystem::remove_all(work);

  std::printf("%-46s %10s %10s %7s %7s\n", "measure (median of 7)", "ms", "anchor ms", "ratio",
              "target");
  for (const Row& row : rows) {
    const double ratio = row.ms / row.anchorMs;
    char target[16] = "";
    if (row.target > 0) {
      std::snprintf(target, sizeof target, "%s%.1f", ratio <= row.target ? "<=" : "> ", row.target);
    }
    std::printf("%-46s %10.3f %10.3f %7.2f %7s\n", row.what, row.ms, row.anchorMs, ratio, target);
  }
  // One line a target for bench/run's table; a target left unmeasured counts as missed.
  bool met = true;
  for (const Row& row : rows) {
    if (row.target <= 0) continue;
    const double ratio = row.ms / row.anchorMs;
    std::printf("result\tdir listing: %s\t<= %.2f\t%.2f\t%s\n", row.what, row.target, ratio,
                ratio <= row.target ? "met" : "MISSED");
    met = met && ratio <= row.target;
  }
  if (!startUpMeasured) {
    std::printf("result\tdir listing: %s\t<= %.2f\tnot measured\tMISSED\n", StartUpWhat,
                StartUpTarget);
    met = false;
  }
  if (!right) {
    std::printf("a listing, a start-up or a count went wrong\n");
    return 1;
  }
  return met ? 0 : 1;
}
