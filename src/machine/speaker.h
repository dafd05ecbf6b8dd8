// The PC speaker: a square-wave tone at a frequency until it is switched off.
#pragma once

#include <cstdint>

void Sound(uint16_t toneHz);
void NoSound();
