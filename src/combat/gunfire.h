// The player's guns: tracers, the hit window, and the kill.
#pragma once

namespace combat {

/// Two tracers and the gun sound, then the hit test.
void GunFire();
/// Runs the kill sequence when the jet's corner is in the hit window.
void HitTest();
/// Burst, whistle, falling wreck, points and the score printed.
void KillSequence();

}  // namespace combat
