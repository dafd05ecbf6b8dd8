/*
 * Runs ScanNonBlank over the pieces of a file, which ScanFilePieces hands to CountPiece, or over
 * the blocks of standard input, whose tallies are added up here.
 */
#include "count/nonblank_count.h"

#include <span>

#include "count/char_count.h"
#include "count/nonblank_scan.h"

namespace {

PieceTally CountPiece(std::span<const uint8_t> piece) {
  const NonBlankTally tally = ScanNonBlank(piece);
  return {0, tally.count, tally.ended};
}

}  // namespace

FileCount CountNonBlank(std::string_view dosPath, BlockMethod method) {
  const ScanTotal counted = ScanFilePieces(dosPath, CountPiece, method);
  return {counted.countedBytes, counted.end};
}

InputCount CountNonBlankInput(std::optional<TextEncoding> characters) {
  InputCount input;
  bool ended = false;
  CharReading reading;
  // The fallback only fills the field: without an encoding, reading is not used again.
  reading.encoding = characters.value_or(TextEncoding::Utf8);
  // Read to the end even past the 26, so that bytes is the whole input.
  input.end = ReadStandardInput([&](std::span<const uint8_t> bytes) {
    input.bytes += bytes.size();
    // Once a block has held the 26, later blocks add nothing to nonBlank.
    if (!ended) {
      const NonBlankTally tally = ScanNonBlank(bytes);
      input.nonBlank += tally.count;
      ended = tally.ended;
    }
    if (characters) TakeCharacters(reading, bytes);
    return true;
  });
  if (characters) input.characters = CharactersRead(reading);
  return input;
}
