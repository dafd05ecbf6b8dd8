// The mouse driver's interrupt 33h functions 1 (show), 2 (hide) and 3 (position and
// buttons), with the driver's show counter.
//
// The counter starts hidden (-1); a hide lowers it, a show raises it but never above 0, and
// the pointer is visible at 0. The backend draws the pointer over the picture, never into
// the framebuffer. The button word has bit 0 for the left and bit 1 for the right button.
#pragma once

#include <cstdint>

constexpr uint16_t MouseShow = 1;
constexpr uint16_t MouseHide = 2;
constexpr uint16_t MouseQuery = 3;

// Function 3 leaves the buttons, x and y in the three other words; 1 and 2 change only the
// counter. Other functions leave every word as it was.
void MouseCall(uint16_t& func, uint16_t& buttons, uint16_t& x, uint16_t& y);

// For the backends.
bool PointerVisible();
int PointerX();
int PointerY();
void SetPointerPosition(int x, int y);  // held at the screen's edges
void SetPointerButtons(uint16_t buttons);
