// The guns: the tracer burst both sides fire, the player's hit window, and the kill.
#pragma once

#include "platform/display.h"

namespace combat {

/// The two tracer lines of a burst, each from its gun to its aim point (pixels).
struct Tracers {
  platform::Point leftGun, leftAim;
  platform::Point rightGun, rightAim;
};

/// A burst of two tracers: both drawn dashed, musicTrap stopped, the gun sound, both erased by
/// solid lines in the sky colour; seven steps. The caller switches musicTrap On again.
void TracerBurst(const Tracers& tracers);

/// A tracer burst from the player's guns, then the hit test.
void GunFire();
/// Runs the kill sequence when the jet's corner is in the hit window.
void HitTest();
/// Burst, whistle, falling wreck, points and the score printed.
void KillSequence();

}  // namespace combat
