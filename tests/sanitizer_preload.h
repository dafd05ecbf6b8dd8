// The LD_PRELOAD that loads a test's shim into the programs the test starts: after the
// sanitizer's runtime, which must come first among the libraries of a sanitized program.
#pragma once

#include <link.h>

#include <string>

// The AddressSanitizer runtime this test runs with, which the program was built with too,
// followed by the shim; the shim alone in a build without it.
inline std::string PreloadAfterSanitizer(const std::string& shim) {
  std::string found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string name = info->dlpi_name;
        if (name.find("/libasan.so") == std::string::npos) return 0;
        *static_cast<std::string*>(data) = name;
        return 1;
      },
      &found);
  return found.empty() ? shim : found + " " + shim;
}
