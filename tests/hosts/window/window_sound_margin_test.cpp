// The samples the window's sound keeps in hand: a step more after each underrun, or a block that
// left fewer than half a step, up to the most; a step back only after 30 s of blocks played whole
// in which none came within a step of running out, and never below where it started.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/sound_margin.h"

namespace {

using hosts::window::SoundMargin;

constexpr int kBlock = 1024;  // samples the device takes at a time

/// What happens to the sound for a while: underruns, or seconds of whole blocks each leaving
/// `left` samples in hand.
struct Stretch {
  int underruns = 0;
  double seconds = 0;
  int left = 400;
};

int MarginAfter(const std::vector<Stretch>& stretches) {
  SoundMargin margin;
  for (const Stretch& s : stretches) {
    for (int i = 0; i < s.underruns; ++i) margin.Underrun();
    const long blocks = static_cast<long>(s.seconds * platform::kSampleRate / kBlock);
    for (long i = 0; i < blocks; ++i) margin.Played(kBlock, s.left);
  }
  return margin.samples();
}

TEST(SoundMarginTest, GrowsAfterUnderrunsAndShrinksSlowlyWhenSteady) {
  const struct {
    const char* what;
    std::vector<Stretch> stretches;
    int samples;
  } cases[] = {
      {"at the start: a block's worth", {}, 1024},
      {"steady from the start: a step back", {{.seconds = 31}}, 896},
      {"steady for long: down to the least, never below it", {{.seconds = 400}}, 256},
      {"one underrun: a step more", {{.underruns = 1}}, 1152},
      {"three", {{.underruns = 3}}, 1408},
      {"twenty: no more than the most", {{.underruns = 20}}, 2048},
      {"then 29 s steady: kept", {{.underruns = 3}, {.seconds = 29}}, 1408},
      {"then 31 s steady: one step back", {{.underruns = 3}, {.seconds = 31}}, 1280},
      {"then 95 s steady: three steps back", {{.underruns = 3}, {.seconds = 95}}, 1024},
      {"down to the least, then an underrun: a step above it",
       {{.seconds = 400}, {.underruns = 1}},
       384},
      {"an underrun starts the run again",
       {{.underruns = 3}, {.seconds = 20}, {.underruns = 1}, {.seconds = 20}},
       1536},
      {"a block that left fewer than half a step: as an underrun",
       {{.seconds = 0.03, .left = 63}},
       1152},
      {"half a step left: kept", {{.seconds = 0.03, .left = 64}}, 1024},
      {"at the least, half a step left: kept",
       {{.seconds = 400}, {.seconds = 0.03, .left = 64}},
       256},
      {"a close call in the run: kept",
       {{.underruns = 3}, {.seconds = 10}, {.seconds = 0.05, .left = 100}, {.seconds = 25}},
       1408},
      {"the close call forgotten after the next run",
       {{.underruns = 3}, {.seconds = 0.05, .left = 100}, {.seconds = 61}},
       1280},
  };
  for (const auto& c : cases) EXPECT_EQ(MarginAfter(c.stretches), c.samples) << c.what;
}

}  // namespace
