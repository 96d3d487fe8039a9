// The program: start-up, the phases in their fixed order, and the ways out.
#pragma once

#include <cstdint>

namespace flow {

/// Counted notes left in the music queue when musicTrap fires; both tune refills (IdleRefill,
/// DroneRefill) are bound with it.
inline constexpr int kMusicThreshold = 3;

/// Esc trap, close handler and the mouse test; ends the program when no driver answers.
void StartUp();

/// The three-line message on the text screen when no mouse driver answers; ends the program.
void NoMouseMessage();

/// Waits until more than n seconds of TimerSeconds have passed, polling events meanwhile.
void Delay(std::int16_t seconds);

/// Resets every variable of the program to its start value (GameState, images, tunes).
void ResetProgramData();

}  // namespace flow
