// The pointer services built on the mouse driver.
//
// A click counts once its button is let go; the button word is compared whole, so both
// buttons held (3) is neither a left nor a right click. The toolkit keeps its own set of
// mouse words for these queries. Shows and hides follow the driver's counter: a show never
// raises it above visible, so several shows and then one hide leave the pointer hidden.
#pragma once

#include <cstdint>

void ShowPointer();
void HidePointer();
bool LeftClicked();
bool RightClicked();
// (x div 8) + (y div 8) at the release of a left click, else NoClickSpot.
int16_t LeftClickSpot();
constexpr int16_t NoClickSpot = -1;
// Waits for a key or a click: the key's character (0 for an extended key, whose scan code
// stays in the buffer), or 2 after a click. A press held when the wait begins is not counted.
uint8_t WaitKeyOrClick();
