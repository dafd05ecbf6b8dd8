/*
 * Counts characters and non-blank bytes together, in one pass. UTF-8 files are counted in separate
 * pieces whose seams JoinUtf8 corrects; Shift-JIS files go in order through a CharReading, which
 * carries a split character from span to span.
 */
#include "reports/char_count.h"

namespace {

PieceTally CountUtf8Piece(std::span<const uint8_t> piece) {
  const CharTally tally = ScanUtf8(piece);
  return {tally.count, tally.ended, tally.nonBlank};
}

}  // namespace

void TakeCharacters(CharReading& reading, std::span<const uint8_t> bytes) {
  if (reading.ended) return;
  CharTally tally;
  if (reading.encoding == TextEncoding::ShiftJis) {
    tally = ScanShiftJis(bytes, reading.lead);
  } else {
    tally = ScanUtf8(bytes);
    // A three-byte character split 1 and 2 was counted as three stray bytes; the join adds 1 - 3 =
    // -2. It must run before Append, while before still holds the earlier bytes.
    tally.count +=
        JoinUtf8(reading.before.Bytes(), bytes.first(std::min(bytes.size(), Utf8EdgeBytes)));
    reading.before.Append(bytes);
  }
  reading.count += tally.count;
  reading.nonBlank += tally.nonBlank;
  reading.ended = tally.ended;
}

// A lead byte still waiting at the end counts as one character; UTF-8 leaves lead at 0.
int64_t CharactersRead(const CharReading& reading) {
  return reading.count + (reading.ended ? 0 : ShiftJisEnd(reading.lead));
}

std::optional<TextCount> CountCharacters(std::string_view dosPath, TextEncoding encoding,
                                         BlockMethod method) {
  // What was counted of a file that went short tells nothing about what it holds now.
  if (encoding == TextEncoding::Utf8) {
    const ScanTotal counted = ScanFilePieces(dosPath, CountUtf8Piece, method, JoinUtf8);
    if (!counted.whole) return std::nullopt;
    return TextCount{counted.secondTotal, counted.total};
  }
  CharReading reading;
  reading.encoding = encoding;
  const bool whole = ReadFileBlocks(
      dosPath,
      [&](std::span<const uint8_t> bytes) {
        TakeCharacters(reading, bytes);
        return !reading.ended;
      },
      method);
  if (!whole) return std::nullopt;
  return TextCount{reading.nonBlank, CharactersRead(reading)};
}
