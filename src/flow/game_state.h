// GameState: the one record of the game's variables. Every field starts at zero; a new game
// resets only spawnOffset, passSeconds, lockedOn and score.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace flow {

/// The packed cursor handed to the mouse driver: hot-spot x and y bytes, then the 16 screen-mask
/// and the 16 cursor-mask words, little-endian, bit 15 the leftmost pixel.
using CursorRecord = std::array<std::uint8_t, 66>;

struct GameState {
  std::int16_t mouseX = 0;       // mouse x at the last MouseRead, pixels
  std::int16_t mouseY = 0;       // mouse y at the last MouseRead, pixels
  std::int16_t leftDown = 0;     // -1 while the left button was down at the last MouseRead
  std::int16_t rightDown = 0;    // -1 while the right button was down at the last MouseRead
  float passStart = 0;           // TimerSeconds at the start of the current timed stretch
  float now = 0;                 // the last TimerSeconds read in a loop
  std::int16_t spawnOffset = 0;  // +20 or -20: the evader's start height alternates
  float passSeconds = 0;         // seconds allowed for each pass
  std::int16_t lockedOn = 0;     // 1 once the attacker lined up and shot the player down
  std::int16_t score = 0;        // points of the current game
  std::int16_t enemyX = 0;       // enemy image's top-left x, pixels
  std::int16_t enemyY = 0;       // enemy image's top-left y, pixels
  std::int16_t enemyDX = 0;      // enemy x step per frame
  std::int16_t enemyDY = 0;      // enemy y step per frame
  std::int16_t passOver = 0;     // 1 once the pass ended before its time ran out
  std::int16_t killPoints = 0;   // what a kill is worth in this pass (50 or 75)
  std::int16_t lastMouseX = 0;   // mouseX seen at the previous attacker frame
  std::int16_t lastMouseY = 0;   // mouseY seen at the previous attacker frame
  std::int16_t waitSeconds = 0;  // length of the current RandomWait, whole seconds
  float clockAngle = 0;          // the cockpit clock hand's turn, degrees (also the burst's rays)
  std::int16_t mouseStatus = 0;  // MouseReset's answer: 0 when no driver answered
  std::string cursorRows;        // the 512-character cursor shape
  std::int16_t cursorHotX = 0;   // cursor hot spot x (7)
  std::int16_t cursorHotY = 0;   // cursor hot spot y (1)
  CursorRecord cursorRecord{};   // the packed cursor handed to the driver
};

/// The game's variables, for the whole run.
extern GameState game;

}  // namespace flow
