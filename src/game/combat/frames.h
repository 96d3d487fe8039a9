// One frame of each pass: the pass loops repeat them, and tests drive them one at a time.
#pragma once

namespace combat {

/// One evader frame: mouse, puts, steps, escape test, move, fire, end tests. False once the pass
/// has ended (escape or kill: passOver 1; time-out: passOver 0).
bool EvaderFrame();
/// One attacker frame: mouse, puts, steps, closing and lock-on, escape test, move, fire, end
/// tests. False once the pass has ended (shot down or kill: passOver 1; escape or time-out: 0).
bool AttackerFrame();

}  // namespace combat
