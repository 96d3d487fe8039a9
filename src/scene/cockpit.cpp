// The cockpit: the canopy frame, the sight, the two gauges, the hood and the score box, drawn once
// on page 0; then the clock, whose hand ClockTick moves once a second.
//
//   1. Frame and sight   - windscreen outline, struts, the body's paint, the sight's capture
//   2. Gauges, hood, box - the clock, the left gauge, the hood, the score box
//   3. The clock         - its start and ClockTick
#include "scene/cockpit.h"

#include "flow/game.h"
#include "flow/game_state.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "scene/sprites.h"
#include "scene/turtle_text.h"

namespace scene {

using platform::DrawCircle;
using platform::DrawLine;
using platform::DrawLineTo;
using platform::Paint;
using platform::PollEvents;

namespace {

constexpr int kOutline = 8;    // dark grey: frame, struts, gauges, hood
constexpr int kBody = 3;       // cyan
constexpr int kSightGrey = 7;  // light grey
constexpr int kRing = 4;       // red: gauge rings and the clock hand
constexpr int kFace = 10;      // light green: gauge faces

constexpr platform::Point kClockCentre{575, 171};
constexpr platform::Point kGaugeCentre{65, 171};

/// The clock hand's step, degrees a second (negative: clockwise).
constexpr float kHandStep = -6;
/// Below this turn the hand starts again from upright.
constexpr float kLastTurn = -354;

// ---- 1. Frame and sight ----------------------------------------------------------------------

void CanopyFrame() {
  DrawLine({89, 15}, {550, 15}, kOutline);
  PollEvents();
  DrawLineTo({619, 145}, kOutline);
  PollEvents();
  DrawLineTo({520, 145}, kOutline);
  PollEvents();
  DrawLineTo({500, 135}, kOutline);
  PollEvents();
  DrawLineTo({140, 135}, kOutline);
  PollEvents();
  DrawLineTo({120, 145}, kOutline);
  PollEvents();
  DrawLineTo({19, 145}, kOutline);
  PollEvents();
  DrawLineTo({89, 15}, kOutline);
  PollEvents();
  DrawLine({0, 125}, {49, 20}, kOutline);
  PollEvents();
  DrawLine({49, 20}, {0, 30}, kOutline);
  PollEvents();
  DrawLine({639, 125}, {569, 20}, kOutline);
  PollEvents();
  DrawLine({569, 20}, {639, 30}, kOutline);
  PollEvents();
  Paint({71, 0}, kBody, kOutline);
  PollEvents();
}

void GunSight() {
  DrawLine({319, 60}, {319, 70}, kSightGrey);
  PollEvents();
  DrawLine({319, 90}, {319, 100}, kSightGrey);
  PollEvents();
  DrawLine({280, 80}, {300, 80}, kSightGrey);
  PollEvents();
  DrawLine({340, 80}, {360, 80}, kSightGrey);
  PollEvents();
  platform::CaptureImage({280, 60}, {360, 100}, sprites.sight);
  PollEvents();
}

// ---- 2. Gauges, hood, box --------------------------------------------------------------------

void ClockGauge() {
  DrawCircle(kClockCentre, 30, kOutline);
  PollEvents();
  DrawCircle(kClockCentre, 29, kOutline);
  PollEvents();
  DrawCircle(kClockCentre, 36, kOutline);
  PollEvents();
  Paint({575, 157}, kRing, kOutline);
  PollEvents();
  Paint(kClockCentre, kFace, kOutline);
  PollEvents();
  DrawLine({575, 160}, {575, 162}, kOutline);
  PollEvents();
  DrawLine({575, 180}, {575, 182}, kOutline);
  PollEvents();
  DrawLine({548, 171}, {551, 171}, kOutline);
  PollEvents();
  DrawLine({599, 171}, {602, 171}, kOutline);
  PollEvents();
  DrawLine(kClockCentre, {575, 161}, kRing);
  PollEvents();
}

void LeftGauge() {
  DrawCircle(kGaugeCentre, 36, kOutline);
  PollEvents();
  DrawCircle(kGaugeCentre, 29, kOutline);
  PollEvents();
  Paint(kGaugeCentre, kFace, kOutline);
  PollEvents();
  Paint({65, 157}, kRing, kOutline);
  PollEvents();
  DrawCircle(kGaugeCentre, 4, kOutline);
  PollEvents();
  Paint(kGaugeCentre, kOutline, kOutline);
  PollEvents();
  DrawLine({50, 171}, {80, 171}, kOutline);
  PollEvents();
  DrawLine({50, 169}, {50, 173}, kOutline);
  PollEvents();
  DrawLine({80, 169}, {80, 173}, kOutline);
  PollEvents();
}

void Hood() {
  DrawLine({120, 190}, {150, 140}, kOutline);
  PollEvents();
  DrawLineTo({490, 140}, kOutline);
  PollEvents();
  DrawLineTo({520, 190}, kOutline);
  PollEvents();
  DrawLineTo({480, 150}, kOutline);
  PollEvents();
  DrawLineTo({160, 150}, kOutline);
  PollEvents();
  DrawLineTo({120, 190}, kOutline);
  PollEvents();
  Paint({320, 141}, kOutline, kOutline);
  PollEvents();
}

void ScoreBox() {
  platform::FillBox({249, 162}, {392, 180}, kOutline);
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
