// Pacing: emulated time against the steady clock. Implements the speed setting without jumps and
// the rebase after a stall (no catching up).
#include "hosts/window/pacer.h"

#include <cmath>

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// Emulated cycles per wall-clock nanosecond at 100%.
constexpr double kCyclesPerNanosecond = static_cast<double>(kCyclesPerSecond) / 1e9;

}  // namespace

void Pacer::Rebase(Cycles now) {
  baseWall_ = WallClock::now();
  baseCycles_ = now;
}

void Pacer::SetSpeed(int percent) {
  const WallClock::time_point wall = WallClock::now();
  baseCycles_ = EmulatedAt(wall);
  baseWall_ = wall;
  percent_ = percent;
}

Pacer::WallClock::time_point Pacer::WallAt(Cycles at) const {
  const double ns = static_cast<double>(at - baseCycles_) / kCyclesPerNanosecond * 100.0 / percent_;
  return baseWall_ + std::chrono::nanoseconds(std::llround(ns));
}

Cycles Pacer::EmulatedAt(WallClock::time_point wall) const {
  const double ns = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(wall - baseWall_).count());
  return baseCycles_ + std::llround(ns * kCyclesPerNanosecond * percent_ / 100.0);
}

bool Pacer::ForgiveLag(Cycles now) {
  if (WallClock::now() - WallAt(now) <= kMaxLag) return false;
  Rebase(now);
  ++stalls_;
  return true;
}

}  // namespace hosts::window
