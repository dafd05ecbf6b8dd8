#include "app/popup_menu.h"

#include <array>
#include <string_view>

#include "app/app_state.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "machine/mouse.h"
#include "toolkit/kit.h"
#include "toolkit/pointer.h"

namespace {

constexpr int MenuWidth = 80;
constexpr int MenuHeight = 90;
constexpr uint32_t TrackMs = 100;

struct MenuItem {
  std::string_view caption;
  int frameY;  // relative to the menu's top
  MenuChoice choice;
};

constexpr std::array<MenuItem, 3> Items{{
    {"About", 28, MenuChoice::About},
    {"All files", 43, MenuChoice::AllFiles},
    {"Change path", 58, MenuChoice::ChangePath},
}};

void QueryPointer() {
  MouseFunc = MouseQuery;
  MouseCall(MouseFunc, MouseButtons, MouseX, MouseY);
}

// The bands are smaller than the frames: a frame's two top rows and its right-hand six
// columns are not on the item.
MenuChoice ItemUnderPointer(int x0, int y0) {
  if (MouseX < x0 + 6 || MouseX > x0 + 68) return MenuChoice::None;
  QueryPointer();
  for (const MenuItem& item : Items) {
    if (MouseY >= y0 + item.frameY + 2 && MouseY <= y0 + item.frameY + 14) return item.choice;
  }
  return MenuChoice::None;
}

}  // namespace

MenuChoice PopupMenu() {
  // Near the right and bottom edges the menu moves five pixels further in than it needs
  // to: a pointer at x 561 opens it at 555, not 560.
  const int x0 = MouseX + MenuWidth > ScreenWidth ? 555 : MouseX;
  const int y0 = MouseY + MenuHeight > ScreenHeight ? 385 : MouseY;
  MenuChoice choice = MenuChoice::None;
  HidePointer();
  const RegionCorners region{x0, y0, x0 + MenuWidth, y0 + MenuHeight};
  DialogRegion = SaveRegion(region);
  FillBox(x0, y0, MenuWidth, MenuHeight, 7, 0);
  BevelFrame(x0, y0, MenuWidth, MenuHeight, 1);
  SetColor(15);
  Line(x0 + 8, y0 + 19, x0 + 70, y0 + 19);
  SetColor(0);
  Line(x0 + 8, y0 + 18, x0 + 70, y0 + 18);
  SetTextStyle(SmallFont, 0, 0);
  SetColor(0);
  OutTextXY(x0 + 9, y0 + 5, "Popup Menu");
  for (const MenuItem& item : Items) OutTextXY(x0 + 8, y0 + item.frameY + 2, item.caption);
  ShowPointer();

  do {
    ShowPointer();
    Delay(TrackMs);
    QueryPointer();
    choice = ItemUnderPointer(x0, y0);
    HidePointer();
    for (const MenuItem& item : Items) {
      if (item.choice == choice) {
        BevelFrame(x0 + 6, y0 + item.frameY, 68, 14, 0);
      } else {
        RingFrame(x0 + 6, y0 + item.frameY, 68, 14, 7, 1);
      }
    }
    ShowPointer();
  } while (MouseButtons == 2);

  HidePointer();
  RestoreRegion(region, DialogRegion);
  ShowPointer();
  SetTextStyle(DefaultFont, 0, 0);
  return choice;
}
