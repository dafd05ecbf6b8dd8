// Runs the real program headless from a temporary start-up folder and reads back what it
// leaves: the exit code, standard error, shots and files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;
  std::string errorText;
};

// A 640x480 shot as palette indices.
struct Shot {
  std::vector<uint8_t> pixels;
  int At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * 640 + x); }
  bool Empty() const { return pixels.empty(); }
  // The pixels of the colour in the box (x1, y1)-(x2, y2), both corners included.
  int Count(int x1, int y1, int x2, int y2, int colour) const {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) count += At(x, y) == colour ? 1 : 0;
    }
    return count;
  }
};

// A key that ends the start-up splash at its first step, so that the script goes on with the
// command loop polling the main screen, 200 ms after the start.
inline constexpr const char* SkipSplash = "key esc\nwait 200\n";

class Scenario {
 public:
  Scenario();
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // The start-up folder (the host path) and the folder of the shots.
  const std::string& Dir() const { return dir_; }
  std::string ShotsDir() const { return dir_ + "/.shots"; }

  // Runs quillmark --headless --script with the script text, from Dir().
  RunResult Run(const std::string& script, const std::vector<std::string>& options = {}) const;
  Shot LoadShot(const std::string& name) const;

  void WriteFile(const std::string& relativePath, const std::string& bytes) const;
  std::string ReadFile(const std::string& relativePath) const;
  bool Exists(const std::string& relativePath) const;

 private:
  std::string dir_;
};

// Runs quillmark with the arguments from the folder, without a script of the harness.
RunResult RunQuillmark(const std::vector<std::string>& args, const std::string& workDir);
