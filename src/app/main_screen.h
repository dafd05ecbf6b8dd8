// Start-up, the main screen with its menu bar, path field and status line, and the command
// loop that turns clicks, popup choices and command keys into commands.
#pragma once

#include <string_view>

// Runs the program from start-up to Alt+Q and ends it with exit code 0. With a fileToOpen
// (a DOS path; empty for none) the command loop's first command, once the splash has gone,
// is the File command with that name entered whole: the file check, then the count and its
// report.
[[noreturn]] void RunQuillmark(std::string_view fileToOpen);

// The path field with the current directory of the current drive, width pixels wide
// (570 at start-up, 575 after a change of path).
void DrawPathField(int width);
