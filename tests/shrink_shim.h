// Runs of the real program in which a file is cut short while it is counted (see
// shrink_shim.cpp): while a CutWhileCounted lives, the programs the test starts load the shim.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <string>

#include "sanitizer_preload.h"

class CutWhileCounted {
 public:
  // The first mapping of the file called name cuts it to bytes.
  CutWhileCounted(const std::string& name, size_t bytes) {
    setenv("LD_PRELOAD", PreloadAfterSanitizer(QUILLMARK_SHRINK_SHIM).c_str(), 1);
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
};
