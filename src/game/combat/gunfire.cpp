// The guns and what a hit brings.
//
//   1. GunFire       - a tracer burst, the hit test, musicTrap held until the hit test is done
//   2. HitTest       - the window around the sight
//   3. KillSequence  - burst, whistle, falling wreck, points and the score box
#include "game/combat/gunfire.h"

#include <cstdint>
#include <string>

#include "game/combat/erase_sprite.h"
#include "game/combat/pass_steps.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/scene/colours.h"
#include "game/scene/sprites.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {

// The player's tracers run from the lower corners of the view to either side of the sight's
// centre. The guns sit on the row just above the windscreen's lower rim (y 135), not on it, so
// the solid erasing lines clear sky only and leave the frame whole; a line from there has as many
// pixels as one from the rim, so a burst takes the same time.
constexpr Tracers kPlayerTracers{{200, 134}, {315, 82}, {440, 134}, {322, 82}};
constexpr std::uint16_t kDashed = 0xFF00;  // 8 pixels on, 8 off
constexpr std::uint16_t kSolid = 0xFFFF;

// A hit: the jet's corner strictly inside x 250-296 and y 62-66 (pixels).
constexpr int kHitLeft = 250;
constexpr int kHitRight = 296;
constexpr int kHitTop = 62;
constexpr int kHitBottom = 66;

constexpr platform::Point kBurstAt{254, 42};
constexpr int kBurstPuts = 12;    // by Xor: the burst flickers six times and leaves no trace
constexpr int kWreckDrift = 4;    // pixels right a step of the fall
constexpr int kWreckSink = 3;     // pixels down a step of the fall
constexpr int kWreckLastY = 104;  // the fall goes on while the wreck's corner is at or above this

}  // namespace

// ---- 1. GunFire ------------------------------------------------------------------------------

void TracerBurst(const Tracers& t) {
  platform::DrawLine(t.leftGun, t.leftAim, scene::colour::kForeground, kDashed);
  PollEvents();
  platform::DrawLine(t.rightGun, t.rightAim, scene::colour::kForeground, kDashed);
  PollEvents();
  platform::musicTrap.Stop();
  PollEvents();
  platform::Tone(40, 0);
  PollEvents();
  platform::PlayMusic(scene::gunTune);
  PollEvents();
  platform::DrawLine(t.leftGun, t.leftAim, scene::colour::kSky, kSolid);
  PollEvents();
  platform::DrawLine(t.rightGun, t.rightAim, scene::colour::kSky, kSolid);
  PollEvents();
}

void GunFire() {
  platform::EnterPhase(flow::phase::kGunFire);
  TracerBurst(kPlayerTracers);
  HitTest();
  PollEvents();
  platform::musicTrap.On();
  PollEvents();
}

// ---- 2. HitTest ------------------------------------------------------------------------------

void HitTest() {
  platform::EnterPhase(flow::phase::kHitTest);
  if (game.enemyX > kHitLeft && game.enemyX < kHitRight && game.enemyY > kHitTop &&
      game.enemyY < kHitBottom) {
    KillSequence();
  }
  PollEvents();
}

// ---- 3. KillSequence -------------------------------------------------------------------------

void KillSequence() {
  platform::EnterPhase(flow::phase::kKillSequence);
  const platform::Image& wreck = scene::sprites.wreck;
  game.passOver = 1;
  PollEvents();
  platform::Tone(40, 12);
  PollEvents();
  for (int put = 0; put < kBurstPuts; ++put) {
    platform::PutImage(kBurstAt, scene::sprites.burst, platform::PutMode::Xor);
    PollEvents();
  }
  // The falling whistle, 200 Hz down to 50 Hz.
  for (int hz = 200; hz >= 50; --hz) {
    platform::Tone(hz, 0.1f);
    PollEvents();
  }
  // Both jets have the same box, so the evader's image clears either.
  EraseSprite(scene::sprites.evader, game.enemyX, game.enemyY);
  PollEvents();
  PutJet(wreck);
  platform::musicTrap.Stop();
  PollEvents();
  platform::Tone(40, 0);
  PollEvents();
  platform::PlayMusic(scene::fallTune);
  PollEvents();
  while (game.enemyY <= kWreckLastY) {
    game.enemyX += kWreckDrift;
    PollEvents();
    PutJet(wreck);
    PutSight();
    game.enemyY += kWreckSink;
    PollEvents();
  }
  // Three pixels below the last wreck drawn; its blank top rows make this clear it all.
  EraseSprite(wreck, game.enemyX, game.enemyY);
  PollEvents();
  game.score += game.killPoints;
  PollEvents();
  if (platform::Tracing()) {
    platform::Trace("kill " + std::to_string(game.killPoints) + " " + std::to_string(game.score));
  }
  platform::Locate(22, 38);
  PollEvents();
  platform::PrintUsing("####", game.score);
  PollEvents();
  platform::musicTrap.On();
  PollEvents();
}

}  // namespace combat
