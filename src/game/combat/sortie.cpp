// The sortie cycle and what lies between the passes: the random wait, the fly-off, the
// bookkeeping after each sortie, and the drone refill.
#include "game/combat/sortie.h"

#include "game/combat/attacker.h"
#include "game/combat/busy_pause.h"
#include "game/combat/erase_sprite.h"
#include "game/combat/evader.h"
#include "game/combat/gunfire.h"
#include "game/combat/pass_steps.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/mouse/mouse_calls.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {

constexpr int kWaitPauseCount = 2001;  // BusyPause iterations in each turn of the wait
constexpr int kFlyOffStep = 4;         // pixels a fly-off step, sideways
constexpr int kFlyOffTurnX = 320;      // a jet right of this leaves to the right
constexpr int kFlyOffRightStop = 456;  // the fly-off stops at or beyond these x
constexpr int kFlyOffLeftStop = 90;
constexpr float kShortestPass = 4;  // seconds; a shorter pass ends the game

}  // namespace

void SortieLoop() {
  platform::EnterPhase(flow::phase::kSortieLoop);
  do {
    EvaderPass();
    PollEvents();
    RandomWait();
    PollEvents();
    game.passOver = 0;
    PollEvents();
    game.passStart = platform::TimerSeconds();
    PollEvents();
    AttackerPass();
    PollEvents();
  } while (!GameOver());
}

void RandomWait() {
  platform::EnterPhase(flow::phase::kRandomWait);
  game.waitSeconds = platform::ToInteger(platform::Random() * 8);
  PollEvents();
  game.passStart = platform::TimerSeconds();
  PollEvents();
  do {
    mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
    PollEvents();
    if (game.leftDown == -1) {
      GunFire();
      PollEvents();
    }
    BusyPause(kWaitPauseCount);
    PollEvents();
    game.now = platform::TimerSeconds();
    PollEvents();
  } while (!TimeIsUp(game.passStart, game.now, game.waitSeconds));
}

void FlyOff(const platform::Image& jet) {
  platform::EnterPhase(flow::phase::kFlyOff);
  game.enemyDX = game.enemyX > kFlyOffTurnX ? kFlyOffStep : -kFlyOffStep;
  PollEvents();
  for (;;) {
    game.enemyX += game.enemyDX;
    PollEvents();
    if (game.enemyX >= kFlyOffRightStop || game.enemyX <= kFlyOffLeftStop) break;
    PutSight();
    PutJet(jet);
  }
  EraseSprite(jet, game.enemyX, game.enemyY);
  PollEvents();
}

void EndOfSortie() {
  platform::EnterPhase(flow::phase::kEndOfSortie);
  game.passOver = 0;
  PollEvents();
  game.passSeconds = game.passSeconds - 1;
  PollEvents();
  // The decision: GameOver() reads it off passSeconds and lockedOn, which no handler changes
  // before SortieLoop asks.
  PollEvents();
}

bool GameOver() {
  return !(game.passSeconds >= kShortestPass && game.lockedOn != 1);
}

void DroneRefill() {
  platform::PlayMusic("MB XdroneTune;");
  PollEvents();
}

}  // namespace combat
