// A wall clock for the tests of the real-time hosts: it reads milliseconds that pass only when the
// host waits (or when a test moves them on), so that every run is the same.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "hosts/realtime/pacer.h"

namespace testing_support {

class FakeWallClock final : public hosts::realtime::WallClock {
 public:
  double NowMs() override { return now += perRead; }
  void Wait(double ms) override {
    waits.push_back(ms);
    now += inputAt ? std::clamp(inputAt() - now, 0.0, ms) : ms;
    if (onWait) onWait();
  }
  /// Back to 0 with no waits, for the next run (onWait stays).
  void Reset() {
    now = 0;
    waits.clear();
  }

  double now = 0;                   // milliseconds
  std::vector<double> waits;        // every wait asked for, in order
  std::function<void()> onWait;     // runs after each wait (a stall moves `now` on)
  std::function<double()> inputAt;  // as the hosts' clocks: a wait ends when input comes then
  double perRead = 0;               // ms each reading moves `now` on, as a real clock's work does
};

}  // namespace testing_support
