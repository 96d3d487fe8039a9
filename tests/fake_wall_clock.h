// A wall clock for the tests of the real-time hosts: it reads milliseconds that pass only when the
// host waits (or when a test moves them on), so that every run is the same.
#pragma once

#include <functional>
#include <vector>

#include "hosts/realtime/pacer.h"

namespace testing_support {

class FakeWallClock final : public hosts::realtime::WallClock {
 public:
  double NowMs() override { return now; }
  void Wait(double ms) override {
    waits.push_back(ms);
    now += ms;
    if (onWait) onWait();
  }
  /// Ends the wait at the moment `nextInputAt` names, when that comes first, as the page's does.
  bool WaitForInput(double ms) override {
    const double input = nextInputAt ? nextInputAt() : ms + now + 1;
    if (input > now + ms) {
      Wait(ms);
      return false;
    }
    if (input > now) Wait(input - now);
    return true;
  }
  /// Back to 0 with no waits, for the next run (onWait stays).
  void Reset() {
    now = 0;
    waits.clear();
  }

  double now = 0;                       // milliseconds
  std::vector<double> waits;            // every wait asked for, in order
  std::function<void()> onWait;         // runs after each wait (a stall moves `now` on)
  std::function<double()> nextInputAt;  // the moment the next input comes (none: never)
};

}  // namespace testing_support
