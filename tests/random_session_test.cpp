// Random sessions: seeded random keys, clicks, drags and typed texts drive the real program
// headless over a start-up folder with files to list and count, reports to view and a printer
// that writes to a file. However the session went, a row of Escapes brings back the main
// screen, its pixels and its words, Alt+Q then ends the program with 0 (124 would be a hang),
// the sanitizers have nothing to say, and nothing outside REPORT and the listing file has
// changed.
//
// A fixed set of seeds runs with the tests, some with a small saved-region arena, where 203
// is a fair end too; QUILLMARK_SESSIONS=N runs N more seeds (from QUILLMARK_FIRST_SESSION,
// 1000 unless given), each with the default arena and with 32 KB, in the MoreSeeds test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace {

// The main screen's path field shows the current directory, which F2 may have changed.
constexpr int PathFieldTop = 38;
constexpr int PathFieldBottom = 54;

constexpr int QuitButtonLeft = 244;
constexpr int QuitButtonRight = 304;
constexpr int QuitButtonTop = 10;
constexpr int QuitButtonBottom = 38;

// Enough to close the deepest nesting of dialogs the keys can open.
constexpr int ClosingEscapes = 12;
constexpr int Steps = 60;

const std::vector<std::string> Keys{
    "esc",   "enter", "tab",   "backspace", "space", "up",    "down",  "left",  "right",
    "f1",    "f2",    "f3",    "f10",       "alt+f", "alt+l", "alt+r", "alt+a", "alt+e",
    "alt+p", "alt+d", "alt+x", "ctrl+z",    "a",     "Z",     "*",     ".",     "\\"};
const std::vector<std::string> Texts{"A.TXT",         "B.TXT", "*.TXT", "*.*",       "DOCS",
                                     "DOCS\\D.TXT",   "..",    "C:\\",  "notes.txt", "NOSUCH.TXT",
                                     "Long Name.txt", "?"};
// Key sequences that reach the deeper screens far more often than random keys would: the
// report dialog's and the viewer's printouts, and the listing of a mask.
const std::vector<std::string> Errands{
    "key alt+f\nwait 400\ntype A.TXT\nkey enter\nwait 400\nkey alt+p\nwait 300\n",
    "key alt+r\nwait 400\nkey down\nwait 100\nkey alt+p\nwait 400\n",
    "key alt+l\nwait 400\ntype *.TXT\nkey enter\nwait 400\n",
    "key f3\nwait 400\nkey down\nwait 100\nkey space\nwait 400\n"};
// Where the menu buttons and the dialogs' buttons and lists lie, besides anywhere at all.
const std::vector<std::pair<int, int>> Targets{{30, 25},   {88, 25},   {150, 25},  {216, 25},
                                               {220, 307}, {310, 307}, {410, 307}, {200, 200},
                                               {330, 250}, {500, 420}};

class Session {
 public:
  explicit Session(uint32_t seed) : random_(seed) {}

  std::string Script() {
    std::string script = SkipSplash;
    for (int step = 0; step < Steps; ++step) script += Step();
    for (int i = 0; i < ClosingEscapes; ++i) script += "key esc\nwait 400\n";
    return script + "shot end\ntext end\nkey alt+q\n";
  }

 private:
  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
  template <typename T>
  const T& Any(const std::vector<T>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
  }
  std::string Wait() { return "wait " + std::to_string(Below(600)) + "\n"; }
  // Anywhere but over the menu's Quit button, where a release would end the session early.
  std::string Place() {
    for (;;) {
      int x = Below(680) - 20;
      int y = Below(520) - 20;
      if (Below(2) == 0) {
        const auto [targetX, targetY] = Any(Targets);
        x = targetX + Below(21) - 10;
        y = targetY + Below(9) - 4;
      }
      if (x < QuitButtonLeft || x > QuitButtonRight || y < QuitButtonTop || y > QuitButtonBottom) {
        return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
      }
    }
  }
  std::string RandomText() {
    std::string text;
    for (int i = Below(12) + 1; i > 0; --i) text += static_cast<char>(33 + Below(94));
    return text;
  }

  // Every press ends with its release, so that no key waits behind a held button.
  std::string Step() {
    switch (Below(9)) {
      case 0:
      case 1:
      case 2:
        return "key " + Any(Keys) + "\n" + Wait();
      case 3:
        return "type " + (Below(3) == 0 ? RandomText() : Any(Texts)) + "\n" + Wait();
      case 4:
        return Place() + "buttons 1\nwait " + std::to_string(Below(400)) + "\nbuttons 0\n" + Wait();
      case 5:
        return Place() + "buttons 2\nwait " + std::to_string(Below(300)) + "\n" + Place() +
               "buttons 0\n" + Wait();
      case 6: {
        std::string drag = Place() + "buttons 1\n";
        for (int i = Below(4) + 1; i > 0; --i)
          drag += "wait " + std::to_string(Below(200)) + "\n" + Place();
        return drag + "buttons 0\n" + Wait();
      }
      case 7:
        return Any(Errands);
      default:
        return Place() + Wait();
    }
  }

  std::mt19937 random_;
};

// What the start-up folder holds, by relative path, except the harness's own .shots folder
// and what the program may change: REPORT and the listing file.
std::map<std::string, std::string> Contents(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), dir).string();
    if (relative == ".shots" || relative == "REPORT" || relative == "SCREEN.SWP") {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = it->symlink_status();
    std::string& described = contents[relative];
    described = std::to_string(static_cast<int>(status.type())) + " " +
                std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_symlink(status)) {
      described += fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      described += bytes.str();
    }
  }
  return contents;
}

std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [path, described] : before) {
    const auto now = after.find(path);
    if (now == after.end()) {
      changes += " removed " + path + ";";
    } else if (now->second != described) {
      changes += " changed " + path + ";";
    }
  }
  for (const auto& [path, described] : after) {
    if (!before.contains(path)) changes += " added " + path + ";";
  }
  return changes;
}

// The screen's words but the path field's, which F2 may have changed.
std::string WordsBesidePath(const std::string& words) {
  std::istringstream rows(words);
  std::string kept;
  for (std::string row; std::getline(rows, row);) {
    if (!row.starts_with("Path ")) kept += row + '\n';
  }
  return kept;
}

// The pixels of two shots that differ, outside the path field.
int DifferentPixels(const Shot& a, const Shot& b) {
  int different = 0;
  for (int y = 0; y < 480; ++y) {
    if (y >= PathFieldTop && y <= PathFieldBottom) continue;
    for (int x = 0; x < 640; ++x) different += a.At(x, y) != b.At(x, y) ? 1 : 0;
  }
  return different;
}

// A start-up folder on its own drive C:, with files, a folder, a read-only file, a link, two
// reports that the program's own counts made, and the main screen as it shows over them.
class SessionFolder {
 public:
  SessionFolder() {
    scenario_.WriteFile("A.TXT", "one two three\r\n");
    scenario_.WriteFile("B.TXT", std::string(3000, 'b') + "\r\n\x1a tail");
    scenario_.WriteFile("notes.txt", "lower-case name\n");
    scenario_.WriteFile("Long Name.txt", "a long host name\n");
    scenario_.WriteFile("DOCS/D.TXT", "in a folder\n");
    scenario_.WriteFile("DOCS/DEEP/E.TXT", "deeper\n");
    scenario_.WriteFile("READONLY.TXT", "kept\n");
    chmod((scenario_.Dir() + "/READONLY.TXT").c_str(), 0444);
    std::filesystem::create_symlink("A.TXT", scenario_.Dir() + "/LINK.TXT");
    std::string counts = SkipSplash;
    for (const char* name : {"A.TXT", "B.TXT"}) {
      counts += "key alt+f\nwait 400\ntype " + std::string(name) +
                "\nkey enter\nwait 400\nkey esc\nwait 300\n";
    }
    made_ = scenario_.Run(counts + "shot main\ntext main\nkey alt+q\n", Options());
    main_ = scenario_.LoadShot("main");
    mainWords_ = scenario_.ReadFile(".shots/main.txt");
  }

  std::vector<std::string> Options() const {
    return {"--drive",   "C=" + scenario_.Dir(),
            "--clock",   "2026-12-24T09:30",
            "--printer", scenario_.ShotsDir() + "/printer.prn"};
  }

  Scenario scenario_;
  RunResult made_;
  Shot main_;
  std::string mainWords_;
};

// A seed, and the saved-region arena's size when a session runs with a small one.
struct SessionCase {
  uint32_t seed = 0;
  int heapKb = 0;  // 0: the default arena
};

void RunSession(const SessionCase& session) {
  SCOPED_TRACE("seed " + std::to_string(session.seed) + ", heap " + std::to_string(session.heapKb) +
               " KB");
  SessionFolder folder;
  const Scenario& scenario = folder.scenario_;
  ASSERT_EQ(folder.made_.exitCode, 0) << folder.made_.errorText;
  ASSERT_TRUE(scenario.Exists("REPORT/A.REP") && scenario.Exists("REPORT/B.REP"));
  ASSERT_FALSE(folder.main_.Empty());
  const auto before = Contents(scenario.Dir());

  const std::string script = Session(session.seed).Script();
  std::vector<std::string> options = folder.Options();
  if (session.heapKb > 0) options.insert(options.end(), {"--heap", std::to_string(session.heapKb)});
  const RunResult result = scenario.Run(script, options);

  EXPECT_EQ(Changes(before, Contents(scenario.Dir())), "") << script;
  // A small arena may run out, which ends the program with 203 and its one line.
  if (session.heapKb > 0 && result.exitCode == 203) {
    EXPECT_EQ(result.errorText, "quillmark: heap overflow: the saved-region arena of " +
                                    std::to_string(session.heapKb) + " KB is full\n")
        << script;
    return;
  }
  EXPECT_EQ(result.exitCode, 0) << "124 is a hang\n" << result.errorText << "\n" << script;
  EXPECT_EQ(result.errorText, "") << script;
  const Shot end = scenario.LoadShot("end");
  ASSERT_FALSE(end.Empty()) << script;
  EXPECT_EQ(DifferentPixels(end, folder.main_), 0) << "the main screen is back\n" << script;
  ASSERT_NE(WordsBesidePath(folder.mainWords_), "");
  EXPECT_EQ(WordsBesidePath(scenario.ReadFile(".shots/end.txt")),
            WordsBesidePath(folder.mainWords_))
      << "the main screen's words are back\n"
      << script;
}

class RandomSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(RandomSession, LeavesTheMainScreenAndTheFilesAsTheyWere) {
  RunSession(GetParam());
}

std::string SessionText(const SessionCase& session) {
  return "Seed" + std::to_string(session.seed) +
         (session.heapKb > 0 ? "Heap" + std::to_string(session.heapKb) + "KB" : "");
}

std::string SessionName(const ::testing::TestParamInfo<SessionCase>& param) {
  return SessionText(param.param);
}

void PrintTo(const SessionCase& session, std::ostream* out) {
  *out << SessionText(session);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomSession,
                         ::testing::Values(SessionCase{1}, SessionCase{2}, SessionCase{3},
                                           SessionCase{4}, SessionCase{5}, SessionCase{6},
                                           SessionCase{7}, SessionCase{8}, SessionCase{9},
                                           SessionCase{10}, SessionCase{11}, SessionCase{12}),
                         SessionName);

// Small arenas, from 32 KB up, which a deep nesting of dialogs may run out.
INSTANTIATE_TEST_SUITE_P(SmallHeaps, RandomSession,
                         ::testing::Values(SessionCase{21, 32}, SessionCase{22, 32},
                                           SessionCase{23, 64}, SessionCase{24, 64},
                                           SessionCase{25, 128}, SessionCase{26, 256}),
                         SessionName);

TEST(RandomSessions, MoreSeeds) {
  const char* count = std::getenv("QUILLMARK_SESSIONS");
  if (count == nullptr) GTEST_SKIP() << "set QUILLMARK_SESSIONS=N to run N more seeds";
  const char* first = std::getenv("QUILLMARK_FIRST_SESSION");
  const uint32_t from = first ? static_cast<uint32_t>(std::strtoul(first, nullptr, 10)) : 1000;
  const auto sessions = static_cast<uint32_t>(std::strtoul(count, nullptr, 10));
  for (uint32_t seed = from; seed < from + sessions; ++seed) {
    for (const int heapKb : {0, 32}) {
      RunSession({seed, heapKb});
      if (HasFailure()) return;
    }
  }
}

}  // namespace
