// The clock as the program reads it.
#pragma once

namespace platform {

inline constexpr float kSecondsPerDay = 86400.0f;

/// Seconds since midnight, single precision; restarts at 0 at midnight.
float TimerSeconds();

/// Seconds from one TimerSeconds reading to a later one. A later reading smaller than the start
/// was taken after midnight, so it counts as the next day.
float ElapsedSeconds(float start, float later);

}  // namespace platform
