// The main screen's menu bar buttons, named here because the directory listing presses the
// bar's File button on Alt+F as the command loop does. Each is drawn with its first letter
// as the hot letter.
#pragma once

#include "toolkit/kit.h"

constexpr int MenuBarY = 18;

constexpr ButtonPlace MenuFileButton{"File", 8, MenuBarY, 1};
constexpr ButtonPlace MenuListButton{"List", 62, MenuBarY, 1};
constexpr ButtonPlace MenuReportButton{"Report", 116, MenuBarY, 1};
constexpr ButtonPlace MenuAboutButton{"About", 186, MenuBarY, 1};
constexpr ButtonPlace MenuQuitButton{"Quit", 248, MenuBarY, 1};
