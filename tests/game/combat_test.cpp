// The sortie cycle: whole games, the bookkeeping between sorties, the random wait, the fly-off,
// the drone refill, and pictures of a pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat_fixture.h"
#include "game/combat/attacker.h"
#include "game/combat/frames.h"
#include "game/combat/sortie.h"
#include "game/flow/game.h"

namespace {

using combat_testing::ActivePage;
using combat_testing::BoxIs;
using combat_testing::CellText;
using combat_testing::CombatTest;
using combat_testing::ShownPage;
using combat_testing::WritePicture;
using flow::game;

constexpr int kJetWidth = 93;
constexpr int kJetHeight = 24;

// ---- Whole games -----------------------------------------------------------------------------

TEST_F(CombatTest, AGameNobodyShootsDownHasSeventeenSorties) {
  // High on the right and never still: the evader runs off to the upper left, the attacker climbs
  // a pixel a frame and leaves over the top or the left side, never near the lock box.
  int read = 0;
  host.onRead = [&](std::string_view) { platform::MouseMovedTo(540 + (++read % 2), 8); };
  std::vector<int> spawnHeights;
  std::string previous;
  host.onPhase = [&](std::string_view name) {
    // The height is taken when a random wait is entered directly after the evader pass. Waits that
    // follow another phase are left out, which is why previous is updated last.
    if (name == flow::phase::kRandomWait && previous == flow::phase::kEvaderPass)
      spawnHeights.push_back(game.enemyY);
    previous = name;
  };
  ASSERT_TRUE(Run(combat::SortieLoop));
  // passSeconds starts at 20, loses 1 per sortie and ends the game below 4: 20 - 17 = 3, hence
  // seventeen.
  EXPECT_EQ(host.Entered(flow::phase::kEvaderPass), 17);
  EXPECT_EQ(host.Entered(flow::phase::kAttackerPass), 17);
  EXPECT_EQ(host.Entered(flow::phase::kEndOfSortie), 17);
  EXPECT_EQ(game.passSeconds, 3);
  EXPECT_TRUE(combat::GameOver());
  EXPECT_EQ(game.lockedOn, 0);
  EXPECT_EQ(game.score, 0);
  ASSERT_EQ(spawnHeights.size(), 17u);
  for (size_t i = 0; i < spawnHeights.size(); ++i) {
    EXPECT_EQ(spawnHeights[i], i % 2 == 0 ? 75 : 35) << i;
  }
  std::cout << "seventeen sorties: " << platform::SecondsOf(platform::Now()) << " s\n";
}

TEST_F(CombatTest, AStillMouseLetsTheAttackerShootThePlayerDownInTheFirstSortie) {
  Mouse(300, 100);
  ASSERT_TRUE(Run(combat::SortieLoop));
  EXPECT_EQ(host.Entered(flow::phase::kEvaderPass), 1);
  EXPECT_EQ(host.Traced("shotdown"), 1);
  EXPECT_EQ(game.lockedOn, 1);
  // A length of 19 would still allow another sortie, so it is lockedOn that ends the game here.
  EXPECT_EQ(game.passSeconds, 19);
  EXPECT_TRUE(combat::GameOver());
}

TEST_F(CombatTest, APilotWhoKillsEveryJetScoresTheHighest2125) {
  // Fire all the time; bring the evader onto the sight, hold the mouse still for the attacker,
  // which then closes into the hit window before it can line up.
  bool attacker = false;
  host.onPhase = [&](std::string_view name) {
    if (name == flow::phase::kEvaderPass) attacker = false;
    if (name == flow::phase::kAttackerPass) attacker = true;
  };
  host.onRead = [&](std::string_view) {
    if (attacker) {
      // The position is the same at each read of this pass, so after the first one the attacker
      // sees a still mouse and just closes in.
      platform::MouseMovedTo(300, 64);
    } else {
      platform::MouseMovedTo(game.enemyX < 273 ? game.enemyX : game.enemyX + 1, 64);
    }
  };
  // The button is pressed once and stays down for the whole run, since the moves made at each read
  // leave it alone.
  Mouse(300, 64, true);
  ASSERT_TRUE(Run(combat::SortieLoop));
  EXPECT_EQ(host.Traced("kill 50 "), 17);
  EXPECT_EQ(host.Traced("kill 75 "), 17);
  // A kill line carries the points and then the new score: 17 x (50 + 75) = 2125 is reached with
  // the last attacker.
  EXPECT_EQ(host.Traced("kill 75 2125"), 1);
  EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 0);
  EXPECT_EQ(game.score, 2125);
  EXPECT_EQ(CellText(ActivePage(), 22, 35, 13), "   2125000   ");
  EXPECT_EQ(game.lockedOn, 0);
  EXPECT_EQ(game.passSeconds, 3);
}

// ---- Between the passes ----------------------------------------------------------------------

TEST_F(CombatTest, EndOfSortieLowersThePassLengthAndEndsTheGameBelowFourSeconds) {
  // The limit applies to the lowered length: 5 becomes 4 and the game goes on, 4 becomes 3 and it
  // ends. With lockedOn at 1 the game is over even at 19.
  struct Row {
    float passSeconds;
    int lockedOn;
    float after;
    bool gameOver;
  } rows[] = {
      {20, 0, 19, false}, {5, 0, 4, false}, {4, 0, 3, true}, {20, 1, 19, true}, {5, 1, 4, true},
  };
  for (const Row& r : rows) {
    game.passSeconds = r.passSeconds;
    game.lockedOn = static_cast<std::int16_t>(r.lockedOn);
    game.passOver = 1;
    ASSERT_TRUE(Run(combat::EndOfSortie));
    EXPECT_EQ(game.passSeconds, r.after);
    EXPECT_EQ(combat::GameOver(), r.gameOver) << r.passSeconds << " " << r.lockedOn;
    EXPECT_EQ(game.passOver, 0);
  }
}

TEST_F(CombatTest, RandomWaitReadsTheMouseAtLeastOnceAndTimesOnTheClock) {
  struct Row {
    int wait;
    bool leftDown;
    bool acrossMidnight;  // the wait begins less than a second before midnight
  } rows[] = {
      {0, false, false}, {0, true, false}, {3, false, false}, {8, false, false}, {3, false, true},
  };
  for (const Row& r : rows) {
    NewGame(r.acrossMidnight ? SortiesBeforeMidnight(0) : platform::MachineConfig{});
    // The wait is the draw times 8, rounded, so a wait of 3 needs a draw of about 0.3125 to
    // 0.4375.
    ArrangeDraws(1, [&](const std::vector<float>& v) { return WaitOf(v[0]) == r.wait; });
    game.enemyX = 200;
    game.enemyY = 75;
    Mouse(300, 100, r.leftDown);
    const platform::Cycles start = platform::Now();
    // The limit of 30 emulated seconds turns a wait that does not end, across midnight for
    // instance, into a failure.
    ASSERT_TRUE(Run(combat::RandomWait, 30)) << r.wait << " " << r.acrossMidnight;
    const double seconds = platform::SecondsOf(platform::Now() - start);
    EXPECT_EQ(game.waitSeconds, r.wait);
    EXPECT_GT(seconds, r.wait);
    EXPECT_LT(seconds, r.wait + 0.26) << "one more turn of about a quarter second at most";
    if (r.wait == 0) {
      EXPECT_EQ(host.readTimes.size(), 1u);
      EXPECT_EQ(host.Entered(flow::phase::kGunFire), r.leftDown ? 1 : 0);
      EXPECT_GT(seconds, 2001 * platform::SecondsOf(platform::kCost.step)) << "a whole BusyPause";
    }
    if (r.acrossMidnight) {
      // The clock starts again from 0 at midnight, so a reading below 10 shows that the wait ran
      // past the restart.
      EXPECT_LT(game.now, 10.0f) << "the wait ended after midnight";
    }
    EXPECT_EQ(game.score, 0) << "nothing to hit at the spawn height";
  }
}

TEST_F(CombatTest, FlyOffLeavesSidewaysAndStopsAt90Or456) {
  // The start decides the side: 320 goes left, 321 right. The jet moves by 4 until it is at or
  // beyond 90 or 456, so it can overshoot: from 320 it is last drawn at 92 and stops at 88, while
  // from 94 it stops at exactly 90 without being drawn.
  struct Row {
    int startX, dx, finalX;
    int lastDrawnX;  // -1: the first step already stops
  } rows[] = {
      {320, -4, 88, 92}, {321, +4, 457, 453}, {94, -4, 90, -1},
      {95, -4, 87, 91},  {452, +4, 456, -1},  {451, +4, 459, 455},
  };
  constexpr int kY = 20;
  constexpr int kMarked = 5;  // a colour no picture here uses
  for (const Row& r : rows) {
    // The mark tells three states apart: untouched pixels keep 5, erased ones read 0, and a drawn
    // jet leaves its own colours.
    ASSERT_TRUE(Run([] { platform::FillBox({80, kY}, {570, kY + kJetHeight - 1}, kMarked); }));
    game.enemyX = static_cast<std::int16_t>(r.startX);
    game.enemyY = kY;
    ASSERT_TRUE(Run([] { combat::FlyOff(scene::sprites.evader); }));
    EXPECT_EQ(game.enemyDX, r.dx) << r.startX;
    EXPECT_EQ(game.enemyX, r.finalX) << r.startX;
    EXPECT_EQ(game.enemyY, kY);
    EXPECT_TRUE(BoxIs(ActivePage(), r.finalX, kY, kJetWidth, kJetHeight, 0)) << r.startX;
    // The four columns the last drawn jet covers beyond the erased box.
    const int beyond = r.dx < 0 ? r.finalX + kJetWidth : r.finalX - 4;
    // Going left from 320, the last jet covers x 92 to 184 and the erased box 88 to 180, so 181 to
    // 184 still show it. If no jet was drawn, these columns keep the mark.
    const bool drawn = !BoxIs(ActivePage(), beyond, kY, 4, kJetHeight, kMarked);
    EXPECT_EQ(drawn, r.lastDrawnX >= 0) << r.startX;
  }
}

TEST_F(CombatTest, DroneRefillQueuesTheDroneAgain) {
  ASSERT_TRUE(Run([] {
    platform::Tone(40, 0);
    combat::DroneRefill();
  }));
  EXPECT_EQ(host.Traced("music \"MB XdroneTune;\""), 1);
  EXPECT_EQ(platform::SoundQueueEntries(), 15) << "fifteen legato notes";
}

// ---- Feel and pictures -----------------------------------------------------------------------

TEST_F(CombatTest, AnEvaderFrameWithoutFiringTakes35To50Milliseconds) {
  game.enemyX = 250;
  game.enemyY = 60;
  game.passSeconds = 20;
  // The frames run without EvaderPass, so the pass clock is set by hand. Forty frames of at most
  // 50 ms take 2 of the 20 seconds, and time does not run out.
  game.passStart = platform::TimerSeconds();
  int read = 0;
  host.onRead = [&](std::string_view) {
    const int side = (++read % 2 == 0) ? 40 : -40;
    platform::MouseMovedTo(game.enemyX + side, game.enemyY - side / 4);
    if (read == 20) WritePicture("korvelin_evader_pass.png", ShownPage());
  };
  ASSERT_TRUE(Run([] {
    for (int frame = 0; frame < 40; ++frame) ASSERT_TRUE(combat::EvaderFrame());
  }));
  double shortest = 1e9, longest = 0;
  for (size_t i = 1; i < host.readTimes.size(); ++i) {
    const double ms = combat_testing::Milliseconds(host.readTimes[i] - host.readTimes[i - 1]);
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
  }
  std::cout << "evader frame: " << shortest << " to " << longest << " ms\n";
  EXPECT_GE(shortest, 35.0);
  EXPECT_LE(longest, 50.0);
  // The jet as the last frame left it, with the sight.
  EXPECT_FALSE(BoxIs(ShownPage(), game.enemyX - game.enemyDX, game.enemyY - game.enemyDY, kJetWidth,
                     kJetHeight, 0));
}

TEST_F(CombatTest, PictureOfTheOpeningFire) {
  ArrangeDraws(1, [](const std::vector<float>& v) { return AttackerSpawnOf(v[0]) == 150; });
  Mouse(300, 100);
  bool taken = false;
  host.onTrace = [&](const combat_testing::TracedLine& line) {
    // At the silence of the third burst its tracers are on the page; taken keeps the picture from
    // being written twice.
    if (line.text == "silence" && !taken && host.Entered(flow::phase::kEnemyBurst) == 3) {
      WritePicture("korvelin_opening_fire.png", ShownPage());
      taken = true;
      platform::StopMachine();
    }
  };
  game.passStart = platform::TimerSeconds();
  EXPECT_FALSE(Run(combat::AttackerPass));
  // Run also returns false when its time limit stops it, so this check shows that the run got as
  // far as the picture.
  EXPECT_TRUE(taken);
}

}  // namespace
