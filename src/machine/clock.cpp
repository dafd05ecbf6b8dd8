/*
 * Passes delays and program time through to the active backend, and builds the DOS date and time
 * from a local calendar time. Once a start is set, that time is the start plus the whole seconds
 * of program time; otherwise it is the host's clock.
 */
#include "machine/clock.h"

#include <ctime>
#include <optional>

#include "machine/backend.h"

namespace {

// Seconds since the epoch, as local time, of program time 0 when a start was given.
std::optional<time_t> StartSeconds;

std::tm LocalNow() {
  time_t seconds = 0;
  if (StartSeconds) {
    seconds = *StartSeconds + static_cast<time_t>(ProgramTimeMs() / 1000);
  } else {
    seconds = std::time(nullptr);
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

void Delay(uint32_t delayMs) {
  ActiveBackend().Delay(delayMs);
}

uint64_t ProgramTimeMs() {
  return ActiveBackend().NowMs();
}

DosDate GetDate() {
  const std::tm local = LocalNow();
  return DosDate{static_cast<uint16_t>(local.tm_year + 1900),
                 static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday),
                 static_cast<uint8_t>(local.tm_wday)};
}

DosTime GetTime() {
  const std::tm local = LocalNow();
  // With a start, 12345 ms adds 12 seconds in LocalNow and gives 345 / 10 = 34 hundredths here.
  const uint64_t hundredths = StartSeconds ? ProgramTimeMs() % 1000 / 10 : 0;
  return DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                 static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(hundredths)};
}

void SetClockStart(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative value leaves it to mktime to find out whether daylight saving time applies.
  local.tm_isdst = -1;
  StartSeconds = std::mktime(&local);
}
