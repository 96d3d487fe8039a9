// What the window's sound device takes from the ring, driven by a fake device clock: the machine
// renders the samples due every millisecond, the device asks for a block every 21.3 ms, and one
// of them stops for a while. A sound server that stalls and then asks for the blocks it missed all
// at once is served from what piled up meanwhile; one that lost the time gets the surplus dropped
// after half a second, down to the margin; more than the most kept is dropped at once; a machine
// that stalls runs the ring dry, and the margin grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hosts/window/sound_feed.h"

namespace {

using hosts::window::SoundFeed;
using hosts::window::SoundMargin;

constexpr int kBlock = 1024;
constexpr double kBlockMs = kBlock * 1000.0 / platform::kSampleRate;  // 21.3 ms
constexpr double kRunMs = 4000;
constexpr double kStallAt = 1000 + kBlockMs / 4;  // just after a callback

/// Who stops, for how long, and what the device does after a stall of its own.
enum class Stall { kNone, kDeviceCatchesUp, kDeviceLostTheTime, kMachine };

struct Outcome {
  long underruns = 0;
  long resyncs = 0;
  int margin = 0;
  int mostLeftAtTheEnd = 0;  // after a whole block, in the run's last second
};

/// Samples the machine has rendered by `ms`: all that are due at each whole millisecond, none
/// while it stalls (it catches up when it runs again).
long Rendered(double ms, Stall stall, double stallMs) {
  double at = std::floor(ms);
  if (stall == Stall::kMachine && at >= kStallAt && at < kStallAt + stallMs) at = kStallAt;
  return static_cast<long>(at * platform::kSampleRate / 1000);
}

Outcome Fly(Stall stall, double stallMs) {
  SoundFeed feed;
  Outcome outcome;
  long taken = 0;  // played and dropped
  for (int k = 1;; ++k) {
    double at = k * kBlockMs;
    const bool device = stall == Stall::kDeviceCatchesUp || stall == Stall::kDeviceLostTheTime;
    if (device && at >= kStallAt && at < kStallAt + stallMs) {
      if (stall == Stall::kDeviceLostTheTime) continue;
      at = kStallAt + stallMs;  // the missed blocks, one after the other at once
    }
    if (at > kRunMs) break;
    const long filled = Rendered(at, stall, stallMs) - taken;
    const SoundFeed::Take take = feed.Next(static_cast<int>(filled), kBlock, true);
    EXPECT_LE(take.drop + take.play, filled) << "at " << at << " ms";
    taken += take.drop + take.play;
    if (take.play == kBlock && at > kRunMs - 1000)
      outcome.mostLeftAtTheEnd = std::max(outcome.mostLeftAtTheEnd, feed.left());
  }
  outcome.underruns = feed.underruns();
  outcome.resyncs = feed.resyncs();
  outcome.margin = feed.margin();
  return outcome;
}

TEST(SoundFeedTest, KeepsWhatAStalledDeviceAsksForAndDropsOnlyWhatNoneWanted) {
  constexpr int kStart = SoundMargin::kStart;
  // A whole millisecond's render late at most, and the blocks' drift across the grid of them.
  constexpr int kSlack = 2 * platform::kSampleRate / 1000;
  const struct {
    const char* what;
    Stall stall;
    double stallMs;
    long underruns;
    long resyncs;
    int margin;
  } cases[] = {
      {"nothing stalls", Stall::kNone, 0, 0, 0, kStart},
      {"the device stalls 60 ms, then asks for the 3 blocks it missed at once",
       Stall::kDeviceCatchesUp, 60, 0, 0, kStart},
      {"150 ms, then 7 at once", Stall::kDeviceCatchesUp, 150, 0, 0, kStart},
      {"the device stalls 100 ms and goes on without those blocks: the surplus dropped",
       Stall::kDeviceLostTheTime, 100, 0, 1, kStart},
      {"a stall of 400 ms, then 19 blocks at once: no more kept than the most, the rest runs out "
       "(the last whole block left none, a close call: two steps)",
       Stall::kDeviceCatchesUp, 400, 1, 1, kStart + 2 * SoundMargin::kStep},
      {"the machine goes 25 ms without rendering: the margin at the start covers it",
       Stall::kMachine, 25, 0, 0, kStart},
      {"45 ms: the ring runs dry, a step more margin", Stall::kMachine, 45, 1, 0,
       kStart + SoundMargin::kStep},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Fly(c.stall, c.stallMs);
    EXPECT_EQ(outcome.underruns, c.underruns) << c.what;
    EXPECT_EQ(outcome.resyncs, c.resyncs) << c.what;
    EXPECT_EQ(outcome.margin, c.margin) << c.what;
    // Whatever came before, the last second leaves the margin after each block, and no more.
    EXPECT_GE(outcome.mostLeftAtTheEnd, c.margin - kSlack) << c.what;
    EXPECT_LE(outcome.mostLeftAtTheEnd, c.margin + kSlack) << c.what;
  }
}

TEST(SoundFeedTest, StartsAtTheMarginAndDropsTheSurplusOnlyAfterAWholeRun) {
  SoundFeed feed;
  // Priming: nothing plays until a block and the margin are there; then exactly those.
  EXPECT_EQ(feed.Next(kBlock, kBlock, true).play, 0);
  EXPECT_EQ(feed.underruns(), 0) << "no underrun while priming";
  const SoundFeed::Take first = feed.Next(5000, kBlock, true);
  EXPECT_EQ(first.drop, 5000 - kBlock - SoundMargin::kStart);
  EXPECT_EQ(first.play, kBlock);
  EXPECT_TRUE(first.fresh);
  // The run that began there, at the margin.
  for (int i = 1; i < SoundFeed::kExcessRun; ++i)
    EXPECT_EQ(feed.Next(kBlock + SoundMargin::kStart, kBlock, true).drop, 0);
  // Then two blocks too many: kept until a whole run has not needed them, then dropped.
  const int surplus = 2 * kBlock;
  for (int i = 1; i < SoundFeed::kExcessRun; ++i) {
    const SoundFeed::Take take = feed.Next(kBlock + SoundMargin::kStart + surplus, kBlock, true);
    EXPECT_EQ(take.drop, 0) << "callback " << i;
    EXPECT_FALSE(take.fresh);
  }
  const SoundFeed::Take last = feed.Next(kBlock + SoundMargin::kStart + surplus, kBlock, true);
  EXPECT_EQ(last.drop, surplus);
  EXPECT_EQ(feed.left(), SoundMargin::kStart);
  EXPECT_EQ(feed.resyncs(), 1);
  // A surplus of no more than a block is left to the stretch.
  for (int i = 0; i < 2 * SoundFeed::kExcessRun; ++i)
    EXPECT_EQ(feed.Next(2 * kBlock + SoundMargin::kStart, kBlock, true).drop, 0);
  // A machine that holds (not flowing) runs dry without an underrun.
  EXPECT_EQ(feed.Next(100, kBlock, false).play, 100);
  EXPECT_EQ(feed.underruns(), 0);
  EXPECT_EQ(feed.margin(), SoundMargin::kStart);
}

}  // namespace
