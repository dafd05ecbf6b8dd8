// Runs of the real program in which a file's reading fails part-way while the file keeps its
// size (see read_error_shim.cpp): while a FailingReads lives, the programs the test starts
// load the shim.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <string>

#include "sanitizer_preload.h"

// What a mapping of the failing file does: as usual, fail, or leave its pages from the
// failing byte on unreadable.
enum class FailingMaps { Pass, Refuse, Fault };

class FailingReads {
 public:
  // Reads of a descriptor whose path holds path fail with EIO from byte afterBytes on.
  FailingReads(const std::string& path, uint64_t afterBytes, FailingMaps maps) {
    setenv("LD_PRELOAD", PreloadAfterSanitizer(QUILLMARK_READ_ERROR_SHIM).c_str(), 1);
    setenv("QUILLMARK_FAIL_PATH", path.c_str(), 1);
    setenv("QUILLMARK_FAIL_AFTER", std::to_string(afterBytes).c_str(), 1);
    const char* const mapsDo = maps == FailingMaps::Refuse  ? "refuse"
                               : maps == FailingMaps::Fault ? "fault"
                                                            : "pass";
    setenv("QUILLMARK_FAIL_MAPS", mapsDo, 1);
  }
  ~FailingReads() {
    unsetenv("LD_PRELOAD");
    unsetenv("QUILLMARK_FAIL_PATH");
    unsetenv("QUILLMARK_FAIL_AFTER");
    unsetenv("QUILLMARK_FAIL_MAPS");
  }
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;
};
