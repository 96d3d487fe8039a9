// The cockpit scene and its clock.
#pragma once

namespace scene {

/// Draws the cockpit on page 0, captures the sight and starts the clock.
void BuildCockpit();

/// secondTrap's handler: moves the clock hand one step.
void ClockTick();

}  // namespace scene
