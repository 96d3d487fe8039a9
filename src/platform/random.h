// The one random sequence of the program: never reseeded, the same at every start.
#pragma once

#include <cstdint>

namespace platform {

/// The next value of the 24-bit linear congruential sequence, in [0, 1).
float Random();

/// Back to the sequence's start (state 0x50000): called at program start.
void ResetRandom();

/// Converts a single-precision value to an integer: to nearest, halves to even.
std::int16_t ToInteger(float value);

}  // namespace platform
