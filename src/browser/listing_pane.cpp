#include "browser/listing_pane.h"

#include <algorithm>

#include "browser/grid.h"
#include "browser/listing.h"
#include "machine/ascii.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "reports/count_and_report.h"
#include "reports/file_check.h"
#include "toolkit/kit.h"
#include "toolkit/main_menu_buttons.h"
#include "toolkit/scroll_bar.h"

namespace {

constexpr uint8_t AltFScan = AltScan('f');
constexpr uint32_t ButtonPressMs = 100;
constexpr int16_t PaneLines = 12;
constexpr int16_t ThumbTopY = 100;
constexpr int16_t ThumbBottomY = 209;
// The arrow buttons and the thumb share the track's column.
constexpr int ButtonX = 589;

uint8_t UpCase(uint8_t key) {
  return static_cast<uint8_t>(AsciiUpper(static_cast<char>(key)));
}

void DrawRows(const ListingRowTable& rows, int16_t firstRow, int16_t lastRow) {
  SetColor(0);
  for (int16_t row = firstRow; row <= lastRow; ++row) {
    OutTextXY(RowTextX, RowTextY + RowPitch * (row - firstRow), rows[row]);
  }
}

void EraseRows() {
  FillBox(36, 87, 545, 145, 7, 0);
}

// The File button of the main menu bar, pressed for a moment, then the file-name dialog and
// the count; the dialog opens below a long listing's rows and over a short one's. The
// caption is black even after a refused name, which leaves the check's yellow current.
void FileCommand(int16_t dialogTop) {
  PressButton(MenuFileButton, ButtonPressMs);
  AskFileName(dialogTop);
  CountAndReport();
}

void DrawScrollBar() {
  LabelField(587, 85, 15, 150, "");
  SetColor(15);
  Line(586, 87, 586, 233);
  SetColor(0);
  Line(600, 87, 600, 234);
  ScrollArrows(ButtonX, 87, 222);
}

void DrawThumb(int16_t thumbY) {
  BevelFrame(ButtonX, thumbY, 11, 12, 1);
}
// Ten pixels wide, so the track's black line at x 600 stays.
void EraseThumb(int16_t thumbY) {
  FillBox(ButtonX, thumbY, 10, 12, 7, 0);
}

void ShortKeyLoop() {
  uint8_t key = 0;
  do {
    key = UpCase(ReadKey());
    uint8_t code = 0;
    if (key == 0) code = ReadKey();
    const bool fileCommand = key == 0 && code == AltFScan;
    if (key == SpaceChar) key = GridSelect(1);
    if (fileCommand) FileCommand(150);
  } while (key != EscapeChar);
}

void LongKeyLoop(const ListingRowTable& rows, int16_t lastRow) {
  DrawScrollBar();
  int16_t thumbY = ThumbTopY;
  DrawThumb(thumbY);
  const int16_t thumbStep = static_cast<int16_t>(138 / lastRow);
  const int16_t lastFirstRow = static_cast<int16_t>(lastRow - (PaneLines - 1));
  int16_t firstRow = 0;
  uint8_t key = 0;
  do {
    // The grid leaves the names drawn where the rows had them.
    if (key != SpaceChar) {
      DrawRows(rows, firstRow, std::min(static_cast<int16_t>(firstRow + PaneLines - 1), lastRow));
    }
    key = UpCase(ReadKey());
    if (key == SpaceChar) {
      key = GridSelect(static_cast<int16_t>(firstRow + 1));
      continue;
    }
    if (key != 0) continue;
    // Upper-cased like the key: Alt+F1 (104) becomes Up and Alt+F9 (112) Down.
    const uint8_t code = UpCase(ReadKey());
    if (code == UpScan || code == DownScan) EraseThumb(thumbY);
    if (code == AltFScan) {
      FileCommand(265);
    } else if (code == UpScan) {
      if (firstRow > 0) {
        EraseRows();
        --firstRow;
        if (thumbY > 122) thumbY = static_cast<int16_t>(thumbY - thumbStep);
      } else {
        thumbY = ThumbTopY;
      }
    } else if (code == DownScan) {
      if (firstRow < lastFirstRow) {
        EraseRows();
        ++firstRow;
        if (thumbY < 234) thumbY = static_cast<int16_t>(thumbY + thumbStep);
      } else {
        thumbY = ThumbBottomY;
      }
    }
    DrawThumb(thumbY);
  } while (key != EscapeChar);
}

}  // namespace

// The pane's raised frame is the edge of the saved rectangle, its blue fill one pixel inside.
void DrawListingPane() {
  const int w = BrowserRegion.x2 - BrowserRegion.x1;
  const int h = BrowserRegion.y2 - BrowserRegion.y1;
  FillBox(BrowserRegion.x1 + 1, BrowserRegion.y1 + 1, w - 2, h - 2, 1, 0);
  BevelFrame(BrowserRegion.x1, BrowserRegion.y1, w, h, 1);
  LabelField(32, 85, 569, 150, "");
}

void RunListingPane(const ListingRowTable& rows, int16_t lastRow) {
  SetColor(0);
  DrawButton(SpaceBarButton, 1);
  if (lastRow < PaneLines) {
    DrawRows(rows, 0, lastRow);
    ShortKeyLoop();
  } else {
    LongKeyLoop(rows, lastRow);
  }
  RestoreRegion(BrowserRegion, PanelRegion);
}
