// The character count against `cat FILE > /dev/null` on 1 GiB files in the page cache.
//
// Three files are made in a fresh folder under /tmp: text with bytes 128 to 255 mixed in,
// random bytes without 26, and random bytes with a 26 half-way. Each is read once to warm
// the page cache, then counted mapped and read in blocks, and copied by cat, best of five
// runs each. The count should be at least as fast as cat on the first two files and take
// about half the time on the third. The files are removed at the end.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "reports/count.h"

namespace {

constexpr size_t FileBytes = size_t{1} << 30;
constexpr size_t PieceBytes = size_t{16} << 20;
constexpr int Runs = 5;

// xorshift64*: fast and good enough for filler bytes.
struct Filler {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717u;
  }
};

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

void MakeFile(const std::string& path, const std::function<std::string()>& piece,
              bool byte26HalfWay) {
  std::ofstream out(path, std::ios::binary);
  for (size_t written = 0; written < FileBytes; written += PieceBytes) {
    std::string bytes = piece();
    if (byte26HalfWay && written == FileBytes / 2) bytes[0] = 26;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

int Cat(const std::string& path) {
  return std::system(("cat '" + path + "' > /dev/null").c_str());
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qm-count-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  std::string drive = "B=" + folder;
  std::string program = "count_bench";
  std::string headless = "--headless";
  std::string driveOption = "--drive";
  std::vector<char*> argv{program.data(), headless.data(), driveOption.data(), drive.data()};
  if (StartHost(static_cast<int>(argv.size()), argv.data()) != -1) return 1;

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
  std::printf("%-27s %11s %19s %19s %19s %7s\n", "file (1 GiB, page cache)", "count",
              "count, mapped", "count, 1 MiB reads", "cat > /dev/null", "vs cat");
  int failures = 0;
  double randomSeconds = 0;
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name;
    MakeFile(
        path, [&] { return c.random ? RandomPiece(filler) : TextPiece(filler); }, c.byte26HalfWay);
    if (Cat(path) != 0) ++failures;  // warms the page cache
    const std::string dosPath = std::string("B:\\") + c.name;
    int64_t count = 0;
    const double mapped = BestSeconds([&] { count = CountNonBlank(dosPath); });
    int64_t blockCount = 0;
    const double blocks =
        BestSeconds([&] { blockCount = CountNonBlank(dosPath, BlockMethod::ReadOnly); });
    const double cat = BestSeconds([&] { Cat(path); });
    const auto rate = [](double seconds) {
      return static_cast<double>(FileBytes) / static_cast<double>(1 << 30) / seconds;
    };
    std::printf(
        "%-27s %11lld %5.0f ms %5.2f GiB/s %5.0f ms %5.2f GiB/s %5.0f ms %5.2f GiB/s %6.2fx\n",
        c.label, static_cast<long long>(count), mapped * 1000, rate(mapped), blocks * 1000,
        rate(blocks), cat * 1000, rate(cat), cat / mapped);
    if (c.random && !c.byte26HalfWay) randomSeconds = mapped;
    if (c.byte26HalfWay) {
      std::printf("  stops at the 26: %.2f of the time of the whole random file\n",
                  mapped / randomSeconds);
    }
    if (blockCount != count) {
      std::printf("  the block count %lld differs from the mapped count\n",
                  static_cast<long long>(blockCount));
      ++failures;
    }
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(folder);
  return failures == 0 ? 0 : 1;
}
