// The attacker pass: spawn and opening fire, the frames in which the jet closes on the sight, the
// fly-off, and the player shot down when the jet lines up.
//
//   1. The pass     - AttackerPass and its frame
//   2. Its gunfire  - EnemyBurst
//   3. Shot down    - ShotDown
#include "game/combat/attacker.h"

#include <cstdint>

#include "game/combat/busy_pause.h"
#include "game/combat/erase_sprite.h"
#include "game/combat/frames.h"
#include "game/combat/gunfire.h"
#include "game/combat/pass_steps.h"
#include "game/combat/sortie.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/flow/program.h"
#include "game/mouse/mouse_calls.h"
#include "game/scene/colours.h"
#include "game/scene/sprites.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {

constexpr int kAttackerPoints = 75;
constexpr int kSpawnY = 30;
constexpr int kOpeningBursts = 6;
constexpr int kBurstPauseCount = 2001;  // BusyPause iterations after each burst
// Closing on the lock box: the corner x 259-284, y 63-67; outside it the jet closes 4 px in x
// and 2 px in y a frame.
constexpr int kLockLeft = 259;
constexpr int kLockRight = 284;
constexpr int kLockTop = 63;
constexpr int kLockBottom = 67;
constexpr int kCloseX = 4;
constexpr int kCloseY = 2;
// The attacker escapes when its corner, after the closing step, leaves these bounds (pixels).
constexpr int kEscapeLeft = 90;
constexpr int kEscapeRight = 458;
constexpr int kEscapeTop = 16;
constexpr int kEscapeBottom = 110;

bool Escaping() {
  return game.enemyX < kEscapeLeft || game.enemyX > kEscapeRight || game.enemyY < kEscapeTop ||
         game.enemyY > kEscapeBottom;
}

}  // namespace

// ---- 1. The pass -----------------------------------------------------------------------------

bool AttackerFrame() {
  const platform::Image& attacker = scene::sprites.attacker;
  mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
  PollEvents();
  PutJet(attacker);
  PutSight();
  if (game.mouseX != game.lastMouseX || game.mouseY != game.lastMouseY) {
    SteerFromMouse();
  } else {
    game.enemyDX = 0;
    PollEvents();
    game.enemyDY = 0;
    PollEvents();
  }
  if (game.enemyX < kLockLeft) {
    game.enemyX += kCloseX;
  } else if (game.enemyX > kLockRight) {
    game.enemyX -= kCloseX;
  } else {
    game.lockedOn = 1;
  }
  PollEvents();
  if (game.enemyY < kLockTop) {
    game.enemyY += kCloseY;
    game.lockedOn = 0;
  } else if (game.enemyY > kLockBottom) {
    game.enemyY -= kCloseY;
    game.lockedOn = 0;
  } else if (game.lockedOn == 1) {
    PollEvents();
    ShotDown();
    PollEvents();
    return false;
  } else {
    game.lockedOn = 0;
  }
  PollEvents();
  if (Escaping()) {
    EraseSprite(attacker, game.enemyX, game.enemyY);
    PollEvents();
    return false;
  }
  PollEvents();
  if (!MoveAndFire(attacker, kAttackerPoints)) return false;  // a kill: the mouse is not kept
  game.lastMouseX = game.mouseX;
  PollEvents();
  game.lastMouseY = game.mouseY;
  PollEvents();
  if (TimeIsUp(game.passStart, game.now, game.passSeconds)) return false;
  PollEvents();
  return true;
}

void AttackerPass() {
  platform::EnterPhase(flow::phase::kAttackerPass);
  // passStart was set by the caller, so the opening fire counts against the pass's time.
  game.enemyX = platform::ToInteger(platform::Random() * 330 + 80);
  PollEvents();
  game.enemyY = kSpawnY;
  PollEvents();
  PutJet(scene::sprites.attacker);
  for (int burst = 0; burst < kOpeningBursts; ++burst) {
    EnemyBurst();
    PollEvents();
    BusyPause(kBurstPauseCount);
    PollEvents();
  }
  while (AttackerFrame()) PollEvents();
  if (game.passOver == 0) {
    FlyOff(scene::sprites.attacker);
    PollEvents();
  }
  EndOfSortie();
  PollEvents();
}

// ---- 2. Its gunfire --------------------------------------------------------------------------

void EnemyBurst() {
  platform::EnterPhase(flow::phase::kEnemyBurst);
  constexpr int kAimY = 134;  // the tracers meet below the view, toward the player
  const platform::Point aim{game.enemyX + 45, kAimY};
  const Tracers tracers{
      {game.enemyX + 32, game.enemyY + 22}, aim, {game.enemyX + 58, game.enemyY + 22}, aim};
  PollEvents();
  TracerBurst(tracers);
  platform::musicTrap.On();
  PollEvents();
}

// ---- 3. Shot down ----------------------------------------------------------------------------

void ShotDown() {
  platform::EnterPhase(flow::phase::kShotDown);
  if (platform::Tracing()) platform::Trace("shotdown");
  constexpr int kFinalBursts = 9;
  constexpr int kFlashes = 5;
  constexpr int kFlashPauseCount = 501;
  for (int burst = 0; burst < kFinalBursts; ++burst) {
    EnemyBurst();
    PollEvents();
    BusyPause(kBurstPauseCount);
    PollEvents();
  }
  platform::Tone(40, 0);
  PollEvents();
  for (int flash = 0; flash < kFlashes; ++flash) {
    platform::SetColours(scene::colour::kForeground, scene::colour::kFlashSky);
    PollEvents();
    BusyPause(kFlashPauseCount);
    PollEvents();
    platform::SetColours(scene::colour::kForeground, scene::colour::kSkyBlue);
    PollEvents();
  }
  EraseSprite(scene::sprites.attacker, game.enemyX, game.enemyY);
  PollEvents();
  PutSight();
  // The crash: a sweep from 2000 Hz down to 700 Hz, each tone 650/f ticks.
  for (int hz = 2000; hz >= 700; hz -= 10) {
    platform::Tone(hz, 650.0f / static_cast<float>(hz));
    PollEvents();
  }
  platform::Tone(90, 9);
  PollEvents();
  platform::Tone(67, 16);
  PollEvents();
  flow::Delay(3);
  PollEvents();
  game.passOver = 1;
  PollEvents();
}

}  // namespace combat
