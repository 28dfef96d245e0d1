/*
 * Takes the time of day and its hundredths from one reading of the clock, so that they belong
 * together.
 */
#include "services/system/local_time.h"

#include <chrono>
#include <ctime>

TimeOfDay LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - system_clock::from_time_t(seconds);
  const auto hundredths = static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() / 10);
  // to_time_t may round up; the negative remainder then counts as 0.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, hundredths < 0 ? 0 : hundredths};
}
