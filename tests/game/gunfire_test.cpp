// The player's guns: the tracers and the music trap around the gun sound, the hit window, the
// kill's burst, wreck fall and score box.
#include "game/combat/gunfire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat_fixture.h"
#include "game/combat/attacker.h"
#include "game/flow/game.h"

namespace {

using testing_support::PhaseLine;

using combat_testing::ActivePage;
using combat_testing::CellText;
using combat_testing::CombatTest;
using combat_testing::CountIn;
using combat_testing::Milliseconds;
using combat_testing::ShownPage;
using combat_testing::TracedLine;
using combat_testing::WritePicture;
using flow::game;

class GunfireTest : public CombatTest {
 protected:
  /// The jet drawn at (x, y) with the sight over it, as a frame leaves them.
  static void Place(int x, int y, int killPoints) {
    game.enemyX = static_cast<std::int16_t>(x);
    game.enemyY = static_cast<std::int16_t>(y);
    game.killPoints = static_cast<std::int16_t>(killPoints);
    game.passOver = 0;
  }
  static bool InSight(int x, int y) {
    return x >= scene::kSightAt.x && x <= scene::kSightBottomRight.x && y >= scene::kSightAt.y &&
           y <= scene::kSightBottomRight.y;
  }
  static void DrawJetAndSight() {
    platform::PutImage({game.enemyX, game.enemyY}, scene::sprites.evader, platform::PutMode::Pset);
    platform::PutImage({280, 60}, scene::sprites.sight, platform::PutMode::Or);
  }

  /// The trace without the notes the sound queue plays meanwhile.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const TracedLine& l : host.lines) {
      if (!l.text.starts_with("note") && !l.text.starts_with("exit")) steps.push_back(l.text);
    }
    return steps;
  }
};

// The tracers of both sides are erased by solid lines of sky, which must stop at the sky: the
// canopy frame and the rest of the cockpit stay as they were, shot after shot. (The sight may be
// cut, as a jet may: every frame puts it again.)
TEST_F(GunfireTest, ABurstOfEitherSideLeavesTheCockpitAsItWas) {
  const struct {
    const char* burst;
    void (*routine)();
    int x, y;  // the enemy's corner: the opening fire's spawns, the lock box's corners
  } rows[] = {
      {"player", combat::GunFire, 150, 35},   {"enemy", combat::EnemyBurst, 80, 30},
      {"enemy", combat::EnemyBurst, 410, 30}, {"enemy", combat::EnemyBurst, 259, 63},
      {"enemy", combat::EnemyBurst, 284, 67},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.burst) + " at " + std::to_string(r.x) + "," + std::to_string(r.y));
    NewGame({});
    Place(r.x, r.y, 50);
    const platform::Page before = ActivePage();
    ASSERT_TRUE(Run([&] {
      for (int shot = 0; shot < 3; ++shot) r.routine();
    }));
    std::vector<std::string> changed;
    for (int y = 0; y < platform::kScreenHeight; ++y)
      for (int x = 0; x < platform::kScreenWidth; ++x)
        if (ActivePage()[y][x] != before[y][x] && !InSight(x, y))
          changed.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ")");
    EXPECT_EQ(changed, std::vector<std::string>{});
  }
}

TEST_F(GunfireTest, TheHitWindowIsX251To295AndY63To65) {
  struct Row {
    int x, y;
    bool hit;
  } rows[] = {
      {251, 63, true},  {295, 63, true},  {251, 65, true},  {295, 65, true},
      {250, 64, false}, {296, 64, false}, {273, 62, false}, {273, 66, false},
  };
  int score = 0;
  for (const Row& r : rows) {
    Place(r.x, r.y, 50);
    host.Forget();
    ASSERT_TRUE(Run(combat::HitTest));
    score += r.hit ? 50 : 0;
    EXPECT_EQ(game.passOver, r.hit ? 1 : 0) << r.x << "," << r.y;
    EXPECT_EQ(game.score, score) << r.x << "," << r.y;
    EXPECT_EQ(host.Entered(flow::phase::kKillSequence), r.hit ? 1 : 0) << r.x << "," << r.y;
    if (r.hit) {
      EXPECT_EQ(host.Traced("kill 50 " + std::to_string(score)), 1);
    }
  }
}

TEST_F(GunfireTest, TracersShowDuringTheGunSoundWithTheMusicTrapHeld) {
  Place(150, 35, 50);
  const int before = CountIn(ActivePage(), 200, 82, 241, 52, 8);
  int tracerPixels = -1;
  host.onTrace = [&](const TracedLine& line) {
    if (line.text == "silence") tracerPixels = CountIn(ActivePage(), 200, 82, 241, 52, 8) - before;
  };
  ASSERT_TRUE(Run(combat::GunFire));
  // Two lines of about 127 pixels from the lower corners, half of each drawn in dashes of 8.
  EXPECT_GT(tracerPixels, 100);
  EXPECT_LT(tracerPixels, 150);
  EXPECT_EQ(CountIn(ActivePage(), 200, 82, 241, 52, 8), before) << "the erasing lines are solid";
  const std::vector<std::string> expected = {PhaseLine(flow::phase::kGunFire),
                                             "trap musicTrap Stop",
                                             "silence",
                                             "music \"MB N6 L64 P48 N6 L64 P48 N6 L64 P48\"",
                                             PhaseLine(flow::phase::kHitTest),
                                             "trap musicTrap On"};
  EXPECT_EQ(Steps(), expected);
  EXPECT_EQ(game.passOver, 0);
}

TEST_F(GunfireTest, ARefillFallingDueDuringAGunSoundRunsOnceRightAfterTheTrapIsOnAgain) {
  struct Row {
    const char* name;
    int x, y;
    void (*routine)();
    std::string heldUntil;  // the step after which the trap is On again
  } rows[] = {
      {"miss", 150, 35, combat::GunFire, PhaseLine(flow::phase::kHitTest)},
      {"kill", 260, 64, combat::GunFire, PhaseLine(flow::phase::kKillSequence)},
      {"enemy burst", 200, 30, combat::EnemyBurst, PhaseLine(flow::phase::kEnemyBurst)},
  };
  for (const Row& r : rows) {
    NewGame({});
    Place(r.x, r.y, 50);
    // The queue runs low twice while the gun sound plays, the trap held.
    host.onTrace = [&](const TracedLine& line) {
      if (line.text != "silence") return;
      ASSERT_EQ(platform::musicTrap.state(), platform::TrapState::Stop) << r.name;
      platform::musicTrap.Occur();
      platform::musicTrap.Occur();
    };
    ASSERT_TRUE(Run([&] {
      DrawJetAndSight();
      r.routine();
    }));
    const std::vector<std::string> steps = Steps();
    auto index = [&](const std::string& line, long from) {
      return std::find(steps.begin() + from, steps.end(), line) - steps.begin();
    };
    const long held = index(r.heldUntil, 0);
    const long on = index("trap musicTrap On", held);
    ASSERT_LT(on, static_cast<long>(steps.size())) << r.name;
    EXPECT_EQ(index("handler DroneRefill", 0), on + 1) << r.name;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "handler DroneRefill"), 1) << r.name;
  }
}

TEST_F(GunfireTest, TheWreckFallsFourteenStepsFromTheHitHeights) {
  struct Row {
    int y, endY;
  } rows[] = {{63, 105}, {64, 106}, {65, 107}};
  for (const Row& r : rows) {
    Place(260, r.y, 50);
    ASSERT_TRUE(Run(combat::KillSequence));
    EXPECT_EQ(game.enemyX, 260 + 56) << r.y;
    EXPECT_EQ(game.enemyY, r.endY) << r.y;
  }
}

TEST_F(GunfireTest, AKillLeavesTheViewAsItWasWithTheSightInPlace) {
  platform::Page before{};
  Place(290, 65, 75);
  ASSERT_TRUE(Run([&] {
    before = ActivePage();
    DrawJetAndSight();
    combat::KillSequence();
  }));
  int changed = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) changed += ActivePage()[y][x] != before[y][x];
  }
  EXPECT_EQ(changed, 0) << "burst, jet and wreck all gone above the score box";
  EXPECT_EQ(platform::Display().offscreenPuts, 0);
}

TEST_F(GunfireTest, TheScoreShowsInTheFirstFourColumnsOfTheBox) {
  struct Row {
    int before, points;
    const char* box;
  } rows[] = {
      {0, 50, "     50000   "},
      {0, 75, "     75000   "},
      {2050, 75, "   2125000   "},
  };
  ASSERT_EQ(CellText(ActivePage(), 22, 35, 13), "   0000000   ");
  for (const Row& r : rows) {
    Place(260, 64, r.points);
    game.score = static_cast<std::int16_t>(r.before);
    ASSERT_TRUE(Run(combat::KillSequence));
    EXPECT_EQ(CellText(ActivePage(), 22, 35, 13), r.box);
  }
}

TEST_F(GunfireTest, TheBurstFlickersSixTimesEachPutShownAtLeastAThirtiethOfASecond) {
  Place(260, 64, 50);
  // The burst's box, sampled every millisecond while the kill runs: each change is one put.
  auto burstBox = [] {
    std::vector<std::uint8_t> box;
    for (int y = 42; y < 42 + 77; ++y) {
      for (int x = 254; x < 254 + 156; ++x) box.push_back(ShownPage()[y][x]);
    }
    return box;
  };
  bool inKill = false, whistling = false;
  std::vector<std::uint8_t> last, atEntry, afterPuts;
  std::vector<platform::Cycles> changes;
  platform::Page burstShown{}, wreckShown{};
  host.onPhase = [&](std::string_view name) {
    if (name != flow::phase::kKillSequence) return;
    inKill = true;
    atEntry = last = burstBox();
  };
  host.onSample = [&](platform::Cycles now) {
    if (!inKill || whistling) return;
    std::vector<std::uint8_t> box = burstBox();
    if (box != last) {
      changes.push_back(now);
      if (changes.size() == 5) burstShown = ShownPage();
    }
    last = std::move(box);
  };
  host.onTrace = [&](const TracedLine& line) {
    if (line.text.starts_with("tone 200 ")) {
      whistling = true;
      afterPuts = burstBox();
    }
  };
  // The wreck halfway down, as it stands once the sight is put over it.
  host.onSample = [&, sampleBurst = host.onSample](platform::Cycles now) {
    sampleBurst(now);
    if (game.enemyY == 64 + 3 * 7) wreckShown = ShownPage();
  };
  ASSERT_TRUE(Run([] {
    DrawJetAndSight();
    combat::KillSequence();
  }));
  ASSERT_EQ(changes.size(), 12u) << "twelve puts by Xor";
  double shortest = 1e9;
  for (size_t i = 1; i < changes.size(); ++i) {
    shortest = std::min(shortest, Milliseconds(changes[i] - changes[i - 1]));
  }
  std::cout << "burst put shown for at least " << shortest << " ms\n";
  EXPECT_GE(shortest, 1000.0 / 30);
  EXPECT_EQ(afterPuts, atEntry) << "after the twelfth put the screen is as before";
  WritePicture("korvelin_kill_burst.png", burstShown);
  WritePicture("korvelin_kill_wreck.png", wreckShown);
}

}  // namespace
