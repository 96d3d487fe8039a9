// The counted pauses of the sorties.
#pragma once

namespace combat {

/// n empty iterations, each calling PollEvents; it does not look at the clock.
void BusyPause(int n);

}  // namespace combat
