// Placeholder until the game exists to be flown.
#include "platform/sim/pilot.h"

namespace platform::sim {

Pilot::Pilot(int games) : games_(games) {}

void Pilot::BeforeMouseRead() {}

}  // namespace platform::sim
