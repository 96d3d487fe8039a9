/*
 * Turns the emulated cycle count into a time of day and measures spans across midnight.
 */
#include "platform/timer.h"

#include <cmath>

#include "platform/machine.h"

namespace platform {

float TimerSeconds() {
  const double sinceMidnight =
      Config().startSecondOfDay + SecondsOf(Config().startCyclesIntoSecond + Now());
  return static_cast<float>(std::fmod(sinceMidnight, static_cast<double>(kSecondsPerDay)));
}

float ElapsedSeconds(float start, float later) {
  const float elapsed = later - start;
  // From 86390 to 5 the difference is -86385, and adding a day gives 15.
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace platform
