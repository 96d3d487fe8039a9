// Steps that the two passes, the fly-off and the gunfire share.
#pragma once

#include "platform/display.h"

namespace combat {

/// The gun sight's fixed top-left corner; it is always put by Or.
inline constexpr platform::Point kSightAt{280, 60};

/// Puts the sight at its place by Or, then polls.
void PutSight();

/// Puts a jet image (or the wreck) at (enemyX, enemyY) by Pset, then polls.
void PutJet(const platform::Image& jet);

/// The evader's steering: enemyDX away from the mouse's x (-6 or +6, equal gives +6), then
/// enemyDY toward its y (+3 or -3, equal gives +3); two steps.
void SteerFromMouse();

/// Whether more than `limit` seconds lie between two TimerSeconds readings, midnight included.
bool TimeIsUp(float start, float now, float limit);

}  // namespace combat
