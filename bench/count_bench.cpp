// The character count against `cat FILE > /dev/null` and against this machine's ceiling (see
// ceiling.h) on 1 GiB files, and its peak memory.
//
// Three files are made in a fresh folder under /tmp: text with bytes 128 to 255 mixed in,
// random bytes without 26, and random bytes with a 26 half-way. Each is read once to warm the
// page cache, then, run after run, each is counted (as the program counts, mapped with one
// thread, and read in blocks), counted at the ceiling and copied by cat; the medians are
// compared, and the count's rate as a fraction of the ceiling's is the median of the runs'. The
// random file is then counted and copied cold, its pages dropped from the page cache before each
// run. Last, a count of a 5 GiB file runs in a process of its own, whose peak resident size is
// taken. The files are removed at the end. Each target is printed as a "result" line for bench/run.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ceiling.h"
#include "count/nonblank_count.h"
#include "dos/dosfs.h"

extern char** environ;

namespace {

constexpr size_t FileBytes = size_t{1} << 30;
constexpr uint64_t LargeFileBytes = uint64_t{5} << 30;
constexpr size_t PieceBytes = size_t{16} << 20;
constexpr int Runs = 9;

// Words of letters and of bytes 128 to 255, blanks and line ends between them.
std::string TextPiece(Filler& filler) {
  std::string piece;
  piece.reserve(PieceBytes);
  while (piece.size() < PieceBytes) {
    const uint64_t r = filler.Next();
    const size_t length = 1 + r % 9;
    const bool high = (r >> 8) % 4 == 0;
    for (size_t i = 0; i < length; ++i) {
      const auto b = static_cast<uint8_t>(r >> (16 + 4 * i));
      piece += static_cast<char>(high ? 128 + b % 128 : 'a' + b % 26);
    }
    piece += (r >> 60) == 0 ? "\r\n" : " ";
  }
  piece.resize(PieceBytes);
  return piece;
}

std::string RandomPiece(Filler& filler) {
  std::string piece(PieceBytes, '\0');
  for (size_t i = 0; i < PieceBytes; i += 8) {
    uint64_t r = filler.Next();
    for (size_t k = 0; k < 8; ++k, r >>= 8) {
      const auto b = static_cast<uint8_t>(r);
      piece[i + k] = static_cast<char>(b == 26 ? 27 : b);
    }
  }
  return piece;
}

// Written through to the disk, so that its pages can be dropped from the page cache.
bool MakeFile(const std::string& path, const std::function<std::string()>& piece,
              bool byte26HalfWay) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool written = true;
  for (size_t at = 0; written && at < FileBytes; at += PieceBytes) {
    std::string bytes = piece();
    if (byte26HalfWay && at == FileBytes / 2) bytes[0] = 26;
    written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  written = written && fdatasync(fd) == 0;
  close(fd);
  return written;
}

void DropFromPageCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

int Cat(const std::string& path) {
  return std::system(("cat '" + path + "' > /dev/null").c_str());
}

int Failures = 0;

// One line for bench/run's table: what is measured, the target, the figure, and whether it
// was met.
void Result(const char* what, const char* target, double measured, bool met) {
  std::printf("result\tcount: %s\t%s\t%.2f\t%s\n", what, target, measured, met ? "met" : "MISSED");
  if (!met) ++Failures;
}

// Only the DOS file system is set up: the count needs nothing else of the machine.
bool StartOnDriveB(const std::string& folder) {
  ResetDosFs();
  return MapDrive('B', folder);
}

// The peak resident size of this process in MiB, from its own memory: ru_maxrss would also
// hold that of the process it was spawned from, taken over when it started.
double OwnPeakMib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  double kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024;
}

// Counts one file in a process of its own, which prints the peak memory's result line;
// false when it missed the target or did not run.
bool CountInOwnProcess(const std::string& folder, const std::string& name) {
  std::string self = "/proc/self/exe";
  std::string mode = "--count-alone";
  std::string folderArg = folder;
  std::string nameArg = name;
  std::vector<char*> argv{self.data(), mode.data(), folderArg.data(), nameArg.data(), nullptr};
  std::fflush(stdout);
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    Result("5 GiB file, peak resident MiB", "<= 256", -1, false);
    return false;
  }
  return WEXITSTATUS(status) == 0;
}

int CountAlone(const std::string& folder, const std::string& name) {
  if (!StartOnDriveB(folder)) return 2;
  const int64_t count = CountNonBlank("B:\\" + name).nonBlank;
  const double peakMib = OwnPeakMib();
  std::printf("5 GiB file: counted %lld, peak resident size of the count %.1f MiB\n",
              static_cast<long long>(count), peakMib);
  Result("5 GiB file, peak resident MiB", "<= 256", peakMib, peakMib > 0 && peakMib <= 256);
  return Failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--count-alone") return CountAlone(argv[2], argv[3]);
  char pattern[] = "/tmp/qm-count-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  if (!StartOnDriveB(folder)) return 1;

  struct Case {
    const char* label;
    const char* name;
    bool random;
    bool byte26HalfWay;
  };
  const Case cases[] = {
      {"text with bytes 128-255", "TEXT.DAT", false, false},
      {"random bytes without 26", "RANDOM.DAT", true, false},
      {"random bytes, 26 half-way", "HALF.DAT", true, true},
  };
  Filler filler;
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name;
    if (!MakeFile(
            path, [&] { return c.random ? RandomPiece(filler) : TextPiece(filler); },
            c.byte26HalfWay)) {
      std::printf("cannot write %s\n", path.c_str());
      std::filesystem::remove_all(folder);
      return 1;
    }
    if (Cat(path) != 0) ++Failures;  // warms the page cache
  }
  // Every run times each way on each file, so that a slow moment of the machine falls on all.
  struct Times {
    std::vector<double> counted, oneThread, reads, cats, ceilings, ofCeiling;
    int64_t count = 0, oneThreadCount = 0, readCount = 0, ceilingCount = 0;
  };
  Times times[std::size(cases)];
  for (int run = 0; run < Runs; ++run) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string dosPath = std::string("B:\\") + cases[i].name;
      Times& t = times[i];
      t.counted.push_back(SecondsOf([&] { t.count = CountNonBlank(dosPath).nonBlank; }));
      t.oneThread.push_back(SecondsOf(
          [&] { t.oneThreadCount = CountNonBlank(dosPath, BlockMethod::MapOneThread).nonBlank; }));
      t.reads.push_back(
          SecondsOf([&] { t.readCount = CountNonBlank(dosPath, BlockMethod::ReadOnly).nonBlank; }));
      t.cats.push_back(SecondsOf([&] { Cat(folder + "/" + cases[i].name); }));
      if (cases[i].byte26HalfWay) continue;  // the ceiling does not stop at a 26
      const CeilingRun ceiling = CountAtCeiling(folder + "/" + cases[i].name);
      t.ceilings.push_back(ceiling.seconds);
      t.ofCeiling.push_back(ceiling.seconds / t.counted.back());
      t.ceilingCount = ceiling.counted;
    }
  }
  std::printf("medians of %d runs, 1 GiB files from the page cache\n", Runs);
  std::printf("%-27s %11s %9s %9s %9s %9s %8s\n", "file", "count", "count ms", "1 thread", "reads",
              "cat ms", "vs cat");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Times& t = times[i];
    const double cat = Median(t.cats);
    std::printf("%-27s %11lld %9.1f %9.1f %9.1f %9.1f %7.2fx\n", cases[i].label,
                static_cast<long long>(t.count), Median(t.counted) * 1000,
                Median(t.oneThread) * 1000, Median(t.reads) * 1000, cat * 1000,
                cat / Median(t.counted));
    if (t.oneThreadCount != t.count || t.readCount != t.count) {
      std::printf("  the counts differ: one thread %lld, reads %lld\n",
                  static_cast<long long>(t.oneThreadCount), static_cast<long long>(t.readCount));
      ++Failures;
    }
  }
  for (size_t i = 0; i < 2; ++i) {
    const Times& t = times[i];
    const std::string kind = cases[i].random ? "random" : "text";
    if (t.ceilingCount < 0) {
      std::printf("result\tcount: %s, warm, rate : the ceiling's\t>= 0.80\tno ceiling\tMISSED\n",
                  kind.c_str());
      ++Failures;
    } else {
      if (t.ceilingCount != t.count) {
        std::printf("  the ceiling counts %lld\n", static_cast<long long>(t.ceilingCount));
        ++Failures;
      }
      const double gbPerS = static_cast<double>(FileBytes) / Median(t.ceilings) / 1e9;
      std::printf("result\tceiling: %s, warm, GB/s\t-\t%.1f\tinfo\n", kind.c_str(), gbPerS);
      const double share = Median(t.ofCeiling);
      Result((kind + ", warm, rate : the ceiling's").c_str(), ">= 0.80", share, share >= 0.8);
    }
    const double rate = Median(t.cats) / Median(t.counted);
    Result((kind + ", warm, times cat's rate").c_str(), ">= 1.50", rate, rate >= 1.5);
    const double fallback = Median(t.reads) / Median(t.oneThread);
    Result((kind + ", reads, time of one mapped thread's").c_str(), "<= 1.30", fallback,
           fallback <= 1.3);
  }
  const double half = Median(times[2].counted) / Median(times[1].counted);
  Result("26 half-way, time of the whole file's", "<= 0.55", half, half <= 0.55);
  std::filesystem::remove(folder + "/TEXT.DAT");
  std::filesystem::remove(folder + "/HALF.DAT");

  const std::string randomPath = folder + "/RANDOM.DAT";
  std::vector<double> coldCounts;
  std::vector<double> coldCats;
  for (int run = 0; run < Runs; ++run) {
    // Which goes first changes from run to run, so that neither always finds the disk rested.
    for (int turn = 0; turn < 2; ++turn) {
      DropFromPageCache(randomPath);
      if ((run + turn) % 2 == 0) {
        coldCounts.push_back(SecondsOf([&] { CountNonBlank("B:\\RANDOM.DAT"); }));
      } else {
        coldCats.push_back(SecondsOf([&] { Cat(randomPath); }));
      }
    }
  }
  DropFromPageCache(randomPath);
  // Each run's count against its own cat, which met the disk as it was then.
  std::vector<double> coldRatios;
  for (size_t run = 0; run < coldCounts.size(); ++run) {
    coldRatios.push_back(coldCounts[run] / coldCats[run]);
  }
  const double cold = Median(coldRatios);
  std::printf("random bytes, cold: count %.1f ms, cat %.1f ms\n", Median(coldCounts) * 1000,
              Median(coldCats) * 1000);
  Result("random, cold, time of cat's", "<= 1.00", cold, cold <= 1.0);
  std::filesystem::remove(randomPath);

  // Sparse: its pages are made in the page cache as they are read, and take no disk.
  const std::string largePath = folder + "/LARGE.DAT";
  const int large = open(largePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool made = large >= 0 && ftruncate(large, static_cast<off_t>(LargeFileBytes)) == 0;
  if (large >= 0) close(large);
  if (!made || !CountInOwnProcess(folder, "LARGE.DAT")) ++Failures;
  DropFromPageCache(largePath);
  std::filesystem::remove_all(folder);
  return Failures == 0 ? 0 : 1;
}
