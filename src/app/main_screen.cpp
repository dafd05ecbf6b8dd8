/*
 * Draws the main screen and turns menu clicks, popup choices and extended keys into one-byte
 * commands until the quit command comes. RunQuillmark does the start-up steps, draws the screen,
 * then alternates PollCommand, which waits for a command, with RunCommand, which carries it out.
 * Mouse, popup and keyboard all yield the same scan codes, so a click on File and Alt+F run the
 * same branch. The screen must be drawn before any command runs, because drawing it also records
 * the home directory.
 */
#include "app/main_screen.h"

#include <array>
#include <cstdint>

#include "app/app_state.h"
#include "app/change_path.h"
#include "app/popup_menu.h"
#include "app/splash.h"
#include "browser/listing.h"
#include "dos/dosfs.h"
#include "dos/printer.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "machine/mouse.h"
#include "machine/program_end.h"
#include "reports/count_and_report.h"
#include "reports/file_check.h"
#include "reports/report_state.h"
#include "reports/viewer.h"
#include "toolkit/graphics_start.h"
#include "toolkit/kit.h"
#include "toolkit/main_menu_buttons.h"
#include "toolkit/pointer.h"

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

constexpr int MenuLastY = 36;
constexpr uint32_t MenuPressMs = 300;

// Both hit columns are inclusive, and the ranges leave gaps: a release at x = 115 lies between
// List (up to 114) and Report (from 116) and chooses nothing. The place is held by reference, so
// the ButtonPlace must outlive the table.
struct MenuButton {
  const ButtonPlace& place;
  int hitFirstX;
  int hitLastX;
  uint8_t command;
};

// The File button's hit range ends two pixels short of its drawn right edge at 60.
constexpr std::array<MenuButton, 5> MenuButtons{{
    {MenuFileButton, 8, 58, FileCommand},
    {MenuListButton, 62, 114, ListCommand},
    {MenuReportButton, 116, 184, ReportCommand},
    {MenuAboutButton, 186, 246, AboutCommand},
    {MenuQuitButton, 248, 300, QuitCommand},
}};

// Draws in the current colour, so the caller sets it first. DrawMainScreen calls this twice, in
// colour 0 at (52, 453) and then in 15 at (50, 451), which leaves a shadow two pixels right and
// below; the reverse order would put the shadow over the text.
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
  for (const MenuButton& button : MenuButtons) DrawButton(button.place, 1);
  FillBox(6, 444, 629, 20, 8, 0);
  OutTextXY(20, 45, "Path");
  SetColor(15);
  OutTextXY(18, 43, "Path");
  DrawPathField(570);
  // The whole start-up path, not the path field's cut copy: reports and the listing file
  // are found through it.
  SetHomeDir(StartFolder().value_or(""));
  BevelFrame(6, 59, 629, 384, 0);
  SetColor(0);
  DrawStatusText(52, 453);
  SetColor(15);
  DrawStatusText(50, 451);
}

// One command cycle's poll: the command it chose. KeyChar is the cycle's last character read
// from the keyboard.
uint8_t PollCommand() {
  uint8_t KeyChar = 1;
  uint8_t CommandCode = NoCommand;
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
      // The position is the one from the query that ended the loop above, so the place of release
      // decides, not the place of the press.
      if (MouseY >= MenuBarY && MouseY <= MenuLastY) {
        for (const MenuButton& button : MenuButtons) {
          if (MouseX >= button.hitFirstX && MouseX <= button.hitLastX) {
            CommandCode = button.command;
          }
        }
      }
    } else if (MouseButtons == 2) {
      switch (PopupMenu()) {
        case MenuChoice::About:
          // About is shown from within the poll and leaves CommandCode at NoCommand, so polling
          // goes on.
          AboutPanel();
          break;
        case MenuChoice::AllFiles:
          CommandCode = AllFilesCommand;
          break;
        case MenuChoice::ChangePath:
          CommandCode = ChangePathCommand;
          break;
        case MenuChoice::None:
          break;
      }
    }
    if (KeyPressed()) KeyChar = ReadKey();
    // An extended key arrives as 0 and then its scan code, which replaces any command the mouse
    // chose in this pass. KeyChar starts at 1 so that a pass without a key does not wait here for
    // one; a plain letter leaves the command unchosen.
    if (KeyChar == 0) CommandCode = ReadKey();
  }
  HidePointer();
  SetColor(0);
  return CommandCode;
}

// The File command with a name given from outside, in place of the dialog: the name is
// never cut to the dialog's field.
void OpenFile(std::string_view dosPath) {
  PressButton(MenuFileButton, MenuPressMs);
  SelectedFile = dosPath;
  CheckFile(SelectedFile);
  CountAndReport();
}

void RunCommand(uint8_t commandCode) {
  switch (commandCode) {
    case QuitCommand:
      // Nothing more is done here: the loop in RunQuillmark ends on this code.
      HoldButtonDown(MenuQuitButton, MenuPressMs);
      break;
    case ReportCommand:
      PressButton(MenuReportButton, MenuPressMs);
      ReportViewer();
      break;
    case AboutCommand:
      PressButton(MenuAboutButton, MenuPressMs);
      AboutPanel();
      break;
    case HelpCommand:
      DrawButton(MenuAboutButton, 0);
      DrawButton(MenuAboutButton, 1);
      AboutPanel();
      break;
    case FileCommand:
      PressButton(MenuFileButton, MenuPressMs);
      AskFileName(160);
      CountAndReport();
      break;
    case ListCommand:
      PressButton(MenuListButton, MenuPressMs);
      ListFiles(false);
      break;
    case AllFilesCommand:
      ListFiles(true);
      break;
    case ChangePathCommand:
      ChangePath();
      break;
    // PollCommand returns on any extended key, such as F5, so codes without a command end up here
    // and the loop polls again.
    default:
      break;
  }
}

}  // namespace

// Reads the directory afresh on each call, so a change of directory must come first. Leaves the
// drawing colour at 0.
void DrawPathField(int width) {
  LabelField(58, 39, width, 14, "");
  SetColor(0);
  CurrentDir = GetCurrentDir();
  OutTextXY(65, 43, CurrentDir);
}

void RunQuillmark(std::string_view fileToOpen) {
  OpenPrinter();
  StartGraphics();
  BytesPerChar = 2;
  CreateReportFolder();
  ShowSplash("   qUiLLmArK", "12/02/1998");
  SelectedFile = " ";
  DrawMainScreen();
  if (!fileToOpen.empty()) OpenFile(fileToOpen);
  uint8_t CommandCode = NoCommand;
  do {
    CommandCode = PollCommand();
    RunCommand(CommandCode);
  } while (CommandCode != QuitCommand);
  // The change-path command may have moved the current directory, so the start-up one is restored
  // before the end.
  ChangeDir(HomeDir);
  CloseGraph();
  EndProgram(0);
}
