// The count of a text's characters as a writer counts them, in the encoding it is written in:
// the characters of count/char_scan.h before the first byte 26.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "count/char_scan.h"
#include "dos/pieces.h"

// Both figures of a file, from one reading of it: its bytes above 32, as CountNonBlank counts
// them, and its characters; and how the reading ended.
struct TextCount {
  int64_t nonBlank = 0;
  int64_t characters = 0;
  ReadEnd end;
};

// Zeros for a file that cannot be opened or is no regular file, and for one whose reading is
// not whole, as CountNonBlank gives. A UTF-8 file is shared out among threads as the count of
// its bytes is; a Shift-JIS file is read in order. Every method gives the same count.
TextCount CountCharacters(std::string_view dosPath, TextEncoding encoding,
                          BlockMethod method = BlockMethod::MapWhenPossible);

// A text counted in the order it is read, span by span (standard input): TakeCharacters
// each span, until ended; CharactersRead once the text is over.
struct CharReading {
  TextEncoding encoding = TextEncoding::Utf8;
  int64_t count = 0;
  bool ended = false;
  PieceEdge before;  // UTF-8: the last bytes taken
  uint8_t lead = 0;  // Shift-JIS: a lead byte carried to the next span
  int64_t nonBlank = 0;
};
void TakeCharacters(CharReading& reading, std::span<const uint8_t> bytes);
int64_t CharactersRead(const CharReading& reading);
