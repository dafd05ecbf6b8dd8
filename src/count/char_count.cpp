/*
 * Counts characters and bytes above 32 by two routes. A UTF-8 file is scanned in separate pieces
 * whose borders JoinUtf8 corrects, while other readings pass span by span through a CharReading
 * that carries what a border cuts.
 */
#include "count/char_count.h"

namespace {

PieceTally CountUtf8Piece(std::span<const uint8_t> piece) {
  const CharTally tally = ScanUtf8(piece);
  return {tally.count, tally.nonBlank, tally.ended};
}

}  // namespace

void TakeCharacters(CharReading& reading, std::span<const uint8_t> bytes) {
  if (reading.ended) return;
  CharTally tally;
  if (reading.encoding == TextEncoding::ShiftJis) {
    tally = ScanShiftJis(bytes, reading.lead);
  } else {
    tally = ScanUtf8(bytes);
    // With E3 81 before the border and 82 after it, the scans count 2 + 1 and the join adds 1 - 3
    // = -2, leaving one character.
    tally.count +=
        JoinUtf8(reading.before.Bytes(), bytes.first(std::min(bytes.size(), Utf8EdgeBytes)));
    reading.before.Append(bytes);
  }
  reading.count += tally.count;
  reading.nonBlank += tally.nonBlank;
  reading.ended = tally.ended;
}

int64_t CharactersRead(const CharReading& reading) {
  // A lead still waiting at the end counts as one character; at a byte 26 the scan has already
  // counted it.
  return reading.count + (reading.ended ? 0 : ShiftJisEnd(reading.lead));
}

TextCount CountCharacters(std::string_view dosPath, TextEncoding encoding, BlockMethod method) {
  if (encoding == TextEncoding::Utf8) {
    const ScanTotal counted = ScanFilePieces(dosPath, CountUtf8Piece, method, JoinUtf8);
    return {counted.countedBytes, counted.countedUnits, counted.end};
  }
  CharReading reading;
  reading.encoding = encoding;
  const ReadEnd end = ReadFileBlocks(
      dosPath,
      [&](std::span<const uint8_t> bytes) {
        TakeCharacters(reading, bytes);
        return !reading.ended;
      },
      method);
  // What was counted of a file whose reading failed tells nothing about what it holds.
  if (!end.whole) return {0, 0, end};
  return {reading.nonBlank, CharactersRead(reading), end};
}
