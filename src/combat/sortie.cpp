// Placeholder until the sorties are built.
#include "combat/sortie.h"

namespace combat {

void SortieLoop() {}
void EvaderPass() {}
void RandomWait() {}
void FlyOff(const platform::Image&) {}
void EndOfSortie() {}
bool GameOver() { return true; }
void DroneRefill() {}

}  // namespace combat
