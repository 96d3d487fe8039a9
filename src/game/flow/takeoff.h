// The take-off: waits for the right button, plays the run-up and sets up a new game.
#pragma once

namespace flow {

/// Runs from BEGIN to the first sortie.
void TakeOff();
/// The engine's run-up sweep of 181 tones.
void EngineRunUp();

}  // namespace flow
