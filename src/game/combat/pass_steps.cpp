/*
 * Draws, steers and moves the enemy by one frame through the shared game record. SteerFromMouse
 * sets the step from the last mouse reading, so a pass reads the mouse first. MoveAndFire then
 * draws before it applies that step, so when the guns fire the stored position is already one step
 * ahead of the picture.
 */
#include "game/combat/pass_steps.h"

#include "game/combat/gunfire.h"
#include "game/flow/game_state.h"
#include "game/scene/sprites.h"
#include "platform/machine.h"
#include "platform/timer.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {
constexpr int kSideStep = 6;    // pixels a frame, away from the mouse's x
constexpr int kUpDownStep = 3;  // pixels a frame, toward the mouse's y
}  // namespace

void PutSight() {
  platform::PutImage(scene::kSightAt, scene::sprites.sight, platform::PutMode::Or);
  PollEvents();
}

void PutJet(const platform::Image& jet) {
  platform::PutImage({game.enemyX, game.enemyY}, jet, platform::PutMode::Pset);
  PollEvents();
}

void SteerFromMouse() {
  game.enemyDX = game.mouseX > game.enemyX ? -kSideStep : kSideStep;
  PollEvents();
  game.enemyDY = game.mouseY >= game.enemyY ? kUpDownStep : -kUpDownStep;
  PollEvents();
}

bool MoveAndFire(const platform::Image& jet, std::int16_t points) {
  PutJet(jet);
  game.enemyX += game.enemyDX;
  PollEvents();
  game.enemyY += game.enemyDY;
  PollEvents();
  game.now = platform::TimerSeconds();
  PollEvents();
  if (game.leftDown == -1) {
    // Set before GunFire, because a kill is worked out inside that call.
    game.killPoints = points;
    PollEvents();
    GunFire();
    PollEvents();
  }
  if (game.passOver == 1) return false;
  PollEvents();
  return true;
}

bool TimeIsUp(float start, float now, float limit) {
  // Strictly more: with a limit of 20, a reading exactly 20 seconds on gives false.
  return platform::ElapsedSeconds(start, now) > limit;
}

}  // namespace combat
