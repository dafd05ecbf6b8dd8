// Program time, Delay, and the DOS date and time.
//
// Program time is the backend's: real milliseconds in a window, the virtual clock of a
// script when headless. The date and time are the host's local clock, or, after
// SetClockStart, that moment advanced by program time.
#pragma once

#include <cstdint>

struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t dayOfWeek = 0;  // 0 Sunday
};

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

void Delay(uint32_t delayMs);
uint64_t ProgramTimeMs();
DosDate GetDate();
DosTime GetTime();

// The date and time at program time 0, given in local time.
void SetClockStart(int year, int month, int day, int hour, int minute);
