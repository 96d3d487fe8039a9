// GameState: the one record of the game's variables, written once as a field table. The struct,
// the reset of a new program, the snapshot's "state" and the tests' printer all expand the table,
// so a field added here is in every one of them. Every field starts at zero; a new game resets only
// spawnOffset, passSeconds, lockedOn and score (the take-off's steps).
#pragma once

#include <cstdint>
#include <string>

#include "platform/mouse_driver.h"

namespace flow {

// X(type, name, meaning), in the order of the snapshot's "state".
#define KORVELIN_GAME_STATE(X)                                                           \
  X(std::int16_t, mouseX, "mouse x at the last MouseRead, pixels")                       \
  X(std::int16_t, mouseY, "mouse y at the last MouseRead, pixels")                       \
  X(std::int16_t, leftDown, "-1 while the left button was down at the last MouseRead")   \
  X(std::int16_t, rightDown, "-1 while the right button was down at the last MouseRead") \
  X(float, passStart, "TimerSeconds at the start of the current timed stretch")          \
  X(float, now, "the last TimerSeconds read in a loop")                                  \
  X(std::int16_t, spawnOffset, "+20 or -20: the evader's start height alternates")       \
  X(float, passSeconds, "seconds allowed for each pass")                                 \
  X(std::int16_t, lockedOn, "1 once the attacker lined up and shot the player down")     \
  X(std::int16_t, score, "points of the current game")                                   \
  X(std::int16_t, enemyX, "enemy image's top-left x, pixels")                            \
  X(std::int16_t, enemyY, "enemy image's top-left y, pixels")                            \
  X(std::int16_t, enemyDX, "enemy x step per frame")                                     \
  X(std::int16_t, enemyDY, "enemy y step per frame")                                     \
  X(std::int16_t, passOver, "1 once the pass ended before its time ran out")             \
  X(std::int16_t, killPoints, "what a kill is worth in this pass (50 or 75)")            \
  X(std::int16_t, lastMouseX, "mouseX seen at the previous attacker frame")              \
  X(std::int16_t, lastMouseY, "mouseY seen at the previous attacker frame")              \
  X(std::int16_t, waitSeconds, "length of the current RandomWait, whole seconds")        \
  X(float, clockAngle, "the cockpit clock hand's turn, degrees (also the burst's rays)") \
  X(std::int16_t, mouseStatus, "MouseReset's answer: 0 when no driver answered")         \
  X(std::string, cursorRows, "the 512-character cursor shape")                           \
  X(std::int16_t, cursorHotX, "cursor hot spot x (7)")                                   \
  X(std::int16_t, cursorHotY, "cursor hot spot y (1)")                                   \
  X(platform::CursorRecord, cursorRecord, "the packed cursor handed to the driver")

struct GameState {
#define KORVELIN_GAME_FIELD(type, name, meaning) type name{};
  KORVELIN_GAME_STATE(KORVELIN_GAME_FIELD)
#undef KORVELIN_GAME_FIELD
  friend bool operator==(const GameState&, const GameState&) = default;
};

/// The game's variables, for the whole run.
extern GameState game;

/// Sets every field to its start value, zero or empty: the state of a program just started.
void ResetGameState();

}  // namespace flow
