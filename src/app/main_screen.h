// Start-up, the main screen with its menu bar, path field and status line, and the command
// loop that turns clicks, popup choices and command keys into commands.
#pragma once

// Runs the program from start-up to Alt+Q and ends it with exit code 0.
[[noreturn]] void RunQuillmark();

// The path field with the current directory of the current drive, width pixels wide
// (570 at start-up, 575 after a change of path).
void DrawPathField(int width);
