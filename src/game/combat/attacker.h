// The attacker pass: opening fire, closing on the sight, and the player shot down.
#pragma once

namespace combat {

/// Spawn, six bursts, the attacker's frames, the fly-off if needed, then EndOfSortie.
void AttackerPass();
/// One burst of the attacker's two tracers with the gun sound.
void EnemyBurst();
/// The attacker lined up: bursts, flashes, the crash, and the pass over.
void ShotDown();

}  // namespace combat
