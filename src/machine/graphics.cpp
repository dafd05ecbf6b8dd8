/*
 * Draws into one array of palette indices, a byte per pixel and row after row, which backends read
 * through FramebufferPixels. Lines, text and outlines reach it pixel by pixel through Plot, fills
 * through FillRow and images as copied rows. These paths clip to the screen and report what they
 * cover to the record of visible text before they store it. Drawing calls share the current
 * colour, fill and font, and raise Generation. InitGraph needs an installed backend, since it
 * opens that backend's display before it resets this state; a failure waits in Result until
 * GraphResult reads it.
 */
#include "machine/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "machine/backend.h"
#include "machine/fonts.h"
#include "machine/visible_text.h"

namespace {

constexpr uint8_t MaxColour = 15;
constexpr uint8_t ColourMask = 0x0F;
constexpr int BitmapCell = 8;

std::array<uint8_t, ScreenWidth * ScreenHeight> Pixels{};
// Raised even when a call is clipped away entirely. It wraps past its 32 bits, so compare two
// readings for being different, not for which is larger.
uint32_t Generation = 0;
int16_t Result = GrOk;

// The library's start values: white lines and text, a solid white fill, the 8x8 font.
uint8_t Colour = MaxColour;
constexpr std::array<uint8_t, 8> SolidRows = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
std::array<uint8_t, 8> FillRows = SolidRows;
uint8_t FillColour = MaxColour;
int16_t Font = DefaultFont;

bool OnScreen(int x, int y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

void Plot(int x, int y, uint8_t colour) {
  if (!OnScreen(x, y)) return;
  PixelPainted(x, y);
  Pixels[y * ScreenWidth + x] = colour;
}

// One row of a fill. The pattern lies on the screen's own 8x8 grid, so that neighbouring
// fills join up; its 0 bits are painted in colour 0.
void FillRow(int y, int x1, int x2) {
  // The clipping has to come before the pattern and the row are looked up, because a negative y
  // would index outside both arrays.
  if (y < 0 || y >= ScreenHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  if (x1 > x2) return;
  RowPainted(y, x1, x2);
  const uint8_t rowBits = FillRows[y % 8];
  uint8_t* row = &Pixels[y * ScreenWidth];
  // Bit 7 is the leftmost pixel of each group of eight: x = 10 tests 0x80 >> 2, which is 0x20.
  for (int x = x1; x <= x2; ++x) row[x] = (rowBits & (0x80 >> (x % 8))) != 0 ? FillColour : 0;
}

// Bresenham's line for every direction, with dy kept negative so that one error term serves both
// axes. From (0, 0) to (3, 1) the error starts at 3 - 1 = 2, and the pixels are (0, 0), (1, 0),
// (2, 1) and (3, 1).
void DrawLine(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    Plot(x1, y1, Colour);
    if (x1 == x2 && y1 == y2) break;
    // Taken once before both tests, so that the first step's change to the error cannot sway the
    // second; a diagonal move takes both.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

void DrawBitmapText(int x, int y, std::string_view text) {
  for (const char ch : text) {
    const auto rows = BitmapGlyph(static_cast<uint8_t>(ch));
    for (int r = 0; r < BitmapCell; ++r) {
      for (int c = 0; c < BitmapCell; ++c) {
        if ((rows[r] & (0x80 >> c)) != 0) Plot(x + c, y + r, Colour);
      }
    }
    x += BitmapCell;
  }
}

void DrawStrokedText(int x, int y, std::string_view text) {
  for (const char ch : text) {
    const StrokeGlyph glyph = StrokedGlyph(Font, static_cast<uint8_t>(ch));
    // Each glyph starts with the pen at its own origin, so a first point with the pen down draws a
    // line from there.
    int penX = x;
    int penY = y;
    for (const StrokePoint& point : glyph.points) {
      const int toX = x + point.x;
      const int toY = y + point.y;
      if (point.penDown) DrawLine(penX, penY, toX, toY);
      penX = toX;
      penY = toY;
    }
    x += glyph.advance;
  }
}

void DrawText(int x, int y, std::string_view text) {
  ++Generation;
  if (Font == DefaultFont) {
    DrawBitmapText(x, y, text);
  } else {
    DrawStrokedText(x, y, text);
  }
}

// The image format: width and height as little-endian 16-bit words, then the rows.
constexpr uint32_t ImageHeaderBytes = 4;

// Both ends count, so 0 to 9 gives 10, and ends in reverse order give 0. The upper limit keeps the
// side within the header's 16-bit word.
int ImageSide(int from, int to) {
  return std::clamp(to - from + 1, 0, 0xFFFF);
}

void PutWord(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

int GetWord(const uint8_t* at) {
  return at[0] | (at[1] << 8);
}

// The library's drivers run from CGA (1) to the IBM 3270 PC (10).
bool IsKnownDriver(int16_t driver) {
  return driver >= CgaDriver && driver <= 10;
}

}  // namespace

void DetectGraph(int16_t& driver, int16_t& mode) {
  driver = VgaDriver;
  mode = VgaHiMode;
}

// The display driver is this file itself, so it is always there.
int16_t RegisterBGIdriver() {
  return VgaDriver;
}

int16_t RegisterBGIfont(int16_t font) {
  if (HasStrokedFont(font)) return font;
  Result = GrInvalidFont;
  return GrInvalidFont;
}

void InitGraph(int16_t driver, int16_t mode, std::string_view driverPath) {
  // Only the VGA driver is linked in; every other driver would be a file on the search
  // path, and none is ever there.
  static_cast<void>(driverPath);
  // Detection overwrites the mode as well, so a mode passed along with DetectDriver has no effect.
  if (driver == DetectDriver) DetectGraph(driver, mode);
  if (driver != VgaDriver) {
    Result = IsKnownDriver(driver) ? GrFileNotFound : GrInvalidDriver;
    return;
  }
  if (mode != VgaHiMode) {
    Result = GrInvalidMode;
    return;
  }
  // Opened before anything is reset, so a failure leaves the picture and the drawing state as they
  // were.
  if (!ActiveBackend().OpenDisplay()) {
    Result = GrNotDetected;
    return;
  }
  ResetGraphicsState();
}

int16_t GraphResult() {
  return std::exchange(Result, GrOk);
}

std::string_view GraphErrorMsg(int16_t code) {
  switch (code) {
    case GrOk:
      return "No error";
    case GrNotDetected:
      return "No graphics display found";
    case GrFileNotFound:
      return "Graphics driver not found";
    case GrInvalidDriver:
      return "Unknown graphics driver";
    case GrInvalidMode:
      return "Graphics mode not supported";
    case GrInvalidFont:
      return "Stroked font not available";
    default:
      return "Graphics error";
  }
}

void CloseGraph() {
  ActiveBackend().CloseDisplay();
}

void SetColor(uint8_t colour) {
  Colour = colour & ColourMask;
}
uint8_t GetColor() {
  return Colour;
}

void SetFillStyle(int16_t pattern, uint8_t colour) {
  FillRows.fill(pattern == EmptyFill ? 0x00 : 0xFF);
  FillColour = colour & ColourMask;
}

void SetFillPattern(const uint8_t (&pattern)[8], uint8_t colour) {
  std::copy(std::begin(pattern), std::end(pattern), FillRows.begin());
  FillColour = colour & ColourMask;
}

void SetTextStyle(int16_t font, int16_t direction, int16_t charSize) {
  // Text is always horizontal at the normal size, the only way the program writes it.
  static_cast<void>(direction);
  static_cast<void>(charSize);
  // The bitmap font is let through by number, because HasStrokedFont answers false for it.
  if (font != DefaultFont && !HasStrokedFont(font)) {
    Result = GrInvalidFont;
    return;
  }
  Font = font;
}

int16_t CurrentFont() {
  return Font;
}

void PutPixel(int x, int y, uint8_t colour) {
  ++Generation;
  Plot(x, y, colour & ColourMask);
}

uint8_t GetPixel(int x, int y) {
  return OnScreen(x, y) ? Pixels[y * ScreenWidth + x] : 0;
}

void Bar(int x1, int y1, int x2, int y2) {
  ++Generation;
  // The corners may come in any order; without the swaps, FillRow would take x1 > x2 for an empty
  // row.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = std::max(y1, 0); y <= std::min(y2, ScreenHeight - 1); ++y) FillRow(y, x1, x2);
}

void Line(int x1, int y1, int x2, int y2) {
  ++Generation;
  DrawLine(x1, y1, x2, y2);
}

void PieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  static_cast<void>(startAngle);
  static_cast<void>(endAngle);
  ++Generation;
  if (radius < 0) return;
  // The outline by the midpoint circle; each row of the disc is filled out to the outline's
  // widest point on that row, so the fill never shows outside it.
  std::vector<std::pair<int, int>> outline;
  // Indexed by row + radius, so the rows -radius to radius use 0 to 2 * radius. A radius of 0
  // still has its one row.
  std::vector<int> halfWidth(2 * radius + 1, 0);
  int dx = radius;
  int dy = 0;
  // The sign of the error decides whether the next step keeps dx or lowers it. Radius 2 marks (2,
  // 0), (0, 2), (2, 1) and (1, 2) with their mirror images, which leaves half widths of 1, 2, 2,
  // 2, 1 from top to bottom.
  int error = 1 - radius;
  const auto mark = [&](int ox, int oy) {
    for (const int sy : {-oy, oy}) {
      // Several outline points can fall on one row, and the widest must win whatever order they
      // come in.
      halfWidth[sy + radius] = std::max(halfWidth[sy + radius], ox);
      outline.emplace_back(-ox, sy);
      outline.emplace_back(ox, sy);
    }
  };
  while (dx >= dy) {
    mark(dx, dy);
    mark(dy, dx);
    ++dy;
    if (error < 0) {
      error += 2 * dy + 1;
    } else {
      --dx;
      error += 2 * (dy - dx) + 1;
    }
  }
  for (int row = -radius; row <= radius; ++row) {
    FillRow(y + row, x - halfWidth[row + radius], x + halfWidth[row + radius]);
  }
  // Plotted last, because the filled rows cover the outline's pixels too.
  for (const auto& [ox, oy] : outline) Plot(x + ox, y + oy, Colour);
}

void OutTextXY(int x, int y, std::string_view text) {
  // Drawing comes first, so the painting reports for these glyphs are all made before TextDrawn
  // announces the text.
  DrawText(x, y, text);
  TextDrawn(x, y, text, Font, Colour);
}

void OutMarkXY(int x, int y, std::string_view text) {
  DrawText(x, y, text);
}

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  // The size GetImage's buffer must have: (0, 0) to (9, 9) needs 4 + 10 * 10 = 104 bytes. Even two
  // sides of 65535 fit in 32 bits with the header.
  return ImageHeaderBytes +
         static_cast<uint32_t>(ImageSide(x1, x2)) * static_cast<uint32_t>(ImageSide(y1, y2));
}

void GetImage(int x1, int y1, int x2, int y2, uint8_t* image) {
  const int width = ImageSide(x1, x2);
  const int height = ImageSide(y1, y2);
  PutWord(image, width);
  PutWord(image + 2, height);
  uint8_t* out = image + ImageHeaderBytes;
  for (int r = 0; r < height; ++r) {
    // Pixels off the screen are stored as 0, so the image keeps its full size and row length.
    for (int c = 0; c < width; ++c) *out++ = GetPixel(x1 + c, y1 + r);
  }
  ImageTaken(x1, y1, width, height, image, ImageSize(x1, y1, x2, y2));
}

void PutImage(int x, int y, const uint8_t* image, int16_t op) {
  // Only the normal put exists; the program uses no other.
  static_cast<void>(op);
  ++Generation;
  const int width = GetWord(image);
  const int height = GetWord(image + 2);
  const uint8_t* rows = image + ImageHeaderBytes;
  // Columns are clipped in the image's own coordinates: at x = -3 a width of 10 keeps columns 3 to
  // 9, and at x = 635 it keeps 0 to 4.
  const int firstCol = std::max(0, -x);
  const int lastCol = std::min(width, ScreenWidth - x);
  if (firstCol >= lastCol) return;
  for (int r = std::max(0, -y); r < std::min(height, ScreenHeight - y); ++r) {
    RowPainted(y + r, x + firstCol, x + lastCol - 1);
    // Source rows are always the full image width apart, however many columns are clipped.
    std::copy(rows + r * width + firstCol, rows + r * width + lastCol,
              &Pixels[(y + r) * ScreenWidth + x + firstCol]);
  }
  ImagePut(x, y, width, height, image);
}

const uint8_t* FramebufferPixels() {
  return Pixels.data();
}
uint32_t FramebufferGeneration() {
  return Generation;
}

void ResetGraphicsState() {
  ++Generation;
  Pixels.fill(0);
  // The fill above goes round Plot and FillRow and so reports nothing painted; the words have to
  // be dropped explicitly.
  ForgetVisibleText();
  Colour = MaxColour;
  FillRows = SolidRows;
  FillColour = MaxColour;
  Font = DefaultFont;
  Result = GrOk;
}
