// The attacker pass: closing on the lock box, the mouse-driven steps, lock-on and the player shot
// down, escapes and the fly-off after them, the opening fire.
#include "game/combat/attacker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat_fixture.h"
#include "game/combat/frames.h"
#include "game/combat/sortie.h"
#include "game/flow/game.h"

namespace {

using testing_support::PhaseLine;

using combat_testing::ActivePage;
using combat_testing::BoxIs;
using combat_testing::CombatTest;
using combat_testing::CountIn;
using combat_testing::Milliseconds;
using combat_testing::TracedLine;
using flow::game;

constexpr int kJetWidth = 93;
constexpr int kJetHeight = 24;

class AttackerTest : public CombatTest {
 protected:
  /// Whether the page shows the attacker image with its corner at (x, y).
  static bool ShowsJetAt(int x, int y) {
    // The whole rectangle is compared, background pixels included, so a jet partly covered by
    // another colour does not count as shown. Nothing is clipped: the box must lie inside the
    // page.
    const platform::Image& jet = scene::sprites.attacker;
    for (int row = 0; row < jet.height; ++row) {
      for (int column = 0; column < jet.width; ++column) {
        if (ActivePage()[y + row][x + column] != jet.at(column, row)) return false;
      }
    }
    return true;
  }

  /// Puts the attacker at (x, y) in a running pass with plenty of time left.
  static void Place(int x, int y) {
    PlaceEnemy(x, y);
    // A shot-down leaves lockedOn at 1, so it is cleared here to keep the rows of a table
    // independent.
    game.lockedOn = 0;
  }

  /// One frame; whether the pass goes on.
  bool Frame() { return PassFrame(combat::AttackerFrame); }
};

TEST_F(AttackerTest, WithTheMouseStillItOnlyClosesInUntilItShootsThePlayerDown) {
  Place(100, 30);
  MouseStill(400, 100);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(game.enemyDX, 0);
  EXPECT_EQ(game.enemyDY, 0);
  EXPECT_EQ(game.enemyX, 104);
  EXPECT_EQ(game.enemyY, 32);

  // In the box across, not yet down: lockedOn is set by the x step and cleared by the y step.
  Place(270, 30);
  // x 270 already lies in the box, so only y moves. Frame 17 still takes it from 62 to 64, and a
  // frame that moves on either axis does not lock on. Frame 18 starts at (270, 64), has nothing
  // left to close and shoots the player down.
  for (int frame = 1; frame <= 17; ++frame) {
    ASSERT_TRUE(Frame()) << frame;
    EXPECT_EQ(game.lockedOn, 0) << frame;
    EXPECT_EQ(game.enemyY, 30 + 2 * frame);
  }
  EXPECT_EQ(game.enemyY, 64);
  EXPECT_EQ(host.Traced("shotdown"), 0);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(host.Traced("shotdown"), 1);
  EXPECT_EQ(game.lockedOn, 1);
  EXPECT_EQ(game.passOver, 1);
  EXPECT_EQ(game.enemyX, 270);
  EXPECT_EQ(game.enemyY, 64);
}

TEST_F(AttackerTest, OnePixelOfMouseMotionSwitchesOnBothSteps) {
  struct Row {
    int dx, dy;
  } rows[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const Row& r : rows) {
    Place(150, 40);
    // MouseStill stores (300, 100) as the last position. Mouse then moves the pointer without
    // touching that record, so the frame sees a difference of exactly one pixel on one axis.
    MouseStill(300, 100);
    Mouse(300 + r.dx, 100 + r.dy);
    EXPECT_TRUE(Frame());
    // Motion on one axis is enough for a step on both. The jet steps away from the mouse in x and
    // towards it in y: (150, 40) closes to (154, 42), then (-6, +3) takes it to (148, 45).
    EXPECT_EQ(game.enemyDX, -6) << r.dx << "," << r.dy;
    EXPECT_EQ(game.enemyDY, +3) << r.dx << "," << r.dy;
    EXPECT_EQ(game.enemyX, 150 + 4 - 6);
    EXPECT_EQ(game.enemyY, 40 + 2 + 3);
    EXPECT_EQ(game.lastMouseX, 300 + r.dx);
    EXPECT_EQ(game.lastMouseY, 100 + r.dy);
  }
}

// The box is tested on the position before the closing step. A jet at x 258 or 285 is brought into
// the range, to 262 or 281, but having moved it does not lock on in that frame. Rows with one axis
// inside and one outside show that both are needed.
TEST_F(AttackerTest, TheLockBoxIsX259To284AndY63To67) {
  struct Row {
    int x, y, closedX, closedY;
    bool shotDown;
  } rows[] = {
      {259, 50, 259, 52, false}, {284, 50, 284, 52, false}, {258, 50, 262, 52, false},
      {285, 50, 281, 52, false}, {200, 62, 204, 64, false}, {200, 68, 204, 66, false},
      {259, 62, 259, 64, false}, {284, 68, 284, 66, false}, {200, 65, 204, 65, false},
      {259, 63, 259, 63, true},  {284, 67, 284, 67, true},
  };
  for (const Row& r : rows) {
    Place(r.x, r.y);
    MouseStill(400, 100);
    EXPECT_EQ(Frame(), !r.shotDown) << r.x << "," << r.y;
    EXPECT_EQ(game.enemyX, r.closedX) << r.x << "," << r.y;
    EXPECT_EQ(game.enemyY, r.closedY) << r.x << "," << r.y;
    EXPECT_EQ(game.lockedOn, r.shotDown ? 1 : 0) << r.x << "," << r.y;
    EXPECT_EQ(game.passOver, r.shotDown ? 1 : 0) << r.x << "," << r.y;
  }
  EXPECT_EQ(host.Traced("shotdown"), 2);
}

// The pass goes on for x 90 to 458 and y 16 to 110, measured after closing. A jet at x 86 starts
// outside but closes to 90 and stays in the pass; from 85 it reaches only 89 and escapes.
TEST_F(AttackerTest, EscapeBoundsAreTestedAfterTheClosingStep) {
  struct Row {
    int x, y, closedX, closedY;
    bool escapes;
  } rows[] = {
      {86, 40, 90, 42, false},     {85, 40, 89, 42, true},     {462, 40, 458, 42, false},
      {463, 40, 459, 42, true},    {200, 14, 204, 16, false},  {200, 13, 204, 15, true},
      {200, 112, 204, 110, false}, {200, 113, 204, 111, true},
  };
  for (const Row& r : rows) {
    Place(r.x, r.y);
    MouseStill(400, 100);
    EXPECT_EQ(Frame(), !r.escapes) << r.x << "," << r.y;
    EXPECT_EQ(game.enemyX, r.closedX) << r.x << "," << r.y;
    EXPECT_EQ(game.enemyY, r.closedY) << r.x << "," << r.y;
    EXPECT_EQ(game.passOver, 0) << "an escape leaves the fly-off to the end of the pass";
    if (r.escapes) {
      EXPECT_TRUE(BoxIs(ActivePage(), r.closedX, r.closedY, kJetWidth, kJetHeight, 0));
    }
  }
}

TEST_F(AttackerTest, AKillEndsThePassBeforeTheMousePositionIsKept) {
  Place(246, 60);
  // Zero differs from the mouse's (100, 100), so the frame counts as one with motion and takes the
  // step. It is also a marker that storing the mouse position would overwrite.
  game.lastMouseX = 0;
  game.lastMouseY = 0;
  Mouse(100, 100, true);  // closing to (250, 62), then the mouse's step to (256, 65): a hit
  EXPECT_FALSE(Frame());
  EXPECT_EQ(game.killPoints, 75);
  EXPECT_EQ(game.score, 75);
  EXPECT_EQ(game.passOver, 1);
  EXPECT_EQ(game.lastMouseX, 0);
  EXPECT_EQ(game.lastMouseY, 0);
}

TEST_F(AttackerTest, ElapsedTimeEqualToThePassLengthDoesNotEndThePass) {
  // NewGame replays the same emulated history for the same config, so game.now reads the same
  // whatever passStart is. The first call serves to learn that reading, and its result is not
  // used.
  auto frameWithStart = [&](float passStart, float& readAt) {
    NewGame({});
    Place(150, 40);
    game.passSeconds = 3;
    game.passStart = passStart;
    MouseStill(400, 100);
    const bool goesOn = Frame();
    readAt = game.now;
    return goesOn;
  };
  float now = 0;
  frameWithStart(0, now);
  const float exactly = now - 3;
  float again = 0;
  // With passStart at now - 3 the elapsed time equals passSeconds and the pass goes on. The next
  // float below makes it slightly longer and the pass ends, so the limit itself still belongs to
  // the pass.
  EXPECT_TRUE(frameWithStart(exactly, again));
  ASSERT_EQ(again, now);
  EXPECT_FALSE(frameWithStart(std::nextafter(exactly, 0.0f), again));
  EXPECT_EQ(game.passOver, 0);
}

TEST_F(AttackerTest, ASpawnAtX80To85EscapesInTheFirstFrameAfterTheOpeningFire) {
  for (int spawn : {80, 83, 85}) {
    NewGame({});
    // These spawns close by 4 to x 84, 87 and 89, short of the limit of 90, so the first frame is
    // already an escape. The draw is arranged after NewGame so that the pass itself takes it.
    ArrangeDraws(1,
                 [spawn](const std::vector<float>& v) { return AttackerSpawnOf(v[0]) == spawn; });
    MouseStill(300, 100);
    game.passOver = 0;
    game.passStart = platform::TimerSeconds();
    ASSERT_TRUE(Run(combat::AttackerPass));
    EXPECT_EQ(host.Entered(flow::phase::kEnemyBurst), 6) << spawn;
    EXPECT_EQ(host.readTimes.size(), 1u) << "one frame";
    EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 1);
    EXPECT_EQ(host.Entered(flow::phase::kEndOfSortie), 1);
    // Closed to spawn + 4, then one fly-off step of 4 back out, where the box is erased.
    EXPECT_EQ(game.enemyX, spawn);
    EXPECT_TRUE(BoxIs(ActivePage(), spawn, 32, kJetWidth, kJetHeight, 0));
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.passSeconds, 19);
    EXPECT_FALSE(combat::GameOver());
  }
}

TEST_F(AttackerTest, AJetEscapingOverTheTopIsDrawnAgainByTheFlyOffAndLeavesSideways) {
  ArrangeDraws(1, [](const std::vector<float>& v) { return AttackerSpawnOf(v[0]) == 400; });
  // The mouse stays high on the right but moves a pixel every frame: the jet steps -3 and closes
  // +2 each frame, so it climbs out over the top in frame 18, at x 258.
  int read = 0;
  // Two positions in turn make each read differ from the one before, so the jet takes its
  // mouse-driven step every frame. In x it loses 10 a frame, 4 closing and 6 away from the mouse,
  // and is at 280 after 12 frames; then the 6 goes on alone until x falls below 259. Frame 18
  // starts at (254, 13) and closes to (258, 15), past the limit of 16.
  host.onRead = [&](std::string_view) { platform::MouseMovedTo(540 + (++read % 2), 8); };
  bool flyingOff = false;
  int samplesShowingTheJet = 0;
  host.onPhase = [&](std::string_view name) { flyingOff = name == flow::phase::kFlyOff; };
  host.onSample = [&](platform::Cycles) {
    if (flyingOff && ShowsJetAt(game.enemyX, game.enemyY)) ++samplesShowingTheJet;
  };
  game.passOver = 0;
  game.passStart = platform::TimerSeconds();
  ASSERT_TRUE(Run(combat::AttackerPass));
  EXPECT_EQ(host.readTimes.size(), 18u);
  EXPECT_EQ(host.Entered(flow::phase::kFlyOff), 1);
  EXPECT_EQ(game.enemyY, 15);
  EXPECT_EQ(game.enemyX, 90) << "from 258 to the left in steps of 4";
  EXPECT_GT(samplesShowingTheJet, 0) << "the jet is seen again at y 15 while it flies off";
  EXPECT_TRUE(BoxIs(ActivePage(), game.enemyX, 15, kJetWidth, kJetHeight, 0));
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.lockedOn, 0);
}

TEST_F(AttackerTest, EachBurstDrawsTwoDashedTracersAndHoldsTheMusicTrapThroughTheGunSound) {
  Place(200, 30);
  int tracerPixels = -1;
  host.onTrace = [&](const TracedLine& line) {
    // The "silence" line comes while the tracers are still on the page, so they are counted then.
    // Two lines of 83 rows make 166 pixels, and half of them is about 83, between the bounds
    // below. Without that line the count stays at -1 and the test fails.
    if (line.text == "silence") tracerPixels = CountIn(ActivePage(), 232, 52, 27, 83, 8);
  };
  ASSERT_TRUE(Run(combat::EnemyBurst));
  // From the guns at (232, 52) and (258, 52) to the aim point (245, 134), every other 8 pixels.
  EXPECT_GT(tracerPixels, 60);
  EXPECT_LT(tracerPixels, 120);
  EXPECT_EQ(CountIn(ActivePage(), 232, 52, 27, 83, 8), 0) << "erased";
  std::vector<std::string> order;
  for (const TracedLine& l : host.lines) {
    if (!l.text.starts_with("note") && !l.text.starts_with("exit")) order.push_back(l.text);
  }
  const std::vector<std::string> expected = {
      PhaseLine(flow::phase::kEnemyBurst), "trap musicTrap Stop", "silence",
      "music \"MB N6 L64 P48 N6 L64 P48 N6 L64 P48\"", "trap musicTrap On"};
  // The order is the point: the trap is stopped before the sound is cut and switched on again
  // after the guns' music is queued, so that DroneRefill cannot come in between.
  EXPECT_EQ(order, expected);
}

TEST_F(AttackerTest, ShotDownFlashesTheSkyFiveTimesAndEndsTheGame) {
  Place(270, 65);
  // Sampled at every step: between two flashes the sky is blue for a step or two only.
  host.samplePeriod = platform::kCost.step / 2;
  int flashes = 0;
  platform::Cycles whiteTime = 0, last = 0;
  bool white = false;
  host.onSample = [&](platform::Cycles now) {
    if (white) whiteTime += now - last;
    last = now;
    const bool nowWhite = platform::ShownRgb(0) == platform::PaletteRgb(15);
    // Changes to white are counted, not white samples, so a flash that spans several samples
    // counts once.
    if (nowWhite && !white) ++flashes;
    white = nowWhite;
  };
  game.lockedOn = 1;
  ASSERT_TRUE(Run([] {
    platform::PutImage({270, 65}, scene::sprites.attacker, platform::PutMode::Pset);
    combat::ShotDown();
    combat::EndOfSortie();
  }));
  EXPECT_EQ(flashes, 5);
  std::cout << "white sky: " << Milliseconds(whiteTime) << " ms in all\n";
  EXPECT_EQ(host.Entered(flow::phase::kEnemyBurst), 9);
  EXPECT_EQ(flashes, 5);
  EXPECT_EQ(host.Traced("tone "), 131 + 2);
  EXPECT_EQ(host.Traced("tone 2000 0.325"), 1);
  EXPECT_EQ(game.passOver, 0) << "cleared by EndOfSortie";
  EXPECT_EQ(game.lockedOn, 1);
  EXPECT_TRUE(combat::GameOver());
  EXPECT_EQ(CountIn(ActivePage(), 270, 65, kJetWidth, kJetHeight, 8), 0) << "no jet left";
  EXPECT_GT(CountIn(ActivePage(), 280, 65, 81, 35, 7), 0) << "the sight is put back";
}

TEST_F(AttackerTest, OpeningFireTakesWellUnderFourSeconds) {
  ArrangeDraws(1, [](const std::vector<float>& v) { return AttackerSpawnOf(v[0]) == 200; });
  MouseStill(300, 100);
  platform::Cycles start = 0;
  host.onPhase = [&](std::string_view name) {
    // The first mouse read belongs to the first frame, so the time from entering the pass to that
    // read is the length of the opening fire.
    if (name == flow::phase::kAttackerPass) start = platform::Now();
  };
  game.passOver = 0;
  game.passStart = platform::TimerSeconds();
  ASSERT_TRUE(Run(combat::AttackerPass));
  ASSERT_FALSE(host.readTimes.empty());
  const double seconds = platform::SecondsOf(host.readTimes.front() - start);
  std::cout << "opening fire: " << seconds << " s\n";
  EXPECT_LT(seconds, 2.0);
  EXPECT_EQ(host.Traced("shotdown"), 1) << "the still mouse let it line up";
  EXPECT_TRUE(combat::GameOver());
}

TEST_F(AttackerTest, AFrameWithoutFiringTakes35To50Milliseconds) {
  Place(120, 100);
  // The mouse swaps sides every frame, so the jet jitters while it closes in.
  int read = 0;
  // The mouse lands 40 pixels left and right of the jet in turn, so the steps of 6 cancel out in
  // pairs. What remains is 4 a frame of closing: 30 frames bring x from 120 to 240, short of 259,
  // so no frame can lock on and end the pass.
  host.onRead = [&](std::string_view) {
    const int side = (++read % 2 == 0) ? 40 : -40;
    platform::MouseMovedTo(game.enemyX + side, game.enemyY - side / 4);
  };
  ASSERT_TRUE(Run([] {
    for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(combat::AttackerFrame());
  }));
  ASSERT_EQ(host.readTimes.size(), 30u);
  double shortest = 1e9, longest = 0;
  for (size_t i = 1; i < host.readTimes.size(); ++i) {
    const double ms = Milliseconds(host.readTimes[i] - host.readTimes[i - 1]);
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
  }
  std::cout << "attacker frame: " << shortest << " to " << longest << " ms\n";
  EXPECT_GE(shortest, 35.0);
  EXPECT_LE(longest, 50.0);
}

}  // namespace
