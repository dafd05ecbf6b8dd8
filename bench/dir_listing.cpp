// Lists a folder of 20,000 files with "*.*" through FindFirst and FindNext and compares the
// time with `ls -f` of the same folder. Half the names are long, so the first listing also
// generates their 8.3 names; later listings find them remembered. Fails over one second.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dosfs.h"

namespace {

constexpr int FileCount = 20000;
constexpr int Rounds = 5;

double MsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double BestMsOf(const std::function<void()>& work) {
  double best = MsOf(work);
  for (int i = 1; i < Rounds; ++i) best = std::min(best, MsOf(work));
  return best;
}

int ListAll() {
  int found = 0;
  SearchRec search;
  for (uint16_t status = FindFirst("B:\\*.*", ArchiveAttr, search); status == DosOk;
       status = FindNext(search)) {
    ++found;
  }
  return found;
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "quillmark-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  for (int i = 0; i < FileCount; ++i) {
    char name[40];
    if (i % 2 == 0) {
      std::snprintf(name, sizeof name, "/F%07d.TXT", i);
    } else {
      std::snprintf(name, sizeof name, "/file number %05d.text", i);
    }
    const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || write(fd, "x", 1) != 1 || close(fd) != 0) {
      std::perror(name);
      return 1;
    }
  }

  ResetDosFs();
  if (!MapDrive('B', folder)) return 1;
  int found = 0;
  const double firstMs = MsOf([&] { found = ListAll(); });
  const double againMs = BestMsOf([&] { found = ListAll(); });
  const std::string ls = "ls -f '" + folder + "' > /dev/null";
  int lsStatus = 0;
  const double lsMs = BestMsOf([&] { lsStatus = std::system(ls.c_str()); });
  std::filesystem::remove_all(folder);

  std::printf("files listed:              %d of %d\n", found, FileCount);
  std::printf("first listing (names made): %8.2f ms\n", firstMs);
  std::printf("later listing (best of %d): %8.2f ms\n", Rounds, againMs);
  std::printf("ls -f (best of %d):         %8.2f ms\n", Rounds, lsMs);
  std::printf("ratio to ls -f:             %8.2f first, %.2f later\n", firstMs / lsMs,
              againMs / lsMs);
  if (found != FileCount || lsStatus != 0) return 1;
  if (firstMs >= 1000.0) {
    std::printf("too slow: a listing must take well under a second\n");
    return 1;
  }
  return 0;
}
