#include "reports/count.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/file_blocks.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "reports/file_check.h"
#include "reports/printing.h"
#include "reports/report_file.h"
#include "toolkit/kit.h"
#include "toolkit/program_state.h"

namespace {

constexpr uint8_t EndOfFileByte = 26;
constexpr uint8_t AltPScan = AltScan('p');
constexpr uint32_t ButtonPressMs = 100;
constexpr size_t CachedPieceBytes = size_t{128} << 10;
// The rows keep to the inside of the sunken frame, well within the saved rectangle: a deep
// location would otherwise run past the panel and stay on the screen after it has gone.
constexpr int ReportRowX = 180;
constexpr int ReportRowClipX = 455;
constexpr int CellWidth = 8;

// Byte-wide counters, one for each position modulo 32: two vector registers whose additions
// run side by side. Each takes at most 255 before it is emptied into the total.
constexpr size_t Lanes = 32;
constexpr size_t RoundsPerEmptying = 255;

int64_t CountAbove32(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  int64_t total = 0;
  size_t i = 0;
  while (n - i >= Lanes) {
    std::array<uint8_t, Lanes> lanes{};
    const size_t rounds = std::min((n - i) / Lanes, RoundsPerEmptying);
    for (size_t round = 0; round < rounds; ++round, i += Lanes) {
      for (size_t k = 0; k < Lanes; ++k)
        lanes[k] = static_cast<uint8_t>(lanes[k] + (p[i + k] > 32));
    }
    for (const uint8_t lane : lanes) total += lane;
  }
  for (; i < n; ++i) total += p[i] > 32;
  return total;
}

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

int64_t CountNonBlank(std::string_view dosPath, BlockMethod method) {
  int64_t count = 0;
  const bool whole = ReadFileBlocks(
      dosPath,
      [&count](std::span<const uint8_t> bytes) {
        // Each piece is looked at twice, for the 26 and for the count: small enough to stay
        // in the core's cache between the two.
        for (size_t offset = 0; offset < bytes.size(); offset += CachedPieceBytes) {
          const std::span<const uint8_t> piece =
              bytes.subspan(offset, std::min(CachedPieceBytes, bytes.size() - offset));
          const void* end = std::memchr(piece.data(), EndOfFileByte, piece.size());
          if (end == nullptr) {
            count += CountAbove32(piece);
            continue;
          }
          count += CountAbove32(piece.first(static_cast<const uint8_t*>(end) - piece.data()));
          return false;
        }
        return true;
      },
      method);
  // A file that went short under the count cannot be read: what was counted of it tells
  // nothing about what it holds now.
  return whole ? count : 0;
}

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
  // A part reached by a host name is given as its 8.3 name, as the listing shows it, so that
  // the report can be stored under its name and names its file in printable characters;
  // parts typed as DOS names stay as they were typed.
  if (const std::optional<std::string> dosNames = DosNamesOf(SelectedFile)) {
    SelectedFile = *dosNames;
  }
  NonBlankCount = CountNonBlank(SelectedFile);
  const DosDate date = GetDate();
  const DosTime time = GetTime();
  SplitFileName(SelectedFile);
  const ReportTexts texts = MakeReportTexts(
      date, time, {FileBaseName, FileExt, FileDir, FileSize, NonBlankCount, BytesPerChar});
  WriteReportFile(texts);
  RunReportDialog(texts);
}
