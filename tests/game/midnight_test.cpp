// Passes that time out across midnight: the test pilot, sparing the evaders, over whole games
// started at noon and at moments that put midnight inside a pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "hosts/sim/pilot.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/sound.h"
#include "test_host.h"

namespace {

using flow::game;
using platform::Cycles;

constexpr int kNoon = 12 * 3600;
constexpr int kMidnight = 24 * 3600;
constexpr double kLimitSeconds = 1200;  // a whole game takes under 700

/// One evader pass that timed out: what the game allowed and how long it ran, in emulated time.
struct TimedOutPass {
  float passSeconds;
  double seconds;    // from the pass's start to its fly-off
  double startedAt;  // emulated seconds since program start
};

struct Game {
  bool ended = false;
  int exitStatus = -1;
  int sorties = 0;  // EndOfSortie entries
  bool rated = false;
  std::vector<TimedOutPass> passes;
};

/// Where the pilot's game stands, from the phases entered and the mouse reads: which pass is
/// flown, and when the latest timed stretch (a wait or a pass) began.
class PassClock {
 public:
  explicit PassClock(Game& result) : game_(result) {}

  void PhaseEntered(std::string_view name) {
    NotePassStart();
    if (name == flow::phase::kEndOfSortie) ++game_.sorties;
    if (name == flow::phase::kRating) game_.rated = true;
    if (name == flow::phase::kRandomWait || name == flow::phase::kEvaderPass) attacking_ = false;
    if (name == flow::phase::kEnemyBurst || name == flow::phase::kAttackerPass) attacking_ = true;
    if (name == flow::phase::kFlyOff && !attacking_) {
      game_.passes.push_back({game.passSeconds, platform::SecondsOf(platform::Now() - passStartAt_),
                              platform::SecondsOf(passStartAt_)});
    }
  }

  // A new passStart marks the start of a timed stretch.
  void NotePassStart() {
    if (game.passStart == seenPassStart_) return;
    seenPassStart_ = game.passStart;
    passStartAt_ = platform::Now();
  }

 private:
  Game& game_;
  bool attacking_ = false;
  float seenPassStart_ = -1;
  Cycles passStartAt_ = 0;
};

/// One game of the test pilot, who herds every evader into the sight without firing (so every
/// evader pass runs to its time-out) and shoots every attacker down.
Game Play(int startSecondOfDay) {
  Game result;
  PassClock clock(result);
  hosts::sim::Pilot pilot(1, hosts::sim::EvaderTactic::kHerdOnly);
  testing_support::TestHost host;
  host.stopAt = static_cast<Cycles>(kLimitSeconds) * platform::kCyclesPerSecond;
  host.onPhase = [&](std::string_view name) { clock.PhaseEntered(name); };
  host.onRead = [&](std::string_view) {
    clock.NotePassStart();
    pilot.BeforeMouseRead();
  };
  platform::MachineConfig config;
  config.startSecondOfDay = startSecondOfDay;
  platform::StartMachine(host, config);
  platform::SetSoundRendering(false);
  const platform::RunResult run = platform::RunProgram(flow::Program);
  platform::SetSoundRendering(true);
  result.ended = run.ended;
  result.exitStatus = run.exitStatus;
  return result;
}

std::string Clock(int secondOfDay) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", secondOfDay / 3600 % 24, secondOfDay / 60 % 60,
                secondOfDay % 60);
  return text;
}

TEST(Midnight, AtNoonEveryEvaderPassRunsJustPastItsTime) {
  const Game noon = Play(kNoon);
  ASSERT_TRUE(noon.ended);
  EXPECT_EQ(noon.exitStatus, 0);
  EXPECT_TRUE(noon.rated);
  EXPECT_EQ(noon.sorties, 17);
  ASSERT_EQ(noon.passes.size(), 17u);
  for (size_t i = 0; i < noon.passes.size(); ++i) {
    EXPECT_EQ(noon.passes[i].passSeconds, 20.0f - static_cast<float>(i)) << "sortie " << i + 1;
    EXPECT_GT(noon.passes[i].seconds, noon.passes[i].passSeconds) << "sortie " << i + 1;
    EXPECT_LT(noon.passes[i].seconds, noon.passes[i].passSeconds + 0.1) << "sortie " << i + 1;
  }
}

// Started at 23:59:00, and at moments that put midnight in the middle of each of the first four
// evader passes: the same sorties, each pass as long as at noon to within one frame.
TEST(Midnight, PassesAcrossMidnightTimeOutAsAtNoon) {
  const Game noon = Play(kNoon);
  ASSERT_EQ(noon.passes.size(), 17u);
  std::vector<int> starts = {kMidnight - 60};
  for (size_t i = 0; i < 4; ++i) {
    const TimedOutPass& p = noon.passes[i];
    starts.push_back(kMidnight - static_cast<int>(p.startedAt + p.seconds / 2));
  }
  constexpr double kOneFrame = 0.05;  // seconds; a frame of a pass takes about 37 ms
  for (const int start : starts) {
    SCOPED_TRACE("start " + Clock(start));
    const Game late = Play(start);
    ASSERT_TRUE(late.ended);
    EXPECT_EQ(late.exitStatus, 0);
    EXPECT_TRUE(late.rated);
    EXPECT_EQ(late.sorties, noon.sorties);
    ASSERT_EQ(late.passes.size(), noon.passes.size());
    for (size_t i = 0; i < noon.passes.size(); ++i) {
      EXPECT_EQ(late.passes[i].passSeconds, noon.passes[i].passSeconds) << "sortie " << i + 1;
      EXPECT_NEAR(late.passes[i].seconds, noon.passes[i].seconds, kOneFrame) << "sortie " << i + 1;
    }
  }
}

}  // namespace
