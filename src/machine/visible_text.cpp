#include "machine/visible_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>

#include "machine/fonts.h"
#include "machine/graphics.h"

namespace {

constexpr int BitmapCell = 8;
constexpr int LineHeight = 8;

struct Slot {
  TextCell cell;
  bool live = false;
};

// The slots of the cells, reused once a cell is taken away, and for every pixel the number of
// the slot (counted from 1) whose live cell's box holds it, or 0. Live cells never overlap, so
// that one number a pixel says it all; at most 640 x 480 / 8 of them can be live at once.
std::vector<Slot> Slots;
std::vector<uint16_t> FreeSlots;
std::array<uint16_t, ScreenWidth * ScreenHeight> Owner{};
// How many live cells each row crosses: most paint lands where there is no text.
std::array<uint16_t, ScreenHeight> RowCells{};

// A cell an image's rectangle touched, with the pixels of its box as they were then.
struct KeptCell {
  TextCell cell;
  std::vector<uint8_t> pixels;
};

struct KeptImage {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  size_t bytes = 0;
  std::vector<KeptCell> cells;
};

// By the image's address: the one that is put again is the one that was taken there. A cell
// comes back only where its box shows what it showed, so that an image whose bytes changed
// since can bring back nothing one does not see.
std::map<uintptr_t, KeptImage> KeptImages;

bool Printable(char c) {
  return c > ' ' && c <= '~';
}

bool WhollyOnScreen(const TextCell& cell) {
  return cell.width > 0 && cell.height > 0 && cell.x >= 0 && cell.y >= 0 &&
         cell.x + cell.width <= ScreenWidth && cell.y + cell.height <= ScreenHeight;
}

bool Touches(const TextCell& cell, int x, int y, int width, int height) {
  return cell.x < x + width && x < cell.x + cell.width && cell.y < y + height &&
         y < cell.y + cell.height;
}

const uint8_t* BoxRow(const TextCell& cell, int y) {
  return FramebufferPixels() + static_cast<size_t>(y) * ScreenWidth + cell.x;
}

// The pixels of a box that lies wholly on the screen, row by row.
std::vector<uint8_t> BoxPixels(const TextCell& cell) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height));
  for (int y = cell.y; y < cell.y + cell.height; ++y) {
    pixels.insert(pixels.end(), BoxRow(cell, y), BoxRow(cell, y) + cell.width);
  }
  return pixels;
}

bool ShowsPixels(const TextCell& cell, const std::vector<uint8_t>& pixels) {
  for (int y = cell.y; y < cell.y + cell.height; ++y) {
    const auto row = pixels.begin() + static_cast<ptrdiff_t>(y - cell.y) * cell.width;
    if (!std::equal(row, row + cell.width, BoxRow(cell, y))) return false;
  }
  return true;
}

// A character in the one colour its box holds shows nothing.
bool ShowsItself(const TextCell& cell) {
  for (int y = cell.y; y < cell.y + cell.height; ++y) {
    const uint8_t* row = BoxRow(cell, y);
    if (std::any_of(row, row + cell.width, [&cell](uint8_t c) { return c != cell.colour; })) {
      return true;
    }
  }
  return false;
}

void MarkBox(const TextCell& cell, uint16_t owner) {
  for (int y = cell.y; y < cell.y + cell.height; ++y) {
    std::fill_n(&Owner[static_cast<size_t>(y * ScreenWidth + cell.x)], cell.width, owner);
    uint16_t& crossing = RowCells[static_cast<size_t>(y)];
    crossing = owner != 0 ? crossing + 1 : crossing - 1;
  }
}

void TakeAway(uint16_t owner) {
  Slot& slot = Slots[owner - 1];
  MarkBox(slot.cell, 0);
  slot.live = false;
  FreeSlots.push_back(owner);
}

// The cell takes its box from whatever cells overlapped it.
void Record(const TextCell& cell) {
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    RowPainted(y, cell.x, cell.x + cell.width - 1);
  uint16_t owner = 0;
  if (FreeSlots.empty()) {
    Slots.push_back({});
    owner = static_cast<uint16_t>(Slots.size());
  } else {
    owner = FreeSlots.back();
    FreeSlots.pop_back();
  }
  Slots[owner - 1] = {cell, true};
  MarkBox(cell, owner);
}

// The box of character ch drawn at (x, y), and the pen's advance past it.
TextCell CharacterCell(int x, int y, char ch, int16_t font, int& advance) {
  TextCell cell{x, y, BitmapCell, BitmapCell, y, ch, 0};
  advance = BitmapCell;
  if (font == DefaultFont) return cell;
  const StrokeGlyph glyph = StrokedGlyph(font, static_cast<uint8_t>(ch));
  int top = 0;
  int bottom = LineHeight - 1;
  for (const StrokePoint& point : glyph.points) {
    top = std::min<int>(top, point.y);
    bottom = std::max<int>(bottom, point.y);
  }
  advance = glyph.advance;
  cell.y = y + top;
  cell.width = glyph.advance;
  cell.height = bottom - top + 1;
  return cell;
}

}  // namespace

std::vector<TextCell> VisibleCells() {
  std::vector<TextCell> cells;
  for (const Slot& slot : Slots) {
    if (slot.live) cells.push_back(slot.cell);
  }
  std::sort(cells.begin(), cells.end(), [](const TextCell& a, const TextCell& b) {
    return a.lineY != b.lineY ? a.lineY < b.lineY : a.x < b.x;
  });
  return cells;
}

std::vector<std::string> VisibleTextRows() {
  std::vector<TextCell> cells = VisibleCells();
  std::vector<std::string> rows;
  for (auto first = cells.begin(); first != cells.end();) {
    const int bandEnd = first->lineY + LineHeight;
    const auto end = std::find_if(
        first, cells.end(), [bandEnd](const TextCell& cell) { return cell.lineY >= bandEnd; });
    std::stable_sort(first, end, [](const TextCell& a, const TextCell& b) { return a.x < b.x; });
    std::string row;
    int right = INT_MIN;
    for (auto cell = first; cell != end; ++cell) {
      if (!row.empty() && cell->x > right) row += ' ';
      row += cell->ch;
      right = std::max(right, cell->x + cell->width);
    }
    rows.push_back(std::move(row));
    first = end;
  }
  return rows;
}

std::string VisibleText() {
  std::string text;
  for (const std::string& row : VisibleTextRows()) text += row + '\n';
  return text;
}

void ForgetVisibleText() {
  Slots.clear();
  FreeSlots.clear();
  Owner.fill(0);
  RowCells.fill(0);
}

void PixelPainted(int x, int y) {
  if (RowCells[static_cast<size_t>(y)] == 0) return;
  if (const uint16_t owner = Owner[static_cast<size_t>(y * ScreenWidth + x)]; owner != 0) {
    TakeAway(owner);
  }
}

void RowPainted(int y, int x1, int x2) {
  if (RowCells[static_cast<size_t>(y)] == 0) return;
  const uint16_t* row = &Owner[static_cast<size_t>(y * ScreenWidth)];
  for (int x = x1; x <= x2; ++x) {
    if (row[x] != 0) TakeAway(row[x]);
  }
}

void TextDrawn(int x, int y, std::string_view text, int16_t font, uint8_t colour) {
  for (const char ch : text) {
    int advance = 0;
    TextCell cell = CharacterCell(x, y, ch, font, advance);
    cell.colour = colour;
    if (Printable(ch) && WhollyOnScreen(cell) && ShowsItself(cell)) Record(cell);
    x += advance;
  }
}

void ImageTaken(int x, int y, int width, int height, const uint8_t* image, size_t bytes) {
  const auto start = reinterpret_cast<uintptr_t>(image);
  // An image whose bytes this one has written over is gone.
  std::erase_if(KeptImages, [start, bytes](const auto& kept) {
    return kept.first < start + bytes && start < kept.first + kept.second.bytes;
  });
  KeptImage kept{x, y, width, height, bytes, {}};
  for (const Slot& slot : Slots) {
    if (slot.live && Touches(slot.cell, x, y, width, height)) {
      kept.cells.push_back({slot.cell, BoxPixels(slot.cell)});
    }
  }
  KeptImages[start] = std::move(kept);
}

void ImagePut(int x, int y, int width, int height, const uint8_t* image) {
  const auto found = KeptImages.find(reinterpret_cast<uintptr_t>(image));
  if (found == KeptImages.end() || found->second.width != width || found->second.height != height) {
    return;
  }
  const KeptImage& kept = found->second;
  for (const KeptCell& keptCell : kept.cells) {
    TextCell cell = keptCell.cell;
    cell.x += x - kept.x;
    cell.y += y - kept.y;
    cell.lineY += y - kept.y;
    if (WhollyOnScreen(cell) && ShowsPixels(cell, keptCell.pixels)) Record(cell);
  }
}
