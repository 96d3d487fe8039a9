// The evader pass: its steps from the mouse, its escape bounds, its end by kill or time-out.
#include "game/combat/evader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat_fixture.h"
#include "game/combat/frames.h"
#include "game/flow/game.h"

namespace {

using combat_testing::ActivePage;
using combat_testing::BoxIs;
using combat_testing::CellText;
using combat_testing::CombatTest;
using combat_testing::CyclesOf;
using flow::game;

constexpr int kJetWidth = 93;
constexpr int kJetHeight = 24;

class EvaderTest : public CombatTest {
 protected:
  /// Puts the evader at (x, y) with the pass just started and plenty of time left.
  static void Place(int x, int y) { PlaceEnemy(x, y); }

  /// One frame; whether the pass goes on.
  bool Frame() { return PassFrame(combat::EvaderFrame); }
};

TEST_F(EvaderTest, StepsAwayFromTheMouseInXAndTowardItInY) {
  struct Row {
    int mouseX, mouseY, dx, dy;
  } rows[] = {
      {200, 60, +6, +3},  // equal x goes right, equal y goes down
      {201, 60, -6, +3}, {199, 61, +6, +3}, {300, 59, -6, -3}, {100, 10, +6, -3},
  };
  for (const Row& r : rows) {
    Place(200, 60);
    Mouse(r.mouseX, r.mouseY);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(game.enemyDX, r.dx) << r.mouseX << "," << r.mouseY;
    EXPECT_EQ(game.enemyDY, r.dy) << r.mouseX << "," << r.mouseY;
    EXPECT_EQ(game.enemyX, 200 + r.dx);
    EXPECT_EQ(game.enemyY, 60 + r.dy);
  }
}

TEST_F(EvaderTest, EscapeBoundsAreTestedBeforeTheMove) {
  struct Row {
    int x, y;
    bool escapes;
  } rows[] = {
      {92, 60, false},  {91, 60, true},  {456, 60, false},  {457, 60, true},
      {200, 20, false}, {200, 19, true}, {200, 108, false}, {200, 109, true},
  };
  for (const Row& r : rows) {
    Place(r.x, r.y);
    Mouse(320, 80);
    const bool goesOn = Frame();
    EXPECT_EQ(goesOn, !r.escapes) << r.x << "," << r.y;
    if (r.escapes) {
      EXPECT_EQ(game.passOver, 1);
      EXPECT_EQ(game.enemyX, r.x) << "the escaping jet does not move";
      EXPECT_EQ(game.enemyY, r.y);
      EXPECT_TRUE(BoxIs(ActivePage(), r.x, r.y, kJetWidth, kJetHeight, 0)) << "erased";
    } else {
      EXPECT_EQ(game.passOver, 0);
      EXPECT_NE(game.enemyX, r.x);
    }
  }
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(host.Entered(flow::phase::kGunFire), 0);
}

TEST_F(EvaderTest, AKillEndsTheFrameBeforeTheTimeOutTest) {
  Place(250, 60);
  game.passStart -= 100;  // the time is up as well
  Mouse(100, 100, true);  // the move lands on (256, 63), inside the hit window
  EXPECT_FALSE(Frame());
  EXPECT_EQ(game.killPoints, 50);
  EXPECT_EQ(game.score, 50);
  EXPECT_EQ(game.passOver, 1) << "ended by the kill, so no fly-off follows";
  EXPECT_EQ(host.Entered(flow::phase::kKillSequence), 1);
}

TEST_F(EvaderTest, ElapsedTimeEqualToThePassLengthDoesNotEndThePass) {
  // The emulated machine repeats itself exactly, so a first run tells the clock reading that the
  // frame will take, and the next runs place passStart against it.
  auto frameWithStart = [&](float passStart, float& readAt) {
    NewGame({});
    Place(200, 60);
    game.passSeconds = 2;
    game.passStart = passStart;
    Mouse(320, 80);
    const bool goesOn = Frame();
    readAt = game.now;
    return goesOn;
  };
  float now = 0;
  frameWithStart(0, now);
  const float exactly = now - 2;  // exact: both lie in the same binade
  float again = 0;
  EXPECT_TRUE(frameWithStart(exactly, again));
  ASSERT_EQ(again, now);
  EXPECT_EQ(platform::ElapsedSeconds(exactly, now), 2.0f);
  EXPECT_FALSE(frameWithStart(std::nextafter(exactly, 0.0f), again));
  EXPECT_EQ(game.passOver, 0) << "a time-out";
}

TEST_F(EvaderTest, APassAcrossMidnightStillTimesOut) {
  NewGame(SortiesBeforeMidnight(1));
  Place(300, 60);
  game.passSeconds = 4;
  // The mouse swaps sides every frame, so the jet hovers where it is.
  int read = 0;
  host.onRead = [&](std::string_view) {
    const int side = (++read % 2 == 0) ? 40 : -40;
    platform::MouseMovedTo(game.enemyX + side, game.enemyY - side / 4);
  };
  const platform::Cycles start = platform::Now();
  ASSERT_TRUE(Run(
      [] {
        while (combat::EvaderFrame()) platform::PollEvents();
      },
      30));
  const double seconds = platform::SecondsOf(platform::Now() - start);
  EXPECT_GT(seconds, 4.0);
  EXPECT_LT(seconds, 4.1);
  EXPECT_LT(game.now, 10.0f) << "the pass ended after midnight";
  EXPECT_EQ(game.passOver, 0);
}

TEST_F(EvaderTest, SpawnHeightsAlternateFromY75) {
  Mouse(542, 127);  // the jet runs off to the lower left at once
  for (int expectedY : {75, 35, 75}) {
    int spawnY = 0;
    host.onPhase = [&](std::string_view name) {
      if (name == flow::phase::kRandomWait) spawnY = game.enemyY;
    };
    ASSERT_TRUE(Run(combat::EvaderPass));
    EXPECT_EQ(spawnY, expectedY);
  }
  EXPECT_EQ(game.spawnOffset, -20);
}

TEST_F(EvaderTest, AnEscapeEndsThePassWithoutFlyOffOrPoints) {
  ArrangeDraws(2, [](const std::vector<float>& v) { return WaitOf(v[1]) == 0; });
  Mouse(88, 8);  // up and to the right, out over the top
  ASSERT_TRUE(Run(combat::EvaderPass));
  EXPECT_EQ(game.passOver, 1);
  EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_LT(game.enemyY, 20);
  EXPECT_TRUE(BoxIs(ActivePage(), game.enemyX, game.enemyY, kJetWidth, kJetHeight, 0));
}

TEST_F(EvaderTest, ATimeOutEndsThePassWithAFlyOff) {
  ArrangeDraws(2, [](const std::vector<float>& v) { return WaitOf(v[1]) == 0; });
  game.passSeconds = 1;
  int read = 0;
  host.onRead = [&](std::string_view) {
    const int side = (++read % 2 == 0) ? 40 : -40;
    platform::MouseMovedTo(game.enemyX + side, game.enemyY - side / 4);
  };
  ASSERT_TRUE(Run(combat::EvaderPass));
  EXPECT_EQ(game.passOver, 0);
  EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 1);
  EXPECT_TRUE(game.enemyX <= 90 || game.enemyX >= 456) << game.enemyX;
  EXPECT_TRUE(BoxIs(ActivePage(), game.enemyX, game.enemyY, kJetWidth, kJetHeight, 0));
}

TEST_F(EvaderTest, AKillScoresFiftyAndTheScoreBoxKeepsItsLastThreeZeros) {
  // Spawned at x 232, y 75, with no wait: four frames toward the upper left of the mouse bring the
  // jet to (256, 63), inside the hit window.
  ArrangeDraws(2, [](const std::vector<float>& v) {
    return EvaderSpawnOf(v[0]) == 232 && WaitOf(v[1]) == 0;
  });
  Mouse(100, 8, true);
  ASSERT_TRUE(Run(combat::EvaderPass));
  EXPECT_EQ(host.Entered(flow::phase::kKillSequence), 1);
  EXPECT_EQ(host.Entered(flow::phase::kGunFire), 5) << "one shot in the wait, one in each frame";
  EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 0);
  EXPECT_EQ(game.score, 50);
  EXPECT_EQ(CellText(ActivePage(), 22, 35, 13), "     50000   ");
}

}  // namespace
