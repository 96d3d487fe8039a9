// Pacing. Implements: the mapping between wall-clock milliseconds and emulated cycles at a speed,
// speed changes without a jump, the hold of a pause, and the rebase after a stall.
#include "hosts/realtime/pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// Emulated cycles per wall-clock millisecond at 100%.
constexpr double kCyclesPerMs = static_cast<double>(kCyclesPerSecond) / 1000.0;

}  // namespace

Pacer::Pacer(WallClock& clock) : clock_(clock) {}

void Pacer::Rebase(Cycles now) {
  baseMs_ = clock_.NowMs();
  baseCycles_ = now;
}

void Pacer::SetSpeed(int percent) {
  const double wall = clock_.NowMs();
  baseCycles_ = EmulatedAt(wall);
  baseMs_ = wall;
  percent_ = std::clamp(percent, kSlowest, kReplayFastest);
}

void Pacer::Resume(Cycles now) {
  paused_ = false;
  Rebase(now);
}

double Pacer::WaitFor(Cycles now, Cycles dueBy) {
  if (paused_) return std::numeric_limits<double>::infinity();
  const double wall = clock_.NowMs();
  if (wall - WallAt(std::max(now, dueBy)) > kMaxLagMs) {
    Rebase(now);
    ++stalls_;
    return 0;
  }
  return WallAt(now) - wall;
}

Cycles Pacer::Heard(Cycles now) {
  return std::min(now, EmulatedAt(clock_.NowMs()));
}

double Pacer::WallAt(Cycles at) const {
  return baseMs_ + static_cast<double>(at - baseCycles_) / kCyclesPerMs * 100.0 / percent_;
}

Cycles Pacer::EmulatedAt(double ms) const {
  return baseCycles_ + std::llround((ms - baseMs_) * kCyclesPerMs * percent_ / 100.0);
}

}  // namespace hosts::realtime
