// Fast whole-file reading for the count: the bytes of the file a DOS path names are handed
// to the caller in order, in large spans, until the file ends or the caller stops, and the
// bytes of standard input to its end.
//
// One reader maps a regular file a window at a time and reads it ahead sequentially; each
// window is unmapped when it is done, so the memory a reading needs does not grow with the
// file. One that cannot be mapped (a /proc file, a file system without mapping) is read in
// blocks, with the same bytes. Opening never blocks, and anything but a regular file (a
// folder, a FIFO, a device) gives no bytes, so a name that is swapped for a FIFO after it was
// checked cannot hang the program. A file that is missing or cannot be opened gives no
// bytes. The file's size when it is opened is what is read: bytes appended later are not.
// A reading that comes short of what it needs after the file was opened is not whole, mapped
// or read in blocks, on one thread or many: the file was cut short under it when it is now
// shorter than it was, else a read failed (a mapped page that cannot be read fails as
// EIO). A mapped reading that meets its bytes gone ends in the middle of a span: the
// caller's code is then left without returning, so it must hold nothing that needs
// destroying while it reads the bytes, and what it gathered from that span is incomplete.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// MapOneThread (one reader, mapping) and ReadOnly (never mapping) are the slower ways, so
// that they can be compared.
enum class BlockMethod { MapWhenPossible, MapOneThread, ReadOnly };

// The stretch of a file that is mapped at once, and the piece a thread takes at a time.
constexpr size_t FileWindowBytes = size_t{64} << 20;
constexpr size_t FilePieceBytes = size_t{1} << 20;

// take returns false to stop before the end of the file.
using BlockSink = std::function<bool(std::span<const uint8_t> bytes)>;

// How a reading ended: whole (it read what it needed, however few bytes there were), or not,
// because the file was cut short under it (error 0) or a read failed after the file was
// opened (error: the C library's error number of that read).
struct ReadEnd {
  bool whole = true;
  int error = 0;
};

// The spans are FilePieceBytes long but for the last; MapOneThread and MapWhenPossible are
// the same here.
ReadEnd ReadFileBlocks(std::string_view dosPath, const BlockSink& take,
                       BlockMethod method = BlockMethod::MapWhenPossible);

// What a scan makes of one piece of a file, counting two things in one reading: units that
// may lie across the edge between two pieces (the characters of a text), which a join mends;
// bytes, each wholly inside its piece, which simply add up; and whether the reading ends with
// this piece.
struct PieceTally {
  int64_t countedUnits = 0;
  int64_t countedBytes = 0;
  bool ended = false;
};
// Runs on several threads at once, on pieces in any order, so it may only compute.
using PieceScan = PieceTally (*)(std::span<const uint8_t> piece);

// A reading that is not whole has the totals 0: what was counted of it tells nothing about
// what the file holds.
struct ScanTotal {
  int64_t countedUnits = 0;
  int64_t countedBytes = 0;
  ReadEnd end;
};

// A scan whose units may lie across the edge between two pieces (a character of several
// bytes) mends their sum at each edge: join gives what to add for the last PieceEdgeBytes of all
// the bytes before a piece (fewer at the file's start) and the first PieceEdgeBytes of the
// piece (fewer where it is shorter).
constexpr size_t PieceEdgeBytes = 3;
using PieceJoin = int64_t (*)(std::span<const uint8_t> before, std::span<const uint8_t> after);

// The last PieceEdgeBytes bytes of a reading so far (fewer before there are as many).
struct PieceEdge {
  std::array<uint8_t, PieceEdgeBytes> bytes{};
  size_t size = 0;

  std::span<const uint8_t> Bytes() const { return {bytes.data(), size}; }
  void Append(std::span<const uint8_t> more) {
    for (const uint8_t b : more.last(std::min(more.size(), PieceEdgeBytes))) {
      if (size < PieceEdgeBytes) {
        bytes[size++] = b;
      } else {
        std::copy(bytes.begin() + 1, bytes.end(), bytes.begin());
        bytes.back() = b;
      }
    }
  }
};

// The tallies of the file's pieces added in file order, up to and including the first piece
// that ends the reading, as if one reader went through them: their units with join's value
// at each edge before a piece when there is a join, their bytes as they are. Unless the method
// is MapOneThread, the pieces of a large file that are in the page cache are shared out to as
// many threads as there are cores, each reading its own pieces: undoing a mapping that many
// threads have read takes as long as counting it. From the first piece that would have to
// come from the disk, one thread reads on in order, which the disk's read-ahead serves best.
// One reader maps the file (MapWhenPossible, MapOneThread) or reads it (ReadOnly, and a file
// of one piece, which one read takes whole).
ScanTotal ScanFilePieces(std::string_view dosPath, PieceScan scan,
                         BlockMethod method = BlockMethod::MapWhenPossible,
                         PieceJoin join = nullptr);

// Standard input read to its end in blocks, in order, or until take stops; not whole when a
// read failed (take has then had the bytes before the failure).
ReadEnd ReadStandardInput(const BlockSink& take);
