// The sorties of a game: the cycle, the waits, the fly-off and the bookkeeping.
#pragma once

#include "platform/display.h"

namespace combat {

/// Runs sorties (an evader pass, then an attacker pass) until EndOfSortie finds the game over.
void SortieLoop();
/// Waits 0-8 seconds with the guns live.
void RandomWait();
/// Moves the jet sideways out of the view and erases it.
void FlyOff(const platform::Image& jet);
/// Between sorties: clears passOver, lowers passSeconds, decides whether the game goes on.
void EndOfSortie();
/// Whether the game is over: after EndOfSortie, passSeconds below 4 or the player shot down.
bool GameOver();
/// musicTrap's handler during the sorties: queues the drone again.
void DroneRefill();

}  // namespace combat
