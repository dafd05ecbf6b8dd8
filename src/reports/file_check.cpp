/*
 * Ties the outcome of a name check to SelectedFile and FileSize. AskFileName stores the typed name
 * before checking it, so that a refusal can replace it with the " " on which CountAndReport does
 * nothing.
 */
#include "reports/file_check.h"

#include <cstdint>

#include "dos/dosfs.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/speaker.h"
#include "reports/report_state.h"
#include "toolkit/edit_line.h"
#include "toolkit/kit.h"

namespace {

constexpr uint16_t BeepHz = 1000;
constexpr uint32_t BeepMs = 100;
constexpr int16_t NameLength = 35;

}  // namespace

void AskFileName(int top) {
  DialogRegion = SaveRegion(160, top, 601, top + 91);
  ShadowPanel(160, top, 330, 80, 5, 0);
  SetColor(15);
  OutTextXY(180, top + 15, "FILENAME");
  LabelField(180, top + 30, 290, 16, "");
  SelectedFile = EditLine(185, top + 35, NameLength, 0);
  SetColor(15);
  if (CheckFile(SelectedFile)) CenterText("File opened.", top + 60);
  RestoreRegion(160, top, DialogRegion);
}

void RefuseFile() {
  // Kept in a local: when AskFileName's check refuses, DialogRegion still holds the screen under
  // the outer panel.
  const SavedRegion panel = SaveRegion(215, 180, 425, 220);
  FillBox(215, 180, 210, 40, 2, 0);
  BevelFrame(215, 180, 210, 40, 1);
  BevelFrame(220, 185, 200, 30, 0);
  BevelFrame(221, 186, 198, 28, 0);
  SetColor(0);
  OutTextXY(239, 196, "Error Opening File !");
  SetColor(14);
  OutTextXY(240, 197, "Error Opening File !");
  SelectedFile = " ";
  Sound(BeepHz);
  Delay(BeepMs);
  NoSound();
  ReadKey();
  RestoreRegion(215, 180, panel);
}

bool CheckFile(std::string_view name) {
  bool found = false;
  SearchRec search;
  // FindFirst takes patterns, so "A*.TXT" could otherwise pass with the size of whichever entry
  // matched first.
  if (name.find_first_of("*?") == std::string_view::npos) {
    found = FindFirst(name, DirectoryAttr | ArchiveAttr, search) == DosError::Ok;
  }
  if (!found) {
    RefuseFile();
    return false;
  }
  // Reached only after a match, so a refusal leaves the former FileSize.
  FileSize = static_cast<int64_t>(search.found.size);
  return true;
}
