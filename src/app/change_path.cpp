#include "app/change_path.h"

#include "app/main_screen.h"
#include "dos/dosfs.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/speaker.h"
#include "toolkit/bounded_string.h"
#include "toolkit/edit_line.h"
#include "toolkit/kit.h"

namespace {

constexpr RegionCorners ChangePathRegion{189, 149, 451, 321};

// The text typed in the dialog.
BoundedString<50> NewPath;

// A drive letter and colon select that drive first; a drive that does not become current
// fails the change, and that drive stays current when the directory after it is missing.
bool ChangeTo(std::string_view newPath) {
  if (newPath.empty()) return true;
  if (newPath.size() >= 2 && newPath[1] == ':') {
    if (SelectDrive(newPath[0]) != DosError::Ok) return false;
    if (newPath.size() == 2) return true;
  }
  return ChangeDir(newPath) == DosError::Ok;
}

}  // namespace

void ChangePath() {
  DialogRegion = SaveRegion(ChangePathRegion);
  ShadowPanel(190, 150, 250, 60, 1, 0);
  SetColor(15);
  CenterText("Enter new path", 158);
  LabelField(213, 172, 210, 14, "");
  NewPath = EditLine(218, 176, 25, 0);
  if (ChangeTo(NewPath)) {
    DrawPathField(575);
  } else {
    SetColor(12);
    CenterText("Invalid path !!", 195);
    Sound(500);
    Delay(300);
    NoSound();
    while (!KeyPressed()) {
    }
  }
  RestoreRegion(ChangePathRegion, DialogRegion);
}
