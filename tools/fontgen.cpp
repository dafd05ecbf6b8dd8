// The build step that embeds the graphics library's three fonts: it reads Debian's console
// fonts (PSF1) and Hershey fonts (.jhf) and writes the source file that fonts.cpp serves.
//
// usage: fontgen UNI2.psf FULLGREEK.psf SMALL.jhf GOTHIC.jhf OUT.cpp
//
// Font 0 is code page 437 in 8x8 cells, looked up by Unicode in Uni2-VGA8 first and in
// FullGreek-VGA8 second. Fonts 2 and 4 are turned into pixel strokes at their normal size,
// with y 0 at the top of the capitals, so that text drawn at a point has its top-left corner
// there. Any input that does not look as expected stops the build with a message.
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

// Code page 437 to Unicode. 0 stays blank; 1 to 31 are the code page's graphic symbols
// (the faces, suits, arrows and the filled triangles 30 and 31 that the scroll bars use).
constexpr std::array<uint16_t, 256> Cp437ToUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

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

using Glyph8 = std::array<uint8_t, 8>;

struct PsfFont {
  std::string name;
  std::vector<Glyph8> glyphs;
  std::map<uint16_t, size_t> glyphOf;  // the first glyph that lists the code point
};

PsfFont ReadPsf(const std::string& path, const std::string& name) {
  const std::string data = ReadFile(path);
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
std::optional<size_t> OwnGlyph(const PsfFont& font, uint16_t codePoint, uint16_t forChar) {
  const auto found = font.glyphOf.find(codePoint);
  if (found == font.glyphOf.end()) return std::nullopt;
  for (uint16_t other : Cp437ToUnicode) {
    if (other == forChar) continue;
    const auto shared = font.glyphOf.find(other);
    if (shared != font.glyphOf.end() && shared->second == found->second) return std::nullopt;
  }
  return found->second;
}

BitmapChoice ChooseGlyph(const std::vector<const PsfFont*>& fonts, uint16_t codePoint) {
  if (codePoint == 0) return {Glyph8{}, "blank"};
  std::vector<uint16_t> candidates = {codePoint};
  if (const auto alike = LookAlike(codePoint)) candidates.push_back(*alike);
  for (uint16_t candidate : candidates) {
    for (const PsfFont* font : fonts) {
      if (const auto g = OwnGlyph(*font, candidate, codePoint)) {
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
  if (argc != 6) Fail("usage: fontgen UNI2.psf FULLGREEK.psf SMALL.jhf GOTHIC.jhf OUT.cpp");
  const PsfFont uni2 = ReadPsf(argv[1], "Uni2-VGA8");
  const PsfFont fullGreek = ReadPsf(argv[2], "FullGreek-VGA8");
  // The small font's capitals come out about 7 pixels high; the gothic font is drawn as
  // it is, capitals 21 pixels high.
  const auto small = ToPixels(ReadHershey(argv[3]), Scale{1, 3}, argv[3]);
  const auto gothic = ToPixels(ReadHershey(argv[4]), Scale{1, 1}, argv[4]);

  std::ostringstream out;
  out << "// Generated by tools/fontgen from Debian's font files; not to be edited.\n";
  out << "#include <cstdint>\n\n#include \"platform/fonts.h\"\n\n";
  out << "// Code page 437 in 8x8 cells, bit 7 the leftmost pixel.\n";
  out << "extern const uint8_t BitmapFontRows[256][8];\n";
  out << "const uint8_t BitmapFontRows[256][8] = {\n";
  const std::vector<const PsfFont*> fonts = {&uni2, &fullGreek};
  for (int ch = 0; ch < 256; ++ch) {
    const BitmapChoice choice = ChooseGlyph(fonts, Cp437ToUnicode[ch]);
    out << "    {";
    for (size_t r = 0; r < 8; ++r) out << (r == 0 ? "" : ", ") << Hex(choice.rows[r]);
    char unicode[8];
    std::snprintf(unicode, sizeof unicode, "%04X", Cp437ToUnicode[ch]);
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
