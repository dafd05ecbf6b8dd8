#include "browser/listing.h"

#include <string>
#include <vector>

#include "browser/listing_pane.h"
#include "dos/dosfs.h"
#include "dos/textfile.h"
#include "machine/graphics.h"
#include "machine/program_end.h"
#include "reports/report_state.h"
#include "toolkit/edit_line.h"
#include "toolkit/kit.h"

namespace {

BoundedString<255> AskMask() {
  ShadowPanel(200, 170, 240, 70, 1, 0);
  SetColor(15);
  CenterText("File type", 180);
  SetColor(7);
  CenterText("Eg \"*.*\" for all files", 225);
  LabelField(225, 200, 200, 16, "");
  BoundedString<255> mask;
  mask = EditLine(230, 205, 24, 0);
  return mask;
}

// The names found fill FoundNames from its first entry, in the search's order; a search stops
// at the 1000th name.
int16_t SearchFiles(std::string_view mask, FoundNameTable& FoundNames) {
  const std::vector<std::string> names =
      FindNames(mask, ArchiveAttr, MaxFoundNames, NamesKept::EveryMatch);
  for (size_t i = 0; i < names.size(); ++i) FoundNames[i] = names[i];
  return static_cast<int16_t>(names.size());
}

// Holds the listing file that this listing wrote whole, while the listing is open. Only that
// one is erased: an entry the listing could not write (a FIFO, a folder, a user's read-only
// file, or an old file kept because a write failed), or another copy's listing file put in
// its place since, belongs to someone else.
TextFile ListingFile;

void EraseListingFile() {
  EraseWritten(ListingFile);
}

// A file that cannot be written is given up silently: the rows on screen come from memory,
// and the grid then finds no names (an old file kept in its place is not this listing's). However
// the program ends while the listing is open, the file goes with it; only a script left running
// keeps it, for its caller to read.
void WriteListingFile(std::string_view dir, const FoundNameTable& FoundNames, int16_t fileCount) {
  TextFile& file = ListingFile;
  Assign(file, ListingSwapFile());
  // A start-up folder that HomeDir could not hold leaves no place for the file.
  if (HomeDir.Empty()) return;
  Rewrite(file);
  Write(file, dir);
  WriteLn(file);
  for (int16_t i = 0; i < fileCount; ++i) {
    Write(file, FoundNames[i]);
    WriteLn(file);
  }
  Close(file);
  // The first failure stays pending to here, so this says whether the whole file was put
  // in place (and is held).
  if (IOResult(file) == DosError::Ok) AtProgramEnd(EraseListingFile);
}

}  // namespace

void OpenListingFile(TextFile& file) {
  ResetWritten(file, ListingFile);
}

std::string ListingSwapFile() {
  return SwapFilePath(HomeDir);
}

void ListFiles(bool allFiles) {
  PanelRegion = SaveRegion(BrowserRegion);
  BoundedString<255> fileMask{"*.*"};
  if (!allFiles) fileMask = AskMask();
  if (fileMask.Empty()) {
    RestoreRegion(BrowserRegion, PanelRegion);
    return;
  }
  fileMask = NormaliseMask(fileMask);
  // The names the search found, in its order; the entries past its count are empty.
  FoundNameTable FoundNames;
  DrawListingPane();
  const int16_t fileCount = SearchFiles(fileMask, FoundNames);

  // The grid names a picked file by the mask's directory, as typed, and the name found.
  WriteListingFile(SplitPath(fileMask).dir, FoundNames, fileCount);
  ListingRowTable listingRows;
  const int16_t lastRow = BuildRows(FoundNames, fileCount, listingRows);

  const std::string countText = CountText(fileMask, fileCount);
  SetColor(15);
  OutTextXY(590 - 8 * static_cast<int>(countText.size()), 250, countText);
  RunListingPane(listingRows, lastRow);
  EraseListingFile();
}
