// Pacing against the wall clock: the wait until emulated time is due at each speed, speed
// changes without a jump, the clamp to 50-200%, the hold of a pause, the rebase after a stall (no
// catching up) and the sound due by the wall clock.
#include <gtest/gtest.h>

#include <cmath>

#include "fake_wall_clock.h"
#include "hosts/realtime/pacer.h"

namespace {

using hosts::realtime::Pacer;
using platform::Cycles;
using platform::kCyclesPerSecond;
using testing_support::FakeWallClock;

constexpr Cycles Ms(double ms) {
  return static_cast<Cycles>(ms * kCyclesPerSecond / 1000);
}

class PacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = 5000;  // the clock's origin is its own
    pacer.Rebase(0);
  }
  FakeWallClock clock;
  Pacer pacer{clock};
};

TEST_F(PacerTest, EmulatedTimeIsDueAtTheSpeedChosen) {
  struct {
    int speed;
    double emulatedMs;
    double waitMs;
  } cases[] = {{100, 1000, 1000}, {50, 1000, 2000}, {200, 1000, 500},
               {125, 10, 8},      {75, 3, 4},       {800, 1000, 125}};
  for (const auto& c : cases) {
    pacer.SetSpeed(c.speed);
    pacer.Rebase(0);
    EXPECT_NEAR(pacer.WaitFor(Ms(c.emulatedMs)), c.waitMs, 1e-6) << c.speed << "%";
  }
}

TEST_F(PacerTest, SpeedsOutsideFiftyToEightHundredAreClamped) {
  struct {
    int asked, got;
  } cases[] = {{49, 50},   {0, 50},    {-100, 50}, {50, 50},
               {200, 200}, {800, 800}, {801, 800}, {10000, 800}};
  for (const auto& c : cases) {
    pacer.SetSpeed(c.asked);
    EXPECT_EQ(pacer.speed(), c.got) << c.asked;
  }
}

TEST_F(PacerTest, ASpeedChangeGoesOnFromWhereTheClockHadEmulatedTime) {
  clock.now += 300;  // 300 ms of emulated time due at 100%
  pacer.SetSpeed(200);
  EXPECT_EQ(pacer.EmulatedAt(clock.now), Ms(300));
  EXPECT_NEAR(pacer.WaitFor(Ms(400)), 50, 1e-6);  // 100 ms more at double speed
  clock.now += 50;
  pacer.SetSpeed(50);
  EXPECT_EQ(pacer.EmulatedAt(clock.now), Ms(400));
  EXPECT_NEAR(pacer.WaitFor(Ms(410)), 20, 1e-6);
  EXPECT_EQ(pacer.stalls(), 0);
}

TEST_F(PacerTest, AStallIsRebasedOnceAndNeverCaughtUp) {
  struct {
    double lateMs;
    bool stall;
  } cases[] = {{50, false}, {100, false}, {100.5, true}, {400, true}, {60000, true}};
  long stalls = 0;
  for (const auto& c : cases) {
    pacer.Rebase(Ms(1000));
    clock.now += c.lateMs;
    const double wait = pacer.WaitFor(Ms(1000));
    if (!c.stall) {
      EXPECT_NEAR(wait, -c.lateMs, 1e-6) << "late by " << c.lateMs << " ms catches up";
      continue;
    }
    ++stalls;
    EXPECT_EQ(wait, 0) << c.lateMs;
    // From here the machine goes on at the wall clock's pace, with no burst to make up for it.
    EXPECT_NEAR(pacer.WaitFor(Ms(1010)), 10, 1e-6) << c.lateMs;
  }
  EXPECT_EQ(pacer.stalls(), stalls);
}

TEST_F(PacerTest, APauseHoldsAndTimeStartsAgainFromWhereItWas) {
  clock.now += 200;
  pacer.Pause();
  EXPECT_TRUE(std::isinf(pacer.WaitFor(Ms(200))));
  clock.now += 10000;  // far longer than a stall
  EXPECT_TRUE(std::isinf(pacer.WaitFor(Ms(200))));
  pacer.Resume(Ms(200));
  EXPECT_FALSE(pacer.paused());
  EXPECT_NEAR(pacer.WaitFor(Ms(200)), 0, 1e-6);
  EXPECT_NEAR(pacer.WaitFor(Ms(230)), 30, 1e-6);
  EXPECT_EQ(pacer.stalls(), 0);
}

TEST_F(PacerTest, TheSoundDueIsWhatTheWallClockReachedButNoFurtherThanTheMachine) {
  clock.now += 40;
  EXPECT_EQ(pacer.Heard(Ms(100)), Ms(40));  // the machine is ahead
  EXPECT_EQ(pacer.Heard(Ms(25)), Ms(25));   // the machine is behind
  pacer.SetSpeed(200);
  clock.now += 10;
  EXPECT_EQ(pacer.Heard(Ms(100)), Ms(60));
}

}  // namespace
