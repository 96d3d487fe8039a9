// The player's guns and what a hit brings.
//
//   1. GunFire       - two tracers and the gun sound, musicTrap held until the hit test is done
//   2. HitTest       - the window around the sight
//   3. KillSequence  - burst, whistle, falling wreck, points and the score box
#include "combat/gunfire.h"

#include <cstdint>
#include <string>

#include "combat/erase_sprite.h"
#include "combat/pass_steps.h"
#include "flow/game.h"
#include "flow/game_state.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"
#include "scene/sprites.h"

namespace combat {

using flow::game;
using platform::PollEvents;

namespace {

// The tracers run from the lower corners of the view to either side of the sight's centre.
constexpr platform::Point kLeftGun{200, 135};
constexpr platform::Point kLeftAim{315, 82};
constexpr platform::Point kRightGun{440, 135};
constexpr platform::Point kRightAim{322, 82};
constexpr int kTracerColour = 8;
constexpr std::uint16_t kDashed = 0xFF00;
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

void GunFire() {
  platform::EnterPhase(flow::phase::kGunFire);
  platform::DrawLine(kLeftGun, kLeftAim, kTracerColour, kDashed);
  PollEvents();
  platform::DrawLine(kRightGun, kRightAim, kTracerColour, kDashed);
  PollEvents();
  platform::musicTrap.Stop();
  PollEvents();
  platform::Tone(40, 0);
  PollEvents();
  platform::PlayMusic(scene::gunTune);
  PollEvents();
  platform::DrawLine(kLeftGun, kLeftAim, 0, kSolid);
  PollEvents();
  platform::DrawLine(kRightGun, kRightAim, 0, kSolid);
  PollEvents();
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
