#include "reports/count.h"

#include <cctype>
#include <string>

#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "reports/file_check.h"
#include "reports/nonblank_count.h"
#include "reports/printing.h"
#include "reports/report_file.h"
#include "toolkit/kit.h"
#include "toolkit/program_state.h"

namespace {

constexpr uint8_t AltPScan = AltScan('p');
constexpr uint32_t ButtonPressMs = 100;

struct DialogButton {
  std::string_view caption;
  int x;
  int hot;
};
constexpr DialogButton PrintButton{"Print", 230, 1};
constexpr DialogButton EscButton{" ESC ", 330, 0};
constexpr int ButtonY = 350;

void DrawDialogButton(const DialogButton& button, int state) {
  DrawButton(button.caption, button.x, ButtonY, button.hot, state);
}

void PressDialogButton(const DialogButton& button) {
  DrawDialogButton(button, 0);
  Delay(ButtonPressMs);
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
  const std::string lines[] = {
      "Dated     : " + texts.DateText,
      "Time      : " + texts.TimeText,
      "FileName  : " + FileBaseName.Str() + FileExt.Str(),
      "Location  : " + FileDir.Str(),
      "FileSize  : " + texts.SizeText + " bytes",
      "Character : " + texts.CharText,
  };
  int y = 150;
  for (const std::string& line : lines) {
    OutTextXY(180, y, line);
    y += 15;
  }
  CenterText(" Report => " + FileBaseName.Str() + ".REP", 280);
}

void RunReportDialog(const ReportTexts& texts) {
  DialogRegion = SaveRegion(159, 79, 471, 411);
  DrawReport(texts);
  uint8_t key = 0;
  do {
    DrawDialogButton(PrintButton, 1);
    DrawDialogButton(EscButton, 1);
    key = static_cast<uint8_t>(std::toupper(ReadKey()));
    const uint8_t scan = key == 0 ? ReadKey() : 0;
    SetColor(0);
    if (key == EscapeChar) PressDialogButton(EscButton);
    if (scan == AltPScan) {
      PressDialogButton(PrintButton);
      PrintReport(texts);
    }
  } while (key != EscapeChar);
  RestoreRegion(159, 79, DialogRegion);
}

}  // namespace

void SplitFileName(std::string_view name) {
  const PathParts parts = SplitPath(name);
  FileDir = parts.dir;
  FileBaseName = parts.name;
  FileExt = parts.ext;
  if (FileDir.Empty()) FileDir = GetCurrentDir();
  // A "/" is typed for a "\" and leaves the end of a location the same way.
  if (const std::string dir = FileDir.Str(); dir.ends_with('\\') || dir.ends_with('/')) {
    FileDir = std::string_view(dir).substr(0, dir.size() - 1);
  }
}

void CountAndReport() {
  if (SelectedFile == " ") return;
  if (!CheckFile(SelectedFile)) return;
  NonBlankCount = CountNonBlank(SelectedFile);
  const DosDate date = GetDate();
  const DosTime time = GetTime();
  const ReportTexts texts = MakeReportTexts(date, time, FileSize, NonBlankCount, BytesPerChar);
  SplitFileName(SelectedFile);
  WriteReportFile(texts);
  RunReportDialog(texts);
}
