#include "app/main_screen.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "app/change_path.h"
#include "app/popup_menu.h"
#include "app/splash.h"
#include "browser/listing.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "reports/count.h"
#include "reports/file_check.h"
#include "reports/viewer.h"
#include "toolkit/kit.h"
#include "toolkit/pointer.h"
#include "toolkit/program_state.h"

namespace {

// A command code is the scan code of its command key; 1 means none chosen yet.
constexpr uint8_t NoCommand = 1;
constexpr uint8_t QuitCommand = AltScan('q');
constexpr uint8_t ReportCommand = AltScan('r');
constexpr uint8_t AboutCommand = AltScan('a');
constexpr uint8_t FileCommand = AltScan('f');
constexpr uint8_t ListCommand = AltScan('l');
constexpr uint8_t HelpCommand = FunctionKey(1).scan;
constexpr uint8_t ChangePathCommand = FunctionKey(2).scan;
constexpr uint8_t AllFilesCommand = FunctionKey(3).scan;

constexpr int MenuY = 18;
constexpr uint32_t MenuPressMs = 300;

struct MenuButton {
  std::string_view caption;
  int x;
  int hitFirstX;
  int hitLastX;
  uint8_t command;
};

// The File button's hit range ends two pixels short of its drawn right edge at 60.
constexpr std::array<MenuButton, 5> MenuButtons{{
    {"File", 8, 8, 58, FileCommand},
    {"List", 62, 62, 114, ListCommand},
    {"Report", 116, 116, 184, ReportCommand},
    {"About", 186, 186, 246, AboutCommand},
    {"Quit", 248, 248, 300, QuitCommand},
}};

const MenuButton& ButtonOf(uint8_t command) {
  for (const MenuButton& button : MenuButtons) {
    if (button.command == command) return button;
  }
  return MenuButtons[0];
}

void DrawMenuButton(uint8_t command, int state) {
  const MenuButton& button = ButtonOf(command);
  DrawButton(button.caption, button.x, MenuY, 1, state);
}

void PressMenuButton(uint8_t command, uint32_t pauseMs) {
  DrawMenuButton(command, 0);
  Delay(pauseMs);
  DrawMenuButton(command, 1);
}

void CreateReportFolder() {
  SearchRec search;
  if (FindFirst("REPORT", DirectoryAttr, search) != DosOk) MakeDir("REPORT");
}

void DrawStatusText(int x, int y) {
  OutTextXY(x, y, "<F1> About ");
  OutTextXY(x + 120, y, "<F2> Change Path ");
  OutTextXY(x + 290, y, "<F3> All Files");
  OutTextXY(x + 440, y, "<ESC> Cancel");
}

void DrawMainScreen() {
  DrawDesktop(2, 7, 1);
  SetColor(15);
  OutTextXY(10, 5, "qUiLLmArK");
  CenterText("Coded & Designed by mIrtOl", 469);
  FillBox(6, 16, 629, 42, 8, 0);
  SetColor(0);
  for (const MenuButton& button : MenuButtons) DrawButton(button.caption, button.x, MenuY, 1, 1);
  FillBox(6, 444, 629, 20, 8, 0);
  OutTextXY(20, 45, "Path");
  SetColor(15);
  OutTextXY(18, 43, "Path");
  DrawPathField(570);
  // The whole start-up path, not the path field's cut copy: reports and the listing file
  // are found through it.
  HomeDir = GetCurrentDir();
  ReportDir = HomeDir;
  ReportDir += "\\REPORT\\";
  BevelFrame(6, 59, 629, 384, 0);
  SetColor(0);
  DrawStatusText(52, 453);
  SetColor(15);
  DrawStatusText(50, 451);
}

// The command cycle's last character read from the keyboard and the command it has chosen.
uint8_t KeyChar = 1;
uint8_t CommandCode = NoCommand;

// One command cycle's poll, until CommandCode holds a command.
void PollCommand() {
  KeyChar = 1;
  CommandCode = NoCommand;
  ShowPointer();
  while (CommandCode == NoCommand) {
    MouseFunc = MouseQuery;
    MouseCall(MouseFunc, MouseButtons, MouseX, MouseY);
    if (MouseButtons == 1) {
      while (MouseButtons == 1) {
        ShowPointer();
        MouseFunc = MouseQuery;
        MouseCall(MouseFunc, MouseButtons, MouseX, MouseY);
      }
      if (MouseY >= MenuY && MouseY <= 36) {
        for (const MenuButton& button : MenuButtons) {
          if (MouseX >= button.hitFirstX && MouseX <= button.hitLastX) {
            CommandCode = button.command;
          }
        }
      }
    } else if (MouseButtons == 2) {
      switch (PopupMenu()) {
        case AboutChoice:
          AboutPanel();
          break;
        case AllFilesChoice:
          CommandCode = AllFilesCommand;
          break;
        case ChangePathChoice:
          CommandCode = ChangePathCommand;
          break;
        case NoChoice:
          break;
      }
    }
    if (KeyPressed()) KeyChar = ReadKey();
    if (KeyChar == 0) CommandCode = ReadKey();
  }
  HidePointer();
  SetColor(0);
}

void RunCommand() {
  switch (CommandCode) {
    case QuitCommand:
      DrawMenuButton(QuitCommand, 0);
      Delay(MenuPressMs);
      break;
    case ReportCommand:
      PressMenuButton(ReportCommand, MenuPressMs);
      ReportViewer();
      break;
    case AboutCommand:
      PressMenuButton(AboutCommand, MenuPressMs);
      AboutPanel();
      break;
    case HelpCommand:
      DrawMenuButton(AboutCommand, 0);
      DrawMenuButton(AboutCommand, 1);
      AboutPanel();
      break;
    case FileCommand:
      PressMenuButton(FileCommand, MenuPressMs);
      AskFileName(160);
      CountAndReport();
      break;
    case ListCommand:
      PressMenuButton(ListCommand, MenuPressMs);
      ListFiles(false);
      break;
    case AllFilesCommand:
      ListFiles(true);
      break;
    case ChangePathCommand:
      ChangePath();
      break;
    default:
      break;
  }
}

}  // namespace

void DrawPathField(int width) {
  LabelField(58, 39, width, 14, "");
  SetColor(0);
  CurrentDir = GetCurrentDir();
  OutTextXY(65, 43, CurrentDir);
}

void RunQuillmark() {
  OpenPrinter();
  StartGraphics();
  BytesPerChar = 2;
  CreateReportFolder();
  ShowSplash("   qUiLLmArK", "12/02/1998");
  SelectedFile = " ";
  DrawMainScreen();
  do {
    PollCommand();
    RunCommand();
  } while (CommandCode != QuitCommand);
  ChangeDir(HomeDir);
  CloseGraph();
  EndProgram(0);
}
