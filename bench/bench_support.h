// What the benchmarks share: the files and folders they make, filler for them, a stopwatch and
// the median they quote.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The program a benchmark measures: the one named on its command line, else the one built
// beside it (QUILLMARK_EXE), else none.
inline std::string ProgramToMeasure(int argc, char** argv) {
  if (argc > 1) return argv[1];
#ifdef QUILLMARK_EXE
  return QUILLMARK_EXE;
#else
  return "";
#endif
}

// A fresh folder under the temporary folder, named from stem; empty when none can be made.
inline std::string NewWorkFolder(const std::string& stem) {
  std::string work = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(work.data()) == nullptr) return "";
  return work;
}

inline bool MakeFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool written =
      fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return fd >= 0 && close(fd) == 0 && written;
}

inline std::string NewFolder(const std::string& under, const char* name) {
  const std::string path = under + "/" + name;
  std::filesystem::create_directories(path);
  return path;
}

// xorshift64*: fast and good enough for filler bytes, names and sizes.
struct Filler {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717u;
  }
};

inline double SecondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
