/*
 * Defines the variables the main screen and its dialogs share.
 */
#include "app/app_state.h"

BoundedString<50> CurrentDir;

uint16_t MouseFunc = 0;
uint16_t MouseButtons = 0;
uint16_t MouseX = 0;
uint16_t MouseY = 0;
