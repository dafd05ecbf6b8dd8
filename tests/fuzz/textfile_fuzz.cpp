// The text-file reader against a model of a few lines: fuzzed bytes (with 26, CR and LF
// among them) are written through the writer in fuzzed pieces, read back by a fuzzed run of
// ReadChar, ReadLine, ReadLn, Eoln, Eof, SeekEoln and SeekEof, and every answer is compared
// with the model's. A run of filler bytes first can put the interesting bytes across the
// reader's buffer boundary.
//
// Input: filler length (2 bytes), piece length for the writer (1 byte), operation count (1
// byte), the operations (1 byte each), then the file's bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "dos/textfile.h"
#include "fuzz_support.h"

namespace {

// A text file as DOS programs read it: the bytes up to the first 26, and a position.
struct Model {
  std::string bytes;
  size_t at = 0;

  bool AtEnd() const { return at >= bytes.size(); }
  bool AtLineEnd() const { return AtEnd() || bytes[at] == '\r' || bytes[at] == '\n'; }
  uint8_t NextChar() { return AtEnd() ? 26 : static_cast<uint8_t>(bytes[at++]); }
  std::string NextLine(int maxChars) {
    std::string line;
    while (static_cast<int>(line.size()) < maxChars && !AtLineEnd()) line += bytes[at++];
    return line;
  }
  void SkipLine() {
    while (!AtEnd()) {
      const char c = bytes[at++];
      if (c == '\n') return;
      if (c == '\r') {
        if (!AtEnd() && bytes[at] == '\n') ++at;
        return;
      }
    }
  }
  void SkipBlanks(bool stopAtLineEnd) {
    while (!AtEnd() && static_cast<uint8_t>(bytes[at]) <= 32) {
      if (stopAtLineEnd && AtLineEnd()) return;
      ++at;
    }
  }
};

uint8_t Take(std::string_view& input) {
  if (input.empty()) return 0;
  const auto byte = static_cast<uint8_t>(input.front());
  input.remove_prefix(1);
  return byte;
}

std::string HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ResetDosFs();
  Require(MapDrive('D', ScratchFolder()), "the scratch folder maps to D:");
  Require(SelectDrive('D') == DosError::Ok, "D: can be selected");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t filler = (size_t{Take(input)} << 8) | Take(input);
  const size_t piece = Take(input) + size_t{1};
  const size_t opCount = Take(input) % 64;
  const std::string_view ops = input.substr(0, opCount);
  input.remove_prefix(ops.size());
  const std::string contents = std::string(filler, 'x') + std::string(input);

  TextFile file;
  Assign(file, "D:\\T.TXT");
  Rewrite(file);
  for (size_t at = 0; at < contents.size(); at += piece) Write(file, contents.substr(at, piece));
  Close(file);
  Require(IOResult(file) == DosError::Ok, "the file is written");
  Require(HostBytes(ScratchFolder() + "/T.TXT") == contents, "the file holds the bytes written");
  Require(std::distance(std::filesystem::directory_iterator(ScratchFolder()),
                        std::filesystem::directory_iterator()) == 1,
          "a rewrite leaves nothing beside its file");

  Model model{contents.substr(0, contents.find('\x1a'))};
  Reset(file);
  Require(IOResult(file) == DosError::Ok, "the file opens for reading");
  for (size_t i = 0; i < ops.size(); ++i) {
    const auto op = static_cast<uint8_t>(ops[i]);
    const std::string step = "operation " + std::to_string(i) + " (" + std::to_string(op) + ")";
    switch (op % 8) {
      case 0:
        Require(ReadChar(file) == model.NextChar(), step + ": ReadChar");
        break;
      case 1: {
        // Lengths from -1 to 30, and the default 255 besides.
        const int maxChars = op >= 248 ? 255 : op / 8 - 1;
        Require(ReadLine(file, maxChars) == model.NextLine(maxChars), step + ": ReadLine");
        break;
      }
      case 2:
        ReadLn(file);
        model.SkipLine();
        break;
      case 3:
        Require(Eoln(file) == model.AtLineEnd(), step + ": Eoln");
        break;
      case 4:
        Require(Eof(file) == model.AtEnd(), step + ": Eof");
        break;
      case 5:
        model.SkipBlanks(true);
        Require(SeekEoln(file) == model.AtLineEnd(), step + ": SeekEoln");
        break;
      case 6:
        model.SkipBlanks(false);
        Require(SeekEof(file) == model.AtEnd(), step + ": SeekEof");
        break;
      default:
        Reset(file);
        model.at = 0;
        break;
    }
  }
  Require(IOResult(file) == DosError::Ok, "reading a plain file leaves no error pending");
  Close(file);
  return 0;
}
