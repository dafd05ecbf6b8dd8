/*
 * Lets the user pick a name from one paneful of the listing and count that file. The directory and
 * names are read into a local grid first, then a key loop repaints the current cell around each
 * key read. Enter passes the choice to the count through the shared SelectedFile.
 */
#include "browser/grid.h"

#include <array>

#include "browser/listing.h"
#include "browser/listing_pane.h"
#include "dos/textfile.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "reports/count_and_report.h"
#include "reports/report_state.h"
#include "toolkit/bounded_string.h"
#include "toolkit/kit.h"

namespace {

constexpr int16_t GridRows = 12;
constexpr int16_t GridColumns = 5;

using PickGrid = std::array<std::array<BoundedString<12>, GridColumns>, GridRows>;

// A listing file that this listing could not write leaves the directory and every cell
// empty.
void ReadPickGrid(int16_t firstRow, BoundedString<255>& pickDir, PickGrid& grid) {
  TextFile file;
  OpenListingFile(file);
  if (IOResult(file) != DosError::Ok) return;
  pickDir = ReadLine(file);
  ReadLn(file);
  // Five names make a row, so firstRow 3 skips 5 x 2 = 10 names and the grid starts at the
  // eleventh.
  for (int line = 0; line < GridColumns * (firstRow - 1); ++line) ReadLn(file);
  for (int cell = 0; cell < GridRows * GridColumns && !Eof(file); ++cell) {
    grid[cell / GridColumns][cell % GridColumns] = ReadLine(file, 12);
    ReadLn(file);
  }
  Close(file);
}

void DrawCell(const PickGrid& grid, int16_t row, int16_t column, bool highlighted) {
  FillBox(36 + 112 * column, 89 + RowPitch * row, 98, 12, highlighted ? 4 : 7, 0);
  SetColor(highlighted ? 15 : 0);
  OutTextXY(RowTextX + 112 * column, RowTextY + RowPitch * row, grid[row][column]);
}

}  // namespace

uint8_t GridSelect(int16_t firstRow) {
  SetColor(0);
  DrawButton(SpaceBarButton, 0);
  PickGrid grid;
  BoundedString<255> pickDir;
  ReadPickGrid(firstRow, pickDir, grid);
  int16_t row = 0;
  int16_t column = 0;
  uint8_t key = 0;
  do {
    DrawCell(grid, row, column, true);
    uint8_t code = 0;
    key = ReadKey();
    // An extended key arrives as 0 and then its scan code, which must be read here or it would
    // pass for the next key.
    if (key == 0) code = ReadKey();
    if (key == EnterChar) {
      SelectedFile = pickDir;
      SelectedFile += grid[row][column];
      CountAndReport();
    }
    // Drawn plain before row and column change, while they still name the highlighted cell.
    DrawCell(grid, row, column, false);
    if (code == UpScan && row > 0) --row;
    if (code == LeftScan && column > 0) --column;
    if (code == RightScan && column < GridColumns - 1) ++column;
    if (code == DownScan && row < GridRows - 1) ++row;
  } while (key != SpaceChar && key != EscapeChar);
  DrawButton(SpaceBarButton, 1);
  return key;
}
