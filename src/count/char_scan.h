// The inner loops of the count of a text's characters as a writer counts them, for the texts
// of today: UTF-8 and Shift-JIS. The text ends at its first byte 26. Control characters,
// white space and the byte-order mark are not counted (count/uncounted.h). A byte that is
// no part of a well-formed character counts as one character, and so does each byte of a
// character that the end of the text or a 26 cuts short.
//
// A UTF-8 text can be counted in pieces, in any order and on several threads: ScanUtf8 counts
// a piece as if it were the whole text, and JoinUtf8 mends the sum where a character lies
// across the join of two pieces. Its vector loops, the widest chosen once at run time, give
// the count of the byte loop. A Shift-JIS text, whose bytes cannot be told apart without every byte
// before them, is counted in order. Both only compute, so any number of threads may call them.
//
// Each scan counts in the same pass the bytes above 32 before the 26, as ScanNonBlank does,
// so that a count of both figures reads the text once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "count/vector_support.h"

enum class TextEncoding { Utf8, ShiftJis };

struct CharTally {
  int64_t count = 0;     // the characters
  int64_t nonBlank = 0;  // the bytes above 32
  bool ended = false;    // a 26 was found
};

CharTally ScanUtf8(std::span<const uint8_t> bytes);

// For comparing the widths the scans choose from (written at Bytes, Avx2 and Avx512; the widest
// they run at is theirs): whether they run at one here, and the scans with it (with the byte
// loop where they do not).
bool CharScansRun(VectorWidth width);
CharTally ScanUtf8With(VectorWidth width, std::span<const uint8_t> bytes);

// A character is at most 4 bytes, so at most 3 of them lie on either side of a join.
constexpr size_t Utf8EdgeBytes = 3;
// What to add to the character counts that ScanUtf8 gives the text before a join and the
// text after it for the count of the two as one text (their bytes above 32 simply add up). before
// holds the last Utf8EdgeBytes bytes (or fewer) of all the text before the join, after the first
// bytes after it, which may be fewer than the character needs: the join of the next part then mends
// it.
int64_t JoinUtf8(std::span<const uint8_t> before, std::span<const uint8_t> after);

// Shift-JIS in order. lead carries from one span to the next the lead byte of a double-byte
// character that a span ends on (0: none). At the end of the text, ShiftJisEnd counts a
// carried lead, which the end cut short.
CharTally ScanShiftJis(std::span<const uint8_t> bytes, uint8_t& lead);
CharTally ScanShiftJisWith(VectorWidth width, std::span<const uint8_t> bytes, uint8_t& lead);
int64_t ShiftJisEnd(uint8_t lead);
