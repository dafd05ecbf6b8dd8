#include "reports/count_and_report.h"

#include <array>
#include <optional>
#include <string>

#include "count/nonblank_count.h"
#include "dos/dosfs.h"
#include "machine/ascii.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "reports/file_check.h"
#include "reports/printing.h"
#include "reports/report_file.h"
#include "reports/report_state.h"
#include "toolkit/kit.h"

namespace {

constexpr uint8_t AltPScan = AltScan('p');
constexpr uint32_t ButtonPressMs = 100;
// The rows keep to the inside of the sunken frame, well within the saved rectangle: a deep
// location would otherwise run past the panel and stay on the screen after it has gone.
constexpr int ReportRowX = 180;
constexpr int ReportRowClipX = 455;
constexpr int CellWidth = 8;

constexpr RegionCorners ReportDialogRegion{159, 79, 471, 411};
constexpr ButtonPlace PrintButton{"Print", 230, 350, 1};
constexpr ButtonPlace EscButton{" ESC ", 330, 350, 0};

// The characters of text drawn from x whose cells end at lastX or before.
std::string FittingCells(std::string_view text, int x, int lastX) {
  const auto cells = static_cast<size_t>((lastX - x + 1) / CellWidth);
  return std::string(text.substr(0, cells));
}

void DrawReport(const ReportTexts& texts) {
  ShadowPanel(160, 80, 300, 320, 7, 0);
  BevelFrame(160, 80, 301, 321, 1);
  BevelFrame(165, 85, 291, 311, 0);
  SetColor(15);
  Line(182, 121, 442, 121);
  SetColor(0);
  CenterText("Report", 100);
  Line(180, 120, 440, 120);
  static constexpr std::array<std::string_view, ReportLineCount> Labels{
      "Dated     : ", "Time      : ", "FileName  : ",
      "Location  : ", "FileSize  : ", "Character : "};
  const std::array<std::string, ReportLineCount> values = ReportLineValues(texts);
  for (size_t line = 0; line < ReportLineCount; ++line) {
    OutTextXY(ReportRowX, 150 + 15 * static_cast<int>(line),
              FittingCells(std::string(Labels[line]) + values[line], ReportRowX, ReportRowClipX));
  }
  CenterText(" Report => " + texts.ReportName, 280);
}

void RunReportDialog(const ReportTexts& texts) {
  DialogRegion = SaveRegion(ReportDialogRegion);
  DrawReport(texts);
  uint8_t key = 0;
  do {
    DrawButton(PrintButton, 1);
    DrawButton(EscButton, 1);
    key = static_cast<uint8_t>(AsciiUpper(static_cast<char>(ReadKey())));
    const uint8_t scan = key == 0 ? ReadKey() : 0;
    SetColor(0);
    // The loop's next pass raises the buttons again; Escape closes the dialog first.
    if (key == EscapeChar) HoldButtonDown(EscButton, ButtonPressMs);
    if (scan == AltPScan) {
      HoldButtonDown(PrintButton, ButtonPressMs);
      PrintReport(texts);
    }
  } while (key != EscapeChar);
  RestoreRegion(ReportDialogRegion, DialogRegion);
}

}  // namespace

void CountAndReport() {
  if (SelectedFile == " ") return;
  if (!CheckFile(SelectedFile)) return;
  // A part reached by a host name is given as its 8.3 name, as the listing shows it, so that
  // the report can be stored under its name and names its file in printable characters;
  // parts typed as DOS names stay as they were typed.
  if (const std::optional<std::string> dosNames = DosNamesOf(SelectedFile)) {
    SelectedFile = *dosNames;
  }
  // A file cut short under the count, or whose reading failed, could not be read: it gets the
  // check's refusal, and no figure, report or dialog.
  const FileCount counted = CountNonBlank(SelectedFile);
  if (!counted.end.whole) {
    RefuseFile();
    return;
  }
  NonBlankCount = counted.nonBlank;
  RunReportDialog(StoreReport(SelectedFile, FileSize, NonBlankCount).texts);
}
