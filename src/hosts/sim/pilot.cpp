// The test pilot. It tells where the game stands from the phase last entered: the panels wait in
// AwaitPanelChoice, the take-off in TakeOff; the evader's frames follow a RandomWait and the
// attacker's its opening EnemyBurst (firing leaves GunFire or HitTest, which change nothing).
#include "hosts/sim/pilot.h"

#include <cstdlib>
#include <string_view>

#include "game/flow/game.h"
#include "hosts/sim/pilot_tactic.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

using flow::game;
using namespace tactic;

void Hold(int buttonBit, bool down) {
  if (((MouseDriver().buttons & buttonBit) != 0) != down) MouseButton(buttonBit, down);
}

/// +step or -step, whichever brings `at` nearer to `mid` (ties go to +step).
int Toward(int at, int mid, int step) {
  return std::abs(at + step - mid) <= std::abs(at - step - mid) ? step : -step;
}

}  // namespace

Pilot::Pilot(int games, EvaderTactic tactic) : games_(games), tactic_(tactic) {}

void Pilot::BeforeMouseRead() {
  const std::string_view phase = CurrentPhase();
  if (phase == flow::phase::kAwaitPanelChoice) {
    ChooseOnPanel();
  } else if (phase == flow::phase::kTakeOff) {
    TakeOff();
  } else {
    if (phase == flow::phase::kRandomWait || phase == flow::phase::kEvaderPass) attacking_ = false;
    if (phase == flow::phase::kEnemyBurst || phase == flow::phase::kAttackerPass) attacking_ = true;
    Fly();
  }
}

void Pilot::ChooseOnPanel() {
  const MouseDriverState& mouse = MouseDriver();
  if (mouse.buttons != 0) {
    Hold(button::kLeft, false);
    Hold(button::kRight, false);
    return;
  }
  const int label = gamesStarted_ < games_ ? kBeginX : kExitX;
  if (mouse.x != label || mouse.y != kLabelY) {
    MouseMovedTo(label, kLabelY);
    return;
  }
  Hold(button::kLeft, true);
}

void Pilot::TakeOff() {
  Hold(button::kLeft, false);
  if ((MouseDriver().buttons & button::kRight) != 0) return;
  MouseButton(button::kRight, true);
  ++gamesStarted_;
}

void Pilot::Fly() {
  Hold(button::kRight, false);
  Hold(button::kLeft, attacking_ || tactic_ == EvaderTactic::kShoot);
  if (attacking_) return;
  // The mouse at or left of the jet sends it right, at or below it sends it down.
  const bool right = Toward(game.enemyX, kWindowMidX, kStepX) > 0;
  const bool down = Toward(game.enemyY, kWindowMidY, kStepY) > 0;
  MouseMovedTo(right ? game.enemyX - kLead : game.enemyX + kLead,
               down ? game.enemyY + kLead : game.enemyY - kLead);
}

}  // namespace hosts::sim
