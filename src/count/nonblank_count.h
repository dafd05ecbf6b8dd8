// The count of a file's characters: the bytes from 33 to 255 that come before the first
// byte 26, or before the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "count/char_scan.h"
#include "dos/pieces.h"

// The count of a file and how its reading ended. 0 for a file that cannot be opened or is
// no regular file; 0 and not whole for one that another program cuts short while it is
// counted, or whose reading fails after it was opened: what was counted of it tells nothing
// about what it holds. The file is read in large blocks, never a byte at a time; every method
// gives the same count.
struct FileCount {
  int64_t nonBlank = 0;
  ReadEnd end;
};
FileCount CountNonBlank(std::string_view dosPath,
                        BlockMethod method = BlockMethod::MapWhenPossible);

// Standard input counted to its end: bytes is all it held, nonBlank the count before its
// first 26, and characters, when an encoding is given, its characters as CountCharacters
// counts a file's; end is not whole when it could not be read to the end.
struct InputCount {
  uint64_t bytes = 0;
  int64_t nonBlank = 0;
  int64_t characters = 0;
  ReadEnd end;
};
InputCount CountNonBlankInput(std::optional<TextEncoding> characters = std::nullopt);
