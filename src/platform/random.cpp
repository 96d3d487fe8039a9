/*
 * Steps a shared 24-bit state to produce repeatable fractions, and rounds floats to 16-bit
 * integers.
 */
#include "platform/random.h"

#include <cmath>

namespace platform {

namespace {
constexpr std::uint32_t kSeed = 0x50000;
constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kMask = 0xFFFFFF;
std::uint32_t state = kSeed;
}  // namespace

float Random() {
  // Unsigned wraparound is harmless here: the mask keeps only the low 24 bits.
  state = (state * kMultiplier + kIncrement) & kMask;
  return static_cast<float>(state) / 16777216.0f;
}

void ResetRandom() {
  state = kSeed;
}

std::int16_t ToInteger(float value) {
  return static_cast<std::int16_t>(std::lrintf(value));
}

}  // namespace platform
