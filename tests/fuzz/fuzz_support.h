// What the fuzz targets share: a failed check that libFuzzer records as a crash with its
// input, and a scratch folder that lives as long as the fuzzing process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

inline void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "Check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Bytes shown with C escapes, for the message of a failed check.
inline std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      shown += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
    }
  }
  return shown;
}

// A fresh folder in the temporary directory, removed when the process ends normally (a
// crash leaves it for a look).
inline const std::string& ScratchFolder() {
  // Never destroyed, so that the removal at exit still has the name.
  static const std::string* const folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qmfuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}
