// The cockpit: the canopy frame, the sight, the two gauges, the hood and the score box, drawn once
// on page 0; then the clock, whose hand ClockTick moves once a second.
//
//   1. Frame and sight   - windscreen outline, struts, the body's paint, the sight's capture
//   2. Gauges, hood, box - the clock, the left gauge, the hood, the score box
//   3. The clock         - its start and ClockTick
#include "game/scene/cockpit.h"

#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/scene/colours.h"
#include "game/scene/sprites.h"
#include "game/scene/turtle_text.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"

namespace scene {

using platform::DrawCircle;
using platform::DrawLine;
using platform::DrawLineTo;
using platform::Paint;
using platform::PollEvents;

namespace {

using colour::kBody;
using colour::kFace;
using colour::kForeground;  // the frame, the struts, the gauges' outlines, the hood, the score box
using colour::kRing;

constexpr platform::Point kClockCentre{575, 171};
constexpr platform::Point kGaugeCentre{65, 171};

/// The clock hand's step, degrees a second (negative: clockwise).
constexpr float kHandStep = -6;
/// Below this turn the hand starts again from upright.
constexpr float kLastTurn = -354;

// ---- 1. Frame and sight ----------------------------------------------------------------------

void CanopyFrame() {
  DrawLine({89, 15}, {550, 15}, kForeground);
  PollEvents();
  DrawLineTo({619, 145}, kForeground);
  PollEvents();
  DrawLineTo({520, 145}, kForeground);
  PollEvents();
  DrawLineTo({500, 135}, kForeground);
  PollEvents();
  DrawLineTo({140, 135}, kForeground);
  PollEvents();
  DrawLineTo({120, 145}, kForeground);
  PollEvents();
  DrawLineTo({19, 145}, kForeground);
  PollEvents();
  DrawLineTo({89, 15}, kForeground);
  PollEvents();
  DrawLine({0, 125}, {49, 20}, kForeground);
  PollEvents();
  DrawLine({49, 20}, {0, 30}, kForeground);
  PollEvents();
  DrawLine({639, 125}, {569, 20}, kForeground);
  PollEvents();
  DrawLine({569, 20}, {639, 30}, kForeground);
  PollEvents();
  Paint({71, 0}, kBody, kForeground);
  PollEvents();
}

void GunSight() {
  DrawLine({319, 60}, {319, 70}, colour::kSight);
  PollEvents();
  DrawLine({319, 90}, {319, 100}, colour::kSight);
  PollEvents();
  DrawLine({280, 80}, {300, 80}, colour::kSight);
  PollEvents();
  DrawLine({340, 80}, {360, 80}, colour::kSight);
  PollEvents();
  platform::CaptureImage(kSightAt, kSightBottomRight, sprites.sight);
  PollEvents();
}

// ---- 2. Gauges, hood, box --------------------------------------------------------------------

void ClockGauge() {
  DrawCircle(kClockCentre, 30, kForeground);
  PollEvents();
  DrawCircle(kClockCentre, 29, kForeground);
  PollEvents();
  DrawCircle(kClockCentre, 36, kForeground);
  PollEvents();
  Paint({575, 157}, kRing, kForeground);
  PollEvents();
  Paint(kClockCentre, kFace, kForeground);
  PollEvents();
  DrawLine({575, 160}, {575, 162}, kForeground);
  PollEvents();
  DrawLine({575, 180}, {575, 182}, kForeground);
  PollEvents();
  DrawLine({548, 171}, {551, 171}, kForeground);
  PollEvents();
  DrawLine({599, 171}, {602, 171}, kForeground);
  PollEvents();
  DrawLine(kClockCentre, {575, 161}, kRing);
  PollEvents();
}

void LeftGauge() {
  DrawCircle(kGaugeCentre, 36, kForeground);
  PollEvents();
  DrawCircle(kGaugeCentre, 29, kForeground);
  PollEvents();
  Paint(kGaugeCentre, kFace, kForeground);
  PollEvents();
  Paint({65, 157}, kRing, kForeground);
  PollEvents();
  DrawCircle(kGaugeCentre, 4, kForeground);
  PollEvents();
  Paint(kGaugeCentre, kForeground, kForeground);
  PollEvents();
  DrawLine({50, 171}, {80, 171}, kForeground);
  PollEvents();
  DrawLine({50, 169}, {50, 173}, kForeground);
  PollEvents();
  DrawLine({80, 169}, {80, 173}, kForeground);
  PollEvents();
}

void Hood() {
  DrawLine({120, 190}, {150, 140}, kForeground);
  PollEvents();
  DrawLineTo({490, 140}, kForeground);
  PollEvents();
  DrawLineTo({520, 190}, kForeground);
  PollEvents();
  DrawLineTo({480, 150}, kForeground);
  PollEvents();
  DrawLineTo({160, 150}, kForeground);
  PollEvents();
  DrawLineTo({120, 190}, kForeground);
  PollEvents();
  Paint({320, 141}, kForeground, kForeground);
  PollEvents();
}

void ScoreBox() {
  platform::FillBox({249, 162}, {392, 180}, kForeground);
  PollEvents();
  platform::Locate(22, 35);
  PollEvents();
  platform::PrintText("   0000000   ", false);
  PollEvents();
}

// ---- 3. The clock ----------------------------------------------------------------------------

void StartClock() {
  platform::secondTrap.On();
  PollEvents();
  platform::secondTrap.Bind(ClockTick, "ClockTick", 1);
  PollEvents();
  flow::game.clockAngle = 0;
  PollEvents();
}

}  // namespace

void BuildCockpit() {
  platform::EnterPhase(flow::phase::kBuildCockpit);
  CanopyFrame();
  GunSight();
  ClockGauge();
  LeftGauge();
  Hood();
  ScoreBox();
  StartClock();
}

void ClockTick() {
  float& turn = flow::game.clockAngle;
  platform::SetPixel(kClockCentre);
  PollEvents();
  platform::TurtleDraw(WithNumber("TA=", turn) + "C10NU8");
  PollEvents();
  if (turn < kLastTurn) turn = 0;
  PollEvents();
  turn = turn + kHandStep;
  PollEvents();
  platform::TurtleDraw(WithNumber("TA=", turn) + "C4NU8");
  PollEvents();
}

}  // namespace scene
