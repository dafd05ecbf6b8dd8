// `quillmark count --chars` against `cat FILE > /dev/null` on warm 1 GiB texts.
//
// Three files are made in a fresh folder under /tmp: a Japanese UTF-8 text (kanji, kana,
// Latin words, blanks, ideographic spaces and line ends), a mostly Latin UTF-8 text with an
// accented letter now and then, and the Japanese text in Shift-JIS. Each is read once to warm
// the page cache; then, run after run, the program counts each (the figure and the
// characters, as the command does) and cat copies it, both started through the shell; the
// medians are compared. Shift-JIS, read in order by one thread, is shown without a target.
// The files are removed at the end. Each figure is printed as a "result" line for bench/run.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr size_t FileBytes = size_t{1} << 30;
constexpr size_t PieceBytes = size_t{16} << 20;
constexpr int Runs = 9;

// Words picked at random, a blank of some kind after each.
std::string TextPiece(Filler& filler, const std::vector<std::string>& words,
                      const std::vector<std::string>& blanks) {
  std::string piece;
  piece.reserve(PieceBytes + 64);
  while (piece.size() < PieceBytes) {
    const uint64_t r = filler.Next();
    piece += words[r % words.size()];
    piece += blanks[(r >> 32) % blanks.size()];
  }
  // Cut after a whole word and its blank, so that no character is cut in two.
  piece.resize(piece.rfind(blanks[0][0]) + 1);
  return piece;
}

const std::vector<std::string> JapaneseWords = {
    "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF",              // 吾輩は
    "\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B",  // 猫である
    "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF",              // 名前は
    "\xE3\x81\xBE\xE3\x81\xA0\xE7\x84\xA1\xE3\x81\x84",  // まだ無い
    "\xE3\x80\x82",                                      // 。
    "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",  // カタカナ
    "\xE6\x9D\xB1\xE4\xBA\xAC",                          // 東京
    "qUiLLmArK",
    "2026",
};
const std::vector<std::string> JapaneseBlanks = {" ", "\xE3\x80\x80", "\r\n", ""};
const std::vector<std::string> ShiftJisWords = {"\x8C\xE1\x94\x79\x82\xCD",
                                                "\x94\x4C\x82\xC5\x82\xA0\x82\xE9",
                                                "\x96\xBC\x91\x4F\x82\xCD",
                                                "\x82\xDC\x82\xBE\x96\xB3\x82\xA2",
                                                "\x81\x42",
                                                "\x83\x4A\x83\x5E\x83\x4A\x83\x69",
                                                "\x93\x8C\x8B\x9E",
                                                "qUiLLmArK",
                                                "2026"};
const std::vector<std::string> ShiftJisBlanks = {" ", "\x81\x40", "\r\n", ""};
const std::vector<std::string> LatinWords = {"the",         "count", "of",     "characters",
                                             "caf\xC3\xA9", "text",  "writer", "na\xC3\xAFve",
                                             "and",         "file"};
const std::vector<std::string> LatinBlanks = {" ", " ", "\r\n", ", "};

bool MakeFile(const std::string& path, const std::function<std::string()>& piece) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool written = true;
  for (size_t at = 0; written && at < FileBytes;) {
    std::string bytes = piece();
    bytes.resize(std::min(bytes.size(), FileBytes - at));
    written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    at += bytes.size();
  }
  close(fd);
  return written;
}

int Failures = 0;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status != 0) ++Failures;
  return status;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qm-chars-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  struct Case {
    const char* label;
    const char* name;
    const char* encoding;
    const std::vector<std::string>* words;
    const std::vector<std::string>* blanks;
    bool target;
  };
  const Case cases[] = {
      {"Japanese UTF-8", "JA-UTF8.TXT", "utf-8", &JapaneseWords, &JapaneseBlanks, true},
      {"Latin UTF-8", "LATIN.TXT", "utf-8", &LatinWords, &LatinBlanks, true},
      {"Japanese Shift-JIS", "JA-SJIS.TXT", "shift-jis", &ShiftJisWords, &ShiftJisBlanks, false},
  };
  Filler filler;
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name;
    if (!MakeFile(path, [&] { return TextPiece(filler, *c.words, *c.blanks); })) {
      std::printf("cannot write %s\n", path.c_str());
      std::filesystem::remove_all(folder);
      return 1;
    }
    Shell("cat '" + path + "' > /dev/null");  // warms the page cache
  }
  struct Times {
    std::vector<double> counts, cats;
  };
  Times times[std::size(cases)];
  // Every run times both on each file, so that a slow moment of the machine falls on all.
  for (int run = 0; run < Runs; ++run) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string path = folder + "/" + cases[i].name;
      times[i].counts.push_back(SecondsOf([&] {
        Shell(std::string(QUILLMARK_EXE) + " count --chars --encoding " + cases[i].encoding + " '" +
              path + "' > /dev/null");
      }));
      times[i].cats.push_back(SecondsOf([&] { Shell("cat '" + path + "' > /dev/null"); }));
    }
  }
  std::printf("medians of %d runs, 1 GiB files from the page cache\n", Runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = folder + "/" + cases[i].name;
    std::fflush(stdout);
    Shell(std::string(QUILLMARK_EXE) + " count --chars --encoding " + cases[i].encoding + " '" +
          path + "'");
    const double count = Median(times[i].counts);
    const double cat = Median(times[i].cats);
    std::printf("%-20s count --chars %8.1f ms, cat %8.1f ms\n", cases[i].label, count * 1000,
                cat * 1000);
    const double rate = cat / count;
    const bool met = !cases[i].target || rate >= 1.0;
    if (!met) ++Failures;
    std::printf("result\tcount --chars: %s, warm, times cat's rate\t%s\t%.2f\t%s\n", cases[i].label,
                cases[i].target ? ">= 1.00" : "-", rate,
                cases[i].target ? (met ? "met" : "MISSED") : "info");
  }
  std::filesystem::remove_all(folder);
  return Failures == 0 ? 0 : 1;
}
