// The sound's gain: ramped toward full or nothing a step a sample, so that switching the sound
// off or on, or a stream that stops or starts, fades over a few milliseconds instead of
// clicking. The audio callback owns one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hosts::window {

class GainRamp {
 public:
  /// Samples from no sound to full (5 ms at 48 kHz).
  static constexpr int kRampSamples = 240;

  /// Scales `n` samples in place, the gain moving toward 1 when `on`, else 0.
  void Apply(std::int16_t* samples, int n, bool on) {
    const double target = on ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i) {
      gain_ += std::clamp(target - gain_, -kStep, kStep);
      samples[i] = static_cast<std::int16_t>(std::lround(samples[i] * gain_));
    }
  }
  /// Starts again from no sound (a stream that begins after a gap fades in).
  void Silence() { gain_ = 0; }
  /// The gain now, 0 to 1.
  double gain() const { return gain_; }

 private:
  static constexpr double kStep = 1.0 / kRampSamples;
  double gain_ = 0;
};

}  // namespace hosts::window
