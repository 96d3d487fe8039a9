// The test pilot's tactic in numbers: where it chooses on a panel and how it herds an evader into
// the hit window. The page's tests fly the same tactic and read these numbers from this file
// (tests/hosts/web/page/browser.mjs), so each stands once: one `constexpr int kName = NUMBER;` a
// line.
#pragma once

namespace hosts::sim::tactic {

// Panel labels along the cursor's strip (pixels): BEGIN lies left of x 288, EXIT right of 330.
constexpr int kBeginX = 250;
constexpr int kExitX = 360;
constexpr int kLabelY = 95;

// The middle of the hit window for the jet's corner, x 251-295 and y 63-65.
constexpr int kWindowMidX = 273;
constexpr int kWindowMidY = 64;
// The evader's step each frame: 6 pixels away from the mouse's x, 3 toward its y.
constexpr int kStepX = 6;
constexpr int kStepY = 3;
// How far from the jet the mouse is put to steer it; the driver keeps it in the flight range.
constexpr int kLead = 12;

}  // namespace hosts::sim::tactic
