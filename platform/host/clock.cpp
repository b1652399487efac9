/*
 * The time of day is the start time plus the elapsed now_ milliseconds, wrapped at a day. Real
 * mode takes the local time as the start unless setTimeOfDay has set one.
 */
#include "clock.h"

#include <ctime>

namespace phone {

void Clock::setMode(Mode mode) {
  mode_ = mode;
  if (mode == Mode::Real && !startSet_) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    start_ = {uint8_t(local.tm_hour), uint8_t(local.tm_min), uint8_t(local.tm_sec)};
  }
}

void Clock::setTimeOfDay(TimeOfDay start) {
  start_ = start;
  startSet_ = true;
}

TimeOfDay Clock::timeOfDay() const {
  // Start 23:59:30 with now_ 45000 gives 86415 % 86400 = 15 seconds, which is 00:00:15.
  uint64_t seconds = (start_.hour * 3600u + start_.minute * 60u + start_.second + now_ / 1000) % 86400;
  return {uint8_t(seconds / 3600), uint8_t(seconds / 60 % 60), uint8_t(seconds % 60)};
}

}  // namespace phone
