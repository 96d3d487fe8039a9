// The evader pass: a jet that steps away from the mouse's x and toward its y, worth 50 points.
#include "game/combat/evader.h"

#include "game/combat/erase_sprite.h"
#include "game/combat/frames.h"
#include "game/combat/pass_steps.h"
#include "game/combat/sortie.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/mouse/mouse_calls.h"
#include "game/scene/sprites.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/timer.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {

constexpr int kEvaderPoints = 50;
constexpr int kSpawnMidY = 55;  // the spawn height is this plus spawnOffset (35 or 75)
// The evader escapes when its corner, before the frame's move, leaves these bounds (pixels).
constexpr int kEscapeLeft = 92;
constexpr int kEscapeRight = 456;
constexpr int kEscapeTop = 20;
constexpr int kEscapeBottom = 108;

bool Escaping() {
  return game.enemyX < kEscapeLeft || game.enemyX > kEscapeRight || game.enemyY < kEscapeTop ||
         game.enemyY > kEscapeBottom;
}

}  // namespace

bool EvaderFrame() {
  const platform::Image& evader = scene::sprites.evader;
  mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
  PollEvents();
  PutJet(evader);
  PutSight();
  SteerFromMouse();
  if (Escaping()) {
    EraseSprite(evader, game.enemyX, game.enemyY);
    PollEvents();
    game.passOver = 1;
    PollEvents();
    return false;
  }
  PollEvents();
  if (!MoveAndFire(evader, kEvaderPoints)) return false;
  // Timed on the reading taken before any gunfire.
  if (TimeIsUp(game.passStart, game.now, game.passSeconds)) return false;
  PollEvents();
  return true;
}

void EvaderPass() {
  platform::EnterPhase(flow::phase::kEvaderPass);
  game.enemyX = platform::ToInteger(platform::Random() * 100 + 150);
  PollEvents();
  game.enemyY = static_cast<std::int16_t>(kSpawnMidY + game.spawnOffset);
  PollEvents();
  game.spawnOffset = static_cast<std::int16_t>(-game.spawnOffset);
  PollEvents();
  RandomWait();
  PollEvents();
  game.passStart = platform::TimerSeconds();
  PollEvents();
  while (EvaderFrame()) PollEvents();
  if (game.passOver == 0) {
    FlyOff(scene::sprites.evader);
    PollEvents();
  }
}

}  // namespace combat
