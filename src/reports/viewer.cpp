#include "reports/viewer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dosfs.h"
#include "dos/printer.h"
#include "dos/textfile.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "reports/count_and_report.h"
#include "reports/file_check.h"
#include "reports/printing.h"
#include "reports/report_file.h"
#include "reports/report_state.h"
#include "reports/stored_report.h"
#include "toolkit/bounded_string.h"
#include "toolkit/kit.h"
#include "toolkit/scroll_bar.h"

namespace {

constexpr int16_t ReportTableSize = 1000;
constexpr uint32_t ButtonPressMs = 300;
constexpr uint8_t RefreshScan = AltScan('e');
constexpr uint8_t PrintScan = AltScan('p');
constexpr uint8_t DeleteScan = AltScan('d');

// The detail rows hold the starts of report lines 3 to 8, each cut to its row's capacity.
constexpr std::array<int, 6> RowCapacity{16, 16, 25, 30, 30, 16};
using DetailRows = std::array<std::string, RowCapacity.size()>;
constexpr size_t NameRow = 2;
constexpr size_t LocationRow = 3;
constexpr size_t LabelLength = ReportFileLabels[0].size();
constexpr int ReportLines = 8;
// More than any line the program writes: SelectedFile's capacity, a label and one more, so
// that a longer line shows as too long rather than as its start.
constexpr int WholeLineChars = static_cast<int>(PathCapacity + LabelLength + 1);

// The reports the last build of the list found, in the search's order, and the one selected.
struct ReportList {
  std::array<BoundedString<12>, ReportTableSize> ReportNames;
  int16_t ReportCount = 0;
  int16_t ReportIndex = 0;
};

constexpr RegionCorners ViewerRegion{119, 109, 536, 341};
constexpr ButtonPlace PrintButton{" Print", 188, 300, 2};
constexpr ButtonPlace RefreshButton{"Reflesh", 280, 300, 2};
constexpr ButtonPlace DeleteButton{"Delete", 380, 300, 1};

// The details pane ends at x 505, but a row of 23 characters or more (a long location, a
// large size) runs on over the frames beside it, and stays there while its report is shown.
// What the dialog drew there is saved once it is drawn, so that clearing the pane takes such
// a row away whole instead of leaving its last letters on the frames. The strip is taken
// right after the viewer's own region and given back with it.
constexpr RegionCorners PaneEdge{506, 160, 524, 266};

void ClearDetails(SavedRegion paneEdge) {
  LabelField(275, 160, 230, 105, "");
  RedrawRegion(PaneEdge, paneEdge);
}

// Returns what the dialog drew beside the details pane.
SavedRegion DrawDialog() {
  PanelRegion = SaveRegion(ViewerRegion);
  SetTextStyle(GothicFont, 0, 0);
  ShadowPanel(120, 110, 405, 220, 5, 0);
  BevelFrame(120, 110, 405, 220, 1);
  BevelFrame(125, 115, 395, 210, 0);
  SetColor(0);
  OutTextXY(239, 111, "Report Viewer");
  SetColor(11);
  OutTextXY(241, 112, "Report Viewer");
  BevelFrame(137, 157, 371, 112, 1);
  // The scroll bar is a fixed picture: its thumb never moves and its arrows take no clicks.
  LabelField(256, 160, 15, 105, "");
  ScrollArrows(258, 162, 252);
  BevelFrame(258, 175, 11, 11, 1);
  DrawButton(PrintButton, 1);
  DrawButton(RefreshButton, 1);
  DrawButton(DeleteButton, 1);
  return SaveRegion(PaneEdge);
}

void BuildList(ReportList& list, SavedRegion paneEdge) {
  list.ReportNames.fill({});
  ClearDetails(paneEdge);
  LabelField(140, 160, 116, 105, "");
  list.ReportCount = 0;
  SearchRec search;
  // Without a report folder of the start-up folder there is nothing to list: "*.REP" alone
  // would search the current directory.
  DosError status = ReportDir.Empty() ? DosError::NoMoreFiles
                                      : FindFirst(ReportDir.Str() + "*.REP", ArchiveAttr, search);
  // A folder with more reports than the table lists only the first ones. A link that leads
  // out of the folder is no report of it: what it leads to may be anyone's file.
  for (; status == DosError::Ok && list.ReportCount < ReportTableSize; status = FindNext(search)) {
    if (!FileInsideItsFolder(ReportDir.Str() + search.found.name)) continue;
    list.ReportNames[static_cast<size_t>(list.ReportCount)] = search.found.name;
    ++list.ReportCount;
  }
  FillBox(180, 273, 300, 10, 5, 0);
  const std::string countText = std::to_string(list.ReportCount);
  SetColor(15);
  OutTextXY(260 + 4 * static_cast<int>(countText.size()), 275, countText + " file(s) found");
  list.ReportIndex = 0;
}

std::string_view SelectedName(const ReportList& list) {
  return list.ReportNames[static_cast<size_t>(list.ReportIndex)];
}

std::string SelectedPath(const ReportList& list) {
  return ReportDir.Str() + std::string(SelectedName(list));
}

// What the pane shows of a report, and the name and location lines whole, for Refresh.
struct Details {
  DetailRows rows;
  std::string name;
  std::string location;
};

// A report that cannot be opened, or is short, leaves the missing rows empty. A row is cut
// to its capacity for the pane, while Refresh needs the whole line: a location cut short
// could name another file of the same name.
Details ReadDetails(const ReportList& list) {
  Details details;
  const auto lines = ReadReportLines(SelectedPath(list), WholeLineChars);
  for (size_t row = 0; row < details.rows.size(); ++row) {
    details.rows[row] = lines[row].substr(0, static_cast<size_t>(RowCapacity[row]));
  }
  details.name = lines[NameRow];
  details.location = lines[LocationRow];
  return details;
}

// Refresh takes its path from the lines read for the pane as last shown.
Details ShowListAndDetails(const ReportList& list, SavedRegion paneEdge) {
  SetColor(0);
  LabelField(140, 160, 116, 105, "");
  BevelFrame(145, 164, 100, 14, 1);
  SetColor(0);
  for (int entry = list.ReportIndex, y = 168; y < 264 && entry < list.ReportCount;
       ++entry, y += 12) {
    OutTextXY(148, y, list.ReportNames[static_cast<size_t>(entry)]);
  }
  ClearDetails(paneEdge);
  const Details details = ReadDetails(list);
  const std::string_view name = SelectedName(list);
  OutTextXY(385 - 4 * static_cast<int>(name.size()), 170, name);
  for (size_t row = 0; row < details.rows.size(); ++row) {
    OutTextXY(285, 187 + 12 * static_cast<int>(row), details.rows[row]);
  }
  return details;
}

std::string_view AfterLabel(std::string_view row) {
  return row.substr(row.size() < LabelLength ? row.size() : LabelLength);
}

// A path that SelectedFile could hold only cut short is refused as a missing file would be,
// so that its cut form is never counted in its place.
void Refresh(const Details& details) {
  const std::string path =
      std::string(AfterLabel(details.location)) + "\\" + std::string(AfterLabel(details.name));
  if (path.size() <= SelectedFile.capacity) {
    SelectedFile = path;
    CountAndReport();
  } else {
    RefuseFile();
  }
  SelectedFile = " ";
  PressButton(RefreshButton, ButtonPressMs);
}

// A report that has gone since the pane showed it is not printed: CheckFile has said so. Nor
// is one that cannot be opened inside its folder (a link out of it put in its place since the
// list was built), with CheckFile's box all the same.
void Print(const ReportList& list) {
  PressButton(PrintButton, ButtonPressMs);
  SelectedFile = SelectedPath(list);
  if (!CheckFile(SelectedFile)) return;
  TextFile report;
  Assign(report, SelectedFile);
  ResetInsideFolder(report);
  if (IOResult(report) != DosError::Ok) return RefuseFile();
  if (PrinterReady(1)) {
    PrinterWriteLn("");
    PrinterWriteLn("");
    for (int line = 1; line <= ReportLines; ++line) {
      const std::string stored = ReadLine(report);
      ReadLn(report);
      PrinterWriteLn(PlainReportLine(line, stored));
    }
    PrinterReady(0);
  }
  Close(report);
  ClosePrinter();
}

// A report that cannot be erased (a read-only one) is still found when the next pass builds
// the list again; one that has gone since the pane showed it is left to CheckFile's box. A
// link is erased itself, never what it leads to.
void Delete(const ReportList& list) {
  PressButton(DeleteButton, ButtonPressMs);
  SelectedFile = SelectedPath(list);
  if (CheckFile(SelectedFile)) EraseFile(SelectedFile);
}

}  // namespace

void ReportViewer() {
  const SavedRegion paneEdge = DrawDialog();
  ReportList list;
  BuildList(list, paneEdge);
  bool rebuild = false;
  uint8_t key = 0;
  do {
    if (rebuild) BuildList(list, paneEdge);
    rebuild = false;
    Details details;
    if (list.ReportCount > 0) details = ShowListAndDetails(list, paneEdge);
    key = ReadKey();
    // With no reports, or with no byte waiting, an extended key's second byte is left to
    // the next pass, where it counts as an ordinary key.
    if (key != 0 || list.ReportCount == 0 || !KeyPressed()) continue;
    switch (ReadKey()) {
      case RefreshScan:
        Refresh(details);
        break;
      case PrintScan:
        Print(list);
        break;
      case DeleteScan:
        Delete(list);
        rebuild = true;
        break;
      case UpScan:
        if (list.ReportIndex > 0) --list.ReportIndex;
        break;
      case DownScan:
        if (list.ReportIndex < list.ReportCount - 1) ++list.ReportIndex;
        break;
      default:
        break;
    }
  } while (key != EscapeChar);
  RestoreRegion(ViewerRegion, PanelRegion);
}
