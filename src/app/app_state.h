// The state only the app reads: the directory its path field shows, and the command loop's
// mouse words, which the popup menu reads to open where the right button went down.
#pragma once

#include <cstdint>

#include "toolkit/bounded_string.h"

extern BoundedString<50> CurrentDir;

extern uint16_t MouseFunc;
extern uint16_t MouseButtons;
extern uint16_t MouseX;
extern uint16_t MouseY;
