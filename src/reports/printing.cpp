/*
 * Prints a count's report and draws the panels that tell whether the printer is ready. PrintReport
 * asks PrinterReady first and sends nothing when that fails; otherwise it writes two blank lines,
 * the headings and the labelled values, closes the printer and checks it once more. PrinterReady
 * opens the printer, turns its error into the result and picks the panel for ShowPanel, which
 * holds the program until a key is pressed.
 */
#include "reports/printing.h"

#include <array>
#include <string>

#include "dos/printer.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "toolkit/kit.h"

namespace {

struct PrinterPanel {
  std::string_view icon;
  int iconX;
  std::string_view message;
  uint8_t colour;
};

constexpr PrinterPanel OnlinePanel{"?", 233, "Is printer online ?", 6};
constexpr PrinterPanel NotReadyPanel{"!", 235, "Printer not ready !", 4};

void Disc(int x, int y, uint8_t colour) {
  SetFillStyle(SolidFill, colour);
  SetColor(colour);
  PieSlice(x, y, 0, 360, 18);
}

// Any key closes the panel: the question cannot cancel the printout.
void ShowPanel(const PrinterPanel& panel) {
  const SavedRegion region = SaveRegion(200, 180, 451, 251);
  FillBox(200, 180, 250, 70, panel.colour, 0);
  BevelFrame(200, 180, 250, 70, 1);
  BevelFrame(201, 181, 248, 68, 1);
  BevelFrame(204, 184, 242, 62, 0);
  // The black disc shows as a one-pixel shadow below and to the right of the green one.
  Disc(239, 217, 0);
  Disc(238, 216, 10);
  SetTextStyle(GothicFont, 0, 0);
  // Icon and message are each drawn twice, first in colour 0 slightly lower and to the right, so
  // that the second drawing leaves a shadow.
  SetColor(0);
  OutTextXY(panel.iconX + 1, 195, panel.icon);
  SetColor(12);
  OutTextXY(panel.iconX, 194, panel.icon);
  SetTextStyle(DefaultFont, 0, 0);
  SetColor(0);
  OutTextXY(277, 212, panel.message);
  SetColor(14);
  OutTextXY(275, 210, panel.message);
  ReadKey();
  RestoreRegion(200, 180, region);
}

}  // namespace

bool PrinterReady(int16_t mode) {
  OpenPrinter();
  const bool ready = PrinterError() == DosError::Ok;
  // Mode 1 shows a panel for either result, mode 0 only for a failure; another mode just returns
  // the result.
  if (mode == 1 || (mode == 0 && !ready)) ShowPanel(ready ? OnlinePanel : NotReadyPanel);
  SetColor(0);
  return ready;
}

void PrintReport(const ReportTexts& texts) {
  // Kept in the order of ReportLineValues, since label and value are joined by index.
  static constexpr std::array<std::string_view, ReportLineCount> Labels{
      "Date : ", "Time : ", "File Name  : ", "Location   : ", "File Size  : ", "Characters : "};
  if (!PrinterReady(1)) return;
  PrinterWriteLn("");
  PrinterWriteLn("");
  for (const std::string_view heading : ReportHeadings) {
    PrinterWriteLn(RightAligned(heading, ReportHeadingField));
  }
  const std::array<std::string, ReportLineCount> values = ReportLineValues(texts);
  for (size_t line = 0; line < ReportLineCount; ++line) {
    PrinterWriteLn(std::string(Labels[line]) + values[line]);
  }
  ClosePrinter();
  PrinterReady(0);
}
