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
#include "platform/mouse.h"
#include "platform/printer.h"
#include "reports/count.h"
#include "reports/file_check.h"
#include "reports/viewer.h"
#include "toolkit/kit.h"
#include "toolkit/pointer.h"
#include "toolkit/program_state.h"

namespace {

constexpr uint8_t NoCommand = 1;
constexpr uint8_t QuitCommand = 16;
constexpr uint8_t ReportCommand = 19;
constexpr uint8_t AboutCommand = 30;
constexpr uint8_t FileCommand = 33;
constexpr uint8_t ListCommand = 38;
constexpr uint8_t HelpCommand = 59;
constexpr uint8_t ChangePathCommand = 60;
constexpr uint8_t AllFilesCommand = 61;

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

// One command cycle's poll: returns the command chosen.
uint8_t PollCommand() {
  uint8_t keyChar = 1;
  uint8_t commandCode = NoCommand;
  ShowPointer();
  while (commandCode == NoCommand) {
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
            commandCode = button.command;
          }
        }
      }
    } else if (MouseButtons == 2) {
      switch (PopupMenu()) {
        case AboutChoice:
          AboutPanel();
          break;
        case AllFilesChoice:
          commandCode = AllFilesCommand;
          break;
        case ChangePathChoice:
          commandCode = ChangePathCommand;
          break;
        case NoChoice:
          break;
      }
    }
    if (KeyPressed()) keyChar = ReadKey();
    if (keyChar == 0) commandCode = ReadKey();
  }
  HidePointer();
  SetColor(0);
  return commandCode;
}

void RunCommand(uint8_t commandCode) {
  switch (commandCode) {
    case QuitCommand:
      DrawMenuButton(QuitCommand, 0);
      Delay(MenuPressMs);
      break;
    case ReportCommand:
      PressMenuButton(commandCode, MenuPressMs);
      ReportViewer();
      break;
    case AboutCommand:
      PressMenuButton(commandCode, MenuPressMs);
      AboutPanel();
      break;
    case HelpCommand:
      DrawMenuButton(AboutCommand, 0);
      DrawMenuButton(AboutCommand, 1);
      AboutPanel();
      break;
    case FileCommand:
      PressMenuButton(commandCode, MenuPressMs);
      AskFileName(160);
      CountAndReport();
      break;
    case ListCommand:
      PressMenuButton(commandCode, MenuPressMs);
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
  uint8_t commandCode = NoCommand;
  while (commandCode != QuitCommand) {
    commandCode = PollCommand();
    RunCommand(commandCode);
  }
  ChangeDir(HomeDir);
  CloseGraph();
  EndProgram(0);
}
