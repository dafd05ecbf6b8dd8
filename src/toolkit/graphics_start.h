// Graphics start-up: the linked display driver and fonts registered, and the screen put into
// its 640x480 graphics mode.
#pragma once

// Puts the screen into graphics mode, or ends the program with exit code 1: a driver or a font
// that cannot be registered says so on the text console first.
void StartGraphics();
