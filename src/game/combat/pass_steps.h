// Steps that the two passes, the fly-off and the gunfire share.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace combat {

/// Puts the sight at its place by Or, then polls.
void PutSight();

/// Puts a jet image (or the wreck) at (enemyX, enemyY) by Pset, then polls.
void PutJet(const platform::Image& jet);

/// The evader's steering: enemyDX away from the mouse's x (-6 or +6, equal gives +6), then
/// enemyDY toward its y (+3 or -3, equal gives +3); two steps.
void SteerFromMouse();

/// The tail both pass frames share: the jet put again by Pset, the move by (enemyDX, enemyDY),
/// `now` read, and with the left button down killPoints set to `points` and GunFire. False when
/// a kill ended the pass (passOver 1), else true; five steps without firing.
bool MoveAndFire(const platform::Image& jet, std::int16_t points);

/// Whether more than `limit` seconds lie between two TimerSeconds readings, midnight included.
bool TimeIsUp(float start, float now, float limit);

}  // namespace combat
