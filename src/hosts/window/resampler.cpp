// The resampler. Implements: each output sample on the line between the two input samples it
// falls between, rounded to the nearest; the place between them kept from call to call.
#include "hosts/window/resampler.h"

#include <cmath>

namespace hosts::window {

void Resampler::Process(const std::vector<std::int16_t>& in, double step,
                        std::vector<std::int16_t>& out) {
  for (const std::int16_t sample : in) {
    const double next = sample;
    for (; position_ < 1.0; position_ += step) {
      out.push_back(
          static_cast<std::int16_t>(std::lround(previous_ + (next - previous_) * position_)));
    }
    position_ -= 1.0;
    previous_ = next;
  }
}

}  // namespace hosts::window
