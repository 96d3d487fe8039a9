// The resampler, as the machine's speed and the device's clock make it play: at 100% every sample
// as it is (one late), faster fewer and slower more on the line between two samples, and a stream
// cut into blocks played as the same stream whole.
#include "hosts/window/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using hosts::window::Resampler;
using Samples = std::vector<std::int16_t>;

Samples Resampled(const Samples& in, double step) {
  Resampler r;
  Samples out;
  r.Process(in, step, out);
  return out;
}

TEST(Resampler, EachSpeedPlaysTheSamplesOnTheLineBetweenThem) {
  struct {
    const char* what;
    Samples in;
    double step;
    Samples out;
  } cases[] = {
      {"100%: as they are, one late", {100, -200, 300}, 1, {0, 100, -200}},
      {"200%: every other one", {100, 200, 300, 400}, 2, {0, 200}},
      {"50%: the midpoints between", {100, 200, 300}, 0.5, {0, 50, 100, 150, 200, 250}},
      {"rounded to the nearest", {3, 0}, 0.5, {0, 2, 3, 2}},
      {"none in, none out", {}, 1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Resampled(c.in, c.step), c.out) << c.what;
}

TEST(Resampler, AStreamInBlocksPlaysAsTheWholeStream) {
  Samples whole;
  for (int i = 0; i < 2000; ++i)
    whole.push_back(static_cast<std::int16_t>(std::lround(8000 * std::sin(i * 0.05))));
  for (const double step : {1.0, 1.002, 0.998, 2 * 1.002, 0.5 * 0.998, 1.25}) {
    Resampler blocks;
    Samples out;
    for (std::size_t at = 0; at < whole.size(); at += 333) {
      const Samples block(
          whole.begin() + static_cast<std::ptrdiff_t>(at),
          whole.begin() + static_cast<std::ptrdiff_t>(std::min(at + 333, whole.size())));
      blocks.Process(block, step, out);
    }
    EXPECT_EQ(out, Resampled(whole, step)) << "step " << step;
    EXPECT_NEAR(static_cast<double>(out.size()), whole.size() / step, 1) << "step " << step;
  }
}

}  // namespace
