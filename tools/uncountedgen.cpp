// The build step that takes the code points a writer does not count from Debian's Unicode
// data: the control characters (general category Cc in UnicodeData.txt) and the white space
// (the White_Space property in PropList.txt). It writes them as one sorted list of disjoint
// ranges, the source file that the character count looks them up in.
//
// usage: uncountedgen UnicodeData.txt PropList.txt OUT.cpp
//
// Any input that does not look as expected stops the build with a message.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "uncountedgen: %s\n", why.c_str());
  std::exit(1);
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

uint32_t CodePoint(const std::string& hex, const std::string& where) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  if (hex.empty() || *end != '\0' || value > 0x10FFFF) Fail(where + ": bad code point " + hex);
  return static_cast<uint32_t>(value);
}

// first -> last, as the files list them.
using Ranges = std::map<uint32_t, uint32_t>;

// UnicodeData.txt: "0000;<control>;Cc;..." a code point a line; the general category is the
// third field.
void AddControls(const std::string& path, Ranges& ranges) {
  for (const std::string& line : Lines(path)) {
    const size_t first = line.find(';');
    const size_t second = line.find(';', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    if (line.substr(second + 1, 3) != "Cc;") continue;
    const uint32_t code = CodePoint(line.substr(0, first), path);
    ranges[code] = code;
  }
}

// PropList.txt: "2000..200A    ; White_Space # ..." or a single code point; "#" starts a
// comment.
void AddWhiteSpace(const std::string& path, Ranges& ranges, std::string& version) {
  for (const std::string& line : Lines(path)) {
    if (version.empty() && line.starts_with("# PropList")) version = Trimmed(line.substr(1));
    const std::string data = line.substr(0, line.find('#'));
    const size_t semicolon = data.find(';');
    if (semicolon == std::string::npos || Trimmed(data.substr(semicolon + 1)) != "White_Space") {
      continue;
    }
    const std::string codes = Trimmed(data.substr(0, semicolon));
    const size_t dots = codes.find("..");
    const uint32_t first = CodePoint(codes.substr(0, dots), path);
    const uint32_t last =
        dots == std::string::npos ? first : CodePoint(codes.substr(dots + 2), path);
    if (last < first) Fail(path + ": a backward range " + codes);
    ranges[first] = std::max(ranges.count(first) != 0 ? ranges[first] : first, last);
  }
}

Ranges Merged(const Ranges& ranges) {
  Ranges merged;
  for (const auto& [first, last] : ranges) {
    if (!merged.empty() && first <= std::prev(merged.end())->second + 1) {
      auto& end = std::prev(merged.end())->second;
      end = std::max(end, last);
    } else {
      merged[first] = last;
    }
  }
  return merged;
}

bool Holds(const Ranges& ranges, uint32_t code) {
  auto at = ranges.upper_bound(code);
  return at != ranges.begin() && std::prev(at)->second >= code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: uncountedgen UnicodeData.txt PropList.txt OUT.cpp");
  Ranges ranges;
  AddControls(argv[1], ranges);
  std::string version;
  const size_t controls = ranges.size();
  AddWhiteSpace(argv[2], ranges, version);
  const Ranges merged = Merged(ranges);
  // What every version of the data has held: a file that lacks them is not the data.
  for (const uint32_t code : {0x00u, 0x1Fu, 0x7Fu, 0x20u, 0xA0u, 0x3000u}) {
    if (!Holds(merged, code)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", code);
      Fail(std::string("the data lacks ") + name);
    }
  }
  if (controls < 65 || ranges.size() == controls) Fail("too few code points read");

  std::ostringstream out;
  out << "// Made by tools/uncountedgen from Debian's unicode-data (" << version
      << "):\n// the control characters (Cc) and the white space (White_Space). Do not edit.\n"
      << "#include \"count/uncounted.h\"\n\n"
      << "std::span<const CodeRange> UnicodeUncounted() {\n"
      << "  static constexpr CodeRange Ranges[] = {\n";
  for (const auto& [first, last] : merged) {
    char line[64];
    std::snprintf(line, sizeof line, "      {0x%04X, 0x%04X},\n", first, last);
    out << line;
  }
  out << "  };\n  return Ranges;\n}\n";
  std::ofstream file(argv[3], std::ios::binary);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
