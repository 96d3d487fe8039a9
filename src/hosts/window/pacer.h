// Keeps the emulated clock in step with the steady wall clock, at the chosen speed.
#pragma once

#include <chrono>

#include "platform/costs.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

class Pacer {
 public:
  using WallClock = std::chrono::steady_clock;

  /// How far the machine may fall behind before it gives up catching up (a stall, a suspend).
  static constexpr std::chrono::milliseconds kMaxLag{100};

  /// Emulated time `now` corresponds to the wall clock's present moment.
  void Rebase(Cycles now);

  /// Changes the speed (percent of the real machine) without a jump in emulated time.
  void SetSpeed(int percent);
  int speed() const { return percent_; }

  /// The wall-clock moment at which emulated time `at` is due.
  WallClock::time_point WallAt(Cycles at) const;

  /// The emulated time due at wall-clock moment `wall`.
  Cycles EmulatedAt(WallClock::time_point wall) const;

  /// Rebases when emulated time `now` is more than kMaxLag behind the wall clock; returns whether
  /// it did.
  bool ForgiveLag(Cycles now);

  /// Times the machine fell too far behind and was rebased, since start.
  long stalls() const { return stalls_; }

 private:
  WallClock::time_point baseWall_ = WallClock::now();
  Cycles baseCycles_ = 0;
  int percent_ = 100;
  long stalls_ = 0;
};

}  // namespace hosts::window
