// The build step that embeds the graphics library's three fonts: it reads Debian's console
// fonts (PSF1, gzipped) and Hershey fonts (.jhf) and writes the source file that fonts.cpp
// serves.
//
// usage: fontgen UNI2.psf.gz FULLGREEK.psf.gz SMALL.jhf GOTHIC.jhf OUT.cpp
//
// Font 0 is code page 437 in 8x8 cells, looked up by Unicode in Uni2-VGA8 first and in
// FullGreek-VGA8 second. Fonts 2 and 4 are turned into pixel strokes at their normal size,
// with y 0 at the top of the capitals, so that text drawn at a point has its top-left corner
// there. Any input that does not look as expected stops the build with a message.
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Code page 437 to Unicode. 0 stays blank; 1 to 31 and 127 are the code page's graphic
// symbols (the faces, suits, arrows and the filled triangles 30 and 31 that the scroll bars
// use), which the C library's IBM437 converter treats as control codes. The rest comes from
// that converter.
constexpr std::array<uint16_t, 32> Cp437Symbols = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};
constexpr uint16_t Cp437House = 0x2302;  // 127

// The console fonts carry the pointers 16 and 17 only as triangles of the same shape.
std::optional<uint16_t> LookAlike(uint16_t codePoint) {
  if (codePoint == 0x25BA) return 0x25B6;
  if (codePoint == 0x25C4) return 0x25C0;
  return std::nullopt;
}

// What a character neither console font has is drawn as: a hollow box.
constexpr std::array<uint8_t, 8> OwnBox = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};

constexpr int FirstStrokedChar = 32;
constexpr int StrokedCharCount = 96;  // 32 to 127, as the Hershey ASCII files hold them

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fontgen: %s\n", why.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The console fonts come gzipped; zlib passes a file that is not compressed through as it is.
std::string ReadGzipFile(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) Fail("cannot read " + path);
  std::string data;
  std::array<char, 1 << 16> block;
  int got = 0;
  while ((got = gzread(in, block.data(), static_cast<unsigned>(block.size()))) > 0) {
    data.append(block.data(), static_cast<size_t>(got));
  }
  const bool failed = got < 0;
  gzclose(in);
  if (failed) Fail(path + ": not a readable gzip file");
  return data;
}

using Cp437Table = std::array<uint16_t, 256>;

// Each byte is converted on its own, so that every one gives exactly one code point.
Cp437Table Cp437ToUnicode() {
  Cp437Table table{};
  std::copy(Cp437Symbols.begin(), Cp437Symbols.end(), table.begin());
  table[127] = Cp437House;
  const iconv_t convert = iconv_open("UTF-32LE", "IBM437");
  if (convert == reinterpret_cast<iconv_t>(-1)) Fail("the C library has no IBM437 converter");
  for (int ch = 32; ch < 256; ++ch) {
    if (ch == 127) continue;
    char in = static_cast<char>(ch);
    std::array<unsigned char, 8> out{};
    char* inAt = &in;
    size_t inLeft = 1;
    char* outAt = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size();
    if (iconv(convert, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) ||
        out.size() - outLeft != 4 || out[2] != 0 || out[3] != 0) {
      Fail("IBM437 byte " + std::to_string(ch) + " has no single 16-bit code point");
    }
    table[ch] = static_cast<uint16_t>(out[0] | (out[1] << 8));
  }
  iconv_close(convert);
  return table;
}

using Glyph8 = std::array<uint8_t, 8>;

struct PsfFont {
  std::string name;
  std::vector<Glyph8> glyphs;
  std::map<uint16_t, size_t> glyphOf;  // the first glyph that lists the code point
};

PsfFont ReadPsf(const std::string& path, const std::string& name) {
  const std::string data = ReadGzipFile(path);
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(data[at]); };
  if (data.size() < 4 || byte(0) != 0x36 || byte(1) != 0x04) Fail(path + ": not a PSF1 font");
  const uint8_t mode = byte(2);
  if ((mode & 0x02) == 0) Fail(path + ": has no Unicode table");
  if (byte(3) != 8) Fail(path + ": glyphs are not 8 rows high");
  const size_t count = (mode & 0x01) != 0 ? 512 : 256;
  size_t at = 4;
  if (data.size() < at + count * 8) Fail(path + ": glyphs cut short");

  PsfFont font{name, {}, {}};
  for (size_t g = 0; g < count; ++g, at += 8) {
    Glyph8 rows{};
    for (size_t r = 0; r < 8; ++r) rows[r] = byte(at + r);
    font.glyphs.push_back(rows);
  }
  for (size_t g = 0; g < count; ++g) {
    bool inSequences = false;  // after 0xFFFE come sequences, which code page 437 never needs
    while (true) {
      if (at + 2 > data.size()) Fail(path + ": Unicode table cut short");
      const auto word = static_cast<uint16_t>(byte(at) | (byte(at + 1) << 8));
      at += 2;
      if (word == 0xFFFF) break;
      if (word == 0xFFFE) {
        inSequences = true;
      } else if (!inSequences) {
        font.glyphOf.emplace(word, g);
      }
    }
  }
  return font;
}

struct BitmapChoice {
  Glyph8 rows;
  std::string from;
};

// A font draws a code point with a glyph of its own unless it lends that glyph to another
// character of the code page too: Uni2 draws 30 and 31 with the arrows of 24 and 25 and the
// double-line box characters with the single-line ones.
std::optional<size_t> OwnGlyph(const PsfFont& font, const Cp437Table& codePage, uint16_t codePoint,
                               uint16_t forChar) {
  const auto found = font.glyphOf.find(codePoint);
  if (found == font.glyphOf.end()) return std::nullopt;
  for (uint16_t other : codePage) {
    if (other == forChar) continue;
    const auto shared = font.glyphOf.find(other);
    if (shared != font.glyphOf.end() && shared->second == found->second) return std::nullopt;
  }
  return found->second;
}

BitmapChoice ChooseGlyph(const std::vector<const PsfFont*>& fonts, const Cp437Table& codePage,
                         uint16_t codePoint) {
  if (codePoint == 0) return {Glyph8{}, "blank"};
  std::vector<uint16_t> candidates = {codePoint};
  if (const auto alike = LookAlike(codePoint)) candidates.push_back(*alike);
  for (uint16_t candidate : candidates) {
    for (const PsfFont* font : fonts) {
      if (const auto g = OwnGlyph(*font, codePage, candidate, codePoint)) {
        return {font->glyphs[*g], font->name + " glyph " + std::to_string(*g)};
      }
    }
  }
  // A glyph shared with another character still looks closer than a box.
  for (uint16_t candidate : candidates) {
    for (const PsfFont* font : fonts) {
      const auto found = font->glyphOf.find(candidate);
      if (found != font->glyphOf.end()) {
        return {font->glyphs[found->second],
                font->name + " glyph " + std::to_string(found->second) + ", shared"};
      }
    }
  }
  return {OwnBox, "own box"};
}

struct HersheyPoint {
  int x;
  int y;
  bool penDown;
};

struct HersheyGlyph {
  int left = 0;
  int right = 0;
  std::vector<HersheyPoint> points;
};

std::vector<HersheyGlyph> ReadHershey(const std::string& path) {
  std::vector<std::string> lines;
  {
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  std::vector<HersheyGlyph> glyphs;
  size_t next = 0;
  while (next < lines.size()) {
    const std::string& head = lines[next++];
    if (head.find_first_not_of(' ') == std::string::npos) continue;
    const std::string where = path + " line " + std::to_string(next);
    if (head.size() < 10) Fail(where + ": too short for a glyph");
    // Columns 1-5 hold a glyph number that is not reliable; the line's place gives the char.
    const int pairs = std::atoi(head.substr(5, 3).c_str());
    if (pairs < 1) Fail(where + ": no pair count");
    std::string body = head.substr(8);
    // A long glyph goes on over the following lines until its pairs are all there.
    while (body.size() < static_cast<size_t>(2 * pairs) && next < lines.size()) {
      body += lines[next++];
    }
    if (body.size() < static_cast<size_t>(2 * pairs)) Fail(where + ": glyph cut short");

    HersheyGlyph glyph;
    glyph.left = body[0] - 'R';
    glyph.right = body[1] - 'R';
    bool penDown = false;
    for (int p = 1; p < pairs; ++p) {
      const char a = body[2 * p];
      const char b = body[2 * p + 1];
      if (a == ' ' && b == 'R') {
        penDown = false;
        continue;
      }
      glyph.points.push_back({a - 'R', b - 'R', penDown});
      penDown = true;
    }
    glyphs.push_back(glyph);
  }
  if (glyphs.size() != StrokedCharCount) {
    Fail(path + ": " + std::to_string(glyphs.size()) + " glyphs, expected " +
         std::to_string(StrokedCharCount));
  }
  return glyphs;
}

// Rounds numerator / denominator to the nearest integer, halves upwards, for either sign.
int RoundedDiv(int numerator, int denominator) {
  const int twice = 2 * numerator + denominator;
  const int divisor = 2 * denominator;
  return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

struct Scale {
  int numerator;
  int denominator;
  int Apply(int value) const { return RoundedDiv(value * numerator, denominator); }
};

struct PixelPoint {
  int x;
  int y;
  bool penDown;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelGlyph {
  std::vector<PixelPoint> points;
  int advance;
};

std::vector<PixelGlyph> ToPixels(const std::vector<HersheyGlyph>& glyphs, Scale scale,
                                 const std::string& path) {
  // The capital H gives the top of the capitals, which becomes y 0.
  const HersheyGlyph& h = glyphs['H' - FirstStrokedChar];
  if (h.points.empty()) Fail(path + ": the capital H has no strokes");
  const int capTop = std::min_element(h.points.begin(), h.points.end(), [](auto& a, auto& b) {
                       return a.y < b.y;
                     })->y;

  std::vector<PixelGlyph> result;
  for (const HersheyGlyph& glyph : glyphs) {
    PixelGlyph pixels{{}, scale.Apply(glyph.right - glyph.left)};
    for (const HersheyPoint& point : glyph.points) {
      const PixelPoint scaled{scale.Apply(point.x - glyph.left), scale.Apply(point.y - capTop),
                              point.penDown};
      // A stroke shrunk onto the point it started from adds nothing, but a dot keeps
      // the one stroke that draws it.
      if (scaled.penDown && !pixels.points.empty() && pixels.points.back() == scaled) continue;
      pixels.points.push_back(scaled);
    }
    result.push_back(pixels);
  }
  return result;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

void WriteStrokedFont(std::ostringstream& out, const std::string& prefix,
                      const std::vector<PixelGlyph>& glyphs, const std::string& source) {
  out << "\n// " << source << "\n";
  out << "extern const StrokePoint " << prefix << "Points[];\n";
  out << "extern const uint16_t " << prefix << "First[" << StrokedCharCount + 1 << "];\n";
  out << "extern const int16_t " << prefix << "Advance[" << StrokedCharCount << "];\n";

  out << "const StrokePoint " << prefix << "Points[] = {\n";
  std::vector<size_t> first;
  size_t total = 0;
  for (size_t c = 0; c < glyphs.size(); ++c) {
    first.push_back(total);
    out << "    // " << FirstStrokedChar + c << "\n";
    for (const PixelPoint& p : glyphs[c].points) {
      out << "    {" << p.x << ", " << p.y << ", " << (p.penDown ? "true" : "false") << "},\n";
      ++total;
    }
  }
  if (total > 0xFFFF) Fail(source + ": too many points");
  first.push_back(total);
  out << "};\n";

  out << "const uint16_t " << prefix << "First[" << StrokedCharCount + 1 << "] = {";
  for (size_t i = 0; i < first.size(); ++i)
    out << (i % 12 == 0 ? "\n    " : " ") << first[i] << ",";
  out << "\n};\n";
  out << "const int16_t " << prefix << "Advance[" << StrokedCharCount << "] = {";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << glyphs[i].advance << ",";
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) Fail("usage: fontgen UNI2.psf.gz FULLGREEK.psf.gz SMALL.jhf GOTHIC.jhf OUT.cpp");
  const PsfFont uni2 = ReadPsf(argv[1], "Uni2-VGA8");
  const PsfFont fullGreek = ReadPsf(argv[2], "FullGreek-VGA8");
  // The small font's capitals come out about 7 pixels high; the gothic font is drawn as
  // it is, capitals 21 pixels high.
  const auto small = ToPixels(ReadHershey(argv[3]), Scale{1, 3}, argv[3]);
  const auto gothic = ToPixels(ReadHershey(argv[4]), Scale{1, 1}, argv[4]);

  std::ostringstream out;
  out << "// Generated by tools/fontgen from Debian's font files; not to be edited.\n";
  out << "#include <cstdint>\n\n#include \"machine/fonts.h\"\n\n";
  out << "// Code page 437 in 8x8 cells, bit 7 the leftmost pixel.\n";
  out << "extern const uint8_t BitmapFontRows[256][8];\n";
  out << "const uint8_t BitmapFontRows[256][8] = {\n";
  const std::vector<const PsfFont*> fonts = {&uni2, &fullGreek};
  const Cp437Table codePage = Cp437ToUnicode();
  for (int ch = 0; ch < 256; ++ch) {
    const BitmapChoice choice = ChooseGlyph(fonts, codePage, codePage[ch]);
    out << "    {";
    for (size_t r = 0; r < 8; ++r) out << (r == 0 ? "" : ", ") << Hex(choice.rows[r]);
    char unicode[8];
    std::snprintf(unicode, sizeof unicode, "%04X", codePage[ch]);
    out << "},  // " << ch << " U+" << unicode << " " << choice.from << "\n";
  }
  out << "};\n";
  WriteStrokedFont(out, "SmallFont", small, "Font 2, the small font: futural, scaled by 1/3.");
  WriteStrokedFont(out, "GothicFont", gothic, "Font 4, the gothic font: gothiceng.");

  std::ofstream file(argv[5], std::ios::binary);
  file << out.str();
  if (!file.flush()) Fail(std::string("cannot write ") + argv[5]);
  return 0;
}
