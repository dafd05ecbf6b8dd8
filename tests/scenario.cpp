/*
 * Gives each scenario its own folder under /tmp, runs the program there and reads back what it
 * left. Run puts the script into the folder, passes it to the program through RunQuillmark and
 * removes it. Files and shots stay until the destructor, so a later run sees what an earlier one
 * made, and LoadShot has to follow the run that took the shot.
 */
#include "scenario.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "command_run.h"

Scenario::Scenario() {
  // A name of lower-case letters and digits that DOS can hold as it is, made with mkdir so
  // that two scenarios never share a folder.
  std::random_device random;
  constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // mkdir fails on a name that exists, so dir_ is set only for a folder made here. After 100
  // failed tries the constructor throws.
  for (int attempt = 0; dir_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("cannot make a scenario folder in /tmp");
    std::string name = "/tmp/qm";
    for (int i = 0; i < 6; ++i) name += Letters[random() % Letters.size()];
    if (mkdir(name.c_str(), 0755) == 0) dir_ = name;
  }
  std::filesystem::create_directory(ShotsDir());
}

Scenario::~Scenario() {
  // With an error code, remove_all reports a failure instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

RunResult RunQuillmark(const std::vector<std::string>& args, const std::string& workDir) {
  const CommandResult result = RunCommand(args, workDir);
  return RunResult{result.exitCode, result.errorText};
}

RunResult Scenario::Run(const std::string& script, const std::vector<std::string>& options) const {
  const std::string scriptPath = dir_ + "/.script";
  // The temporary stream closes at the end of this statement, so the script is complete before the
  // program starts.
  std::ofstream(scriptPath) << script;
  std::vector<std::string> args{"--headless", "--script", scriptPath, "--shots", ShotsDir()};
  args.insert(args.end(), options.begin(), options.end());
  RunResult result = RunQuillmark(args, dir_);
  // A script left behind would show up as a changed file when a test compares the folder before
  // and after.
  std::remove(scriptPath.c_str());
  return result;
}

Shot Scenario::LoadShot(const std::string& name) const {
  Shot shot;
  const std::string path = ShotsDir() + "/" + name + ".png";
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return shot;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here with a nonzero value, which skips the reading and goes on to
  // the cleanup.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
      std::vector<uint8_t> pixels(640 * 480);
      for (int y = 0; y < 480; ++y) png_read_row(png, pixels.data() + y * 640, nullptr);
      // Set only after the last row, so a missing, damaged or differently shaped shot comes back
      // Empty().
      shot.pixels = std::move(pixels);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return shot;
}

void Scenario::WriteFile(const std::string& relativePath, const std::string& bytes) const {
  const std::filesystem::path path = dir_ + "/" + relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty text; Exists tells the two apart.
std::string Scenario::ReadFile(const std::string& relativePath) const {
  std::ifstream in(dir_ + "/" + relativePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Scenario::Exists(const std::string& relativePath) const {
  return std::filesystem::exists(dir_ + "/" + relativePath);
}
