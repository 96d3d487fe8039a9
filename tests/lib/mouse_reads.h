// A program for the tests of the real-time hosts: it reads the mouse at a steady pace, as the
// game's frames do, and keeps what each read saw.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace testing_support {

/// Emulated cycles of `ms` milliseconds, and back.
constexpr platform::Cycles Ms(double ms) {
  return static_cast<platform::Cycles>(std::llround(ms * platform::kCyclesPerSecond / 1000));
}
constexpr double MsOf(platform::Cycles at) {
  return static_cast<double>(at) * 1000 / platform::kCyclesPerSecond;
}

/// One mouse read of the program.
struct MouseRead {
  double emulatedMs;  // when
  int buttons;        // the driver's button bits it saw
};

/// Reads the mouse once (driver function 3).
inline MouseRead ReadMouseNow() {
  std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  platform::MouseInterrupt(ax, bx, cx, dx, nullptr);
  return {MsOf(platform::Now()), bx};
}

/// Reads the mouse every `gapMs` of emulated time from now until `untilMs`, into `reads`; the
/// host is served up to each read before it.
inline void ReadTheMouse(double gapMs, double untilMs, std::vector<MouseRead>& reads) {
  while (platform::Now() < Ms(untilMs)) {
    reads.push_back(ReadMouseNow());
    platform::WaitUntil(platform::Now() + Ms(gapMs));
  }
}

}  // namespace testing_support
