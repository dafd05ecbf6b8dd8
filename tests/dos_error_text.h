// DOS errors in tests: as their numbers, in DOS's numbering, in messages and comparisons.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "dos/dos_error.h"

inline uint16_t DosCode(DosError error) {
  return static_cast<uint16_t>(error);
}

inline std::string DosCodeText(DosError error) {
  return std::to_string(DosCode(error));
}

// How GoogleTest shows a DosError that a check found wrong.
inline void PrintTo(DosError error, std::ostream* out) {
  *out << DosCode(error);
}
