// Runs of the real program in which a file is cut short while it is counted (see
// shrink_shim.cpp): while a CutWhileCounted lives, the programs the test starts load the shim.
#pragma once

#include <link.h>
#include <stdlib.h>

#include <cstddef>
#include <string>

class CutWhileCounted {
 public:
  // The first mapping of the file called name cuts it to bytes.
  CutWhileCounted(const std::string& name, size_t bytes) {
    // The sanitizer's runtime must come first among the libraries of a sanitized program.
    std::string preload = SanitizerRuntime();
    preload += (preload.empty() ? "" : " ") + std::string(QUILLMARK_SHRINK_SHIM);
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("QUILLMARK_SHRINK_NAME", name.c_str(), 1);
    setenv("QUILLMARK_SHRINK_BYTES", std::to_string(bytes).c_str(), 1);
  }
  ~CutWhileCounted() {
    unsetenv("LD_PRELOAD");
    unsetenv("QUILLMARK_SHRINK_NAME");
    unsetenv("QUILLMARK_SHRINK_BYTES");
  }
  CutWhileCounted(const CutWhileCounted&) = delete;
  CutWhileCounted& operator=(const CutWhileCounted&) = delete;

 private:
  // The AddressSanitizer runtime this test runs with, which the program was built with too;
  // empty in a build without it.
  static std::string SanitizerRuntime() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          const std::string name = info->dlpi_name;
          if (name.find("/libasan.so") == std::string::npos) return 0;
          *static_cast<std::string*>(data) = name;
          return 1;
        },
        &found);
    return found;
  }
};
