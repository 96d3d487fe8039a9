// The window's sound gain: every switch of the sound, on or off, ramps over 5 ms, so no sample
// jumps by more than full scale / 240 from the one before it; a stream starting after a gap
// fades in from nothing.
#include "hosts/window/gain_ramp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using hosts::window::GainRamp;

constexpr std::int16_t kLoud = 30000;

/// The largest jump between two output samples of a loud steady tone run through the ramp, the
/// sound switched as `on` says at each block of 100 samples.
int LargestJump(const std::vector<bool>& on) {
  GainRamp ramp;
  int largest = 0;
  std::int16_t previous = 0;
  for (const bool block : on) {
    std::vector<std::int16_t> samples(100, kLoud);
    ramp.Apply(samples.data(), 100, block);
    for (const std::int16_t s : samples) {
      largest = std::max(largest, std::abs(s - previous));
      previous = s;
    }
  }
  return largest;
}

TEST(GainRampTest, EverySwitchRampsOverFiveMilliseconds) {
  const int mostPerSample = kLoud / GainRamp::kRampSamples + 1;
  const std::vector<std::vector<bool>> cases = {
      {true, true, true, true},                       // start: fades in
      {true, true, true, true, false, false, false},  // mute, pause, the end: fades out
      {true, true, true, false, true, true, true},    // off and back on before it is silent
      {false, true, false, true, false, true},        // switched every 2 ms
  };
  for (const auto& c : cases) EXPECT_LE(LargestJump(c), mostPerSample) << c.size();
}

TEST(GainRampTest, ReachesFullAndNothingAndFadesInAfterSilence) {
  GainRamp ramp;
  std::vector<std::int16_t> samples(GainRamp::kRampSamples, kLoud);
  ramp.Apply(samples.data(), GainRamp::kRampSamples, true);
  EXPECT_NEAR(ramp.gain(), 1.0, 1e-9);
  EXPECT_GE(samples.back(), kLoud - 1);
  EXPECT_LT(samples.front(), kLoud / 100) << "the first sample nearly silent";
  samples.assign(GainRamp::kRampSamples, kLoud);
  ramp.Apply(samples.data(), GainRamp::kRampSamples, false);
  EXPECT_EQ(ramp.gain(), 0.0);
  EXPECT_EQ(samples.back(), 0);
  ramp.Apply(samples.data(), 1, true);
  ramp.Silence();
  EXPECT_EQ(ramp.gain(), 0.0) << "a stream after a gap begins from nothing";
}

}  // namespace
