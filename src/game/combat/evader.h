// The evader pass: a jet that steps away from the mouse's x and toward its y, worth 50 points.
#pragma once

namespace combat {

/// Spawn, random wait, the evader's frames, and the fly-off after a time-out.
void EvaderPass();

}  // namespace combat
