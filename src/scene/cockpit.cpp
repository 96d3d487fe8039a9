// Placeholder until the cockpit is built.
#include "scene/cockpit.h"

#include "platform/machine.h"

namespace scene {

void BuildCockpit() { platform::EnterPhase("BuildCockpit"); }

void ClockTick() {}

}  // namespace scene
