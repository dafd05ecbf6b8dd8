// The press, drag and release popup menu of the right button.
#pragma once

#include <cstdint>

enum class MenuChoice : int16_t {
  None = 0,
  About = 1,
  AllFiles = 2,
  ChangePath = 3,
};

// Opens at MouseX, MouseY (moved in from the right and bottom edges), follows the pointer
// every 100 ms while the right button alone is held, and returns the item under the pointer
// at the last query. The pointer is shown on entry and on return; font 0 is left current.
MenuChoice PopupMenu();
