// The machine's samples as the sound device plays them: emulated samples to device samples at
// the machine's speed, as a faster or slower tape would play, stretched a little besides to
// follow the device's clock.
#pragma once

#include <cstdint>
#include <vector>

namespace hosts::window {

/// Linear interpolation by a step of input samples per output sample; a step of exactly 1 passes
/// the input through unchanged (one sample late). Where one call ends the next goes on.
class Resampler {
 public:
  /// Appends to `out` the samples of `in` at `step` (above 0).
  void Process(const std::vector<std::int16_t>& in, double step, std::vector<std::int16_t>& out);

 private:
  double previous_ = 0;
  double position_ = 0;  // between previous_ (0) and the next input sample (1)
};

}  // namespace hosts::window
