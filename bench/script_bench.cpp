// The peak memory of the headless runner given a script of one 60 MiB type line, against the
// script's size: the line is one command whose bytes stay where the script's text has them.
// The program ends at Alt+Q before it reads the typed keys, so that the figure is what
// reading and parsing the script take. Printed as a "result" line for bench/run.
// usage: script_bench [path/to/quillmark]
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr size_t TypedBytes = size_t{60} << 20;

// The peak resident size in MiB of the runner on the script, or -1 when it did not end with 0.
double PeakMibOfRun(const std::string& program, const std::string& script,
                    const std::string& shots) {
  std::vector<std::string> args{program, "--headless", "--script", script, "--shots", shots};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : QUILLMARK_EXE;
  char pattern[] = "/tmp/qm-script-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  const std::string script = folder + "/SCRIPT.TXT";
  {
    std::ofstream out(script, std::ios::binary);
    out << "key esc\nwait 200\nkey alt+q\ntype ";
    const std::string block(1 << 20, 'x');
    for (size_t written = 0; written < TypedBytes; written += block.size()) out << block;
    out << "\n";
  }
  const double scriptMib = static_cast<double>(std::filesystem::file_size(script)) / (1 << 20);
  const double peakMib = PeakMibOfRun(program, script, folder);
  std::filesystem::remove_all(folder);
  const double ratio = peakMib / scriptMib;
  std::printf("a script of %.1f MiB, one type line: peak resident size %.1f MiB\n", scriptMib,
              peakMib);
  const bool met = peakMib > 0 && ratio <= 2.0;
  std::printf(
      "result\tscript: one 60 MiB type line, peak memory : script size\t<= 2.00\t%.2f\t%s\n", ratio,
      met ? "met" : "MISSED");
  return met ? 0 : 1;
}
