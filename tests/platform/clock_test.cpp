// TimerSeconds, elapsed time across midnight, Delay, Random and the integer conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/program.h"
#include "machine_fixture.h"
#include "platform/random.h"
#include "platform/timer.h"

namespace {

using platform::Cycles;
using platform::kCyclesPerSecond;

class ClockTest : public testing_support::MachineTest {};

// Start begins the machine again at 23:59:59, which is 86399 seconds. Two charged seconds pass
// 86400, so the reading wraps to 1 and not to 86401.
TEST_F(ClockTest, TimerSecondsIsTheTimeOfDayAndRestartsAtMidnight) {
  Start({.startSecondOfDay = 23 * 3600 + 59 * 60 + 59});
  EXPECT_FLOAT_EQ(platform::TimerSeconds(), 86399.0f);
  platform::Charge(2 * kCyclesPerSecond);
  EXPECT_NEAR(platform::TimerSeconds(), 1.0f, 1e-3);
}

// A later reading below the start gains a day: from 86399 to 2 gives 2 + 86400 - 86399 = 3. Equal
// readings give 0, not a full day.
TEST(ElapsedSeconds, CountsAReadingBeforeTheStartAsTheNextDay) {
  struct {
    float start, later, elapsed;
  } cases[] = {{100.0f, 103.5f, 3.5f},
               {86399.0f, 2.0f, 3.0f},
               {5.0f, 5.0f, 0.0f},
               {86000.0f, 86399.5f, 399.5f}};
  for (const auto& c : cases)
    EXPECT_NEAR(platform::ElapsedSeconds(c.start, c.later), c.elapsed, 1e-2)
        << c.start << " to " << c.later;
}

// The clock at each of Delay's readings, and how long it took.
double DelaySeconds(std::int16_t n) {
  const Cycles begin = platform::Now();
  flow::Delay(n);
  return platform::SecondsOf(platform::Now() - begin);
}

TEST_F(ClockTest, DelayReturnsOnlyOnceMoreThanNSecondsHavePassed) {
  const float start = platform::TimerSeconds();
  flow::Delay(3);
  const float end = platform::TimerSeconds();
  EXPECT_GT(end - start, 3.0f);
  // The reading two steps earlier still differed by 3.0 or less, so Delay kept waiting.
  const Cycles back = 2 * platform::kCost.step;
  // Moves the clock field back by hand so that TimerSeconds reads an earlier moment. The same
  // amount is added again below, leaving the machine where Delay ended.
  platform::gClock.now -= back;
  EXPECT_LE(platform::TimerSeconds() - start, 3.0f);
  platform::gClock.now += back;
}

TEST_F(ClockTest, DelayOfZeroWaitsForTheClockToMove) {
  EXPECT_GT(DelaySeconds(0), 0.0);
  EXPECT_LT(DelaySeconds(0), 0.01);
}

TEST_F(ClockTest, DelayAcrossMidnightEndsOnTime) {
  Start({.startSecondOfDay = 86399});
  // Set after Start, because Start puts the host's stopAt back to kNever.
  host.stopAt = 10 * kCyclesPerSecond;  // a hang would be stopped here and fail below
  const Cycles begin = platform::Now();
  flow::Delay(3);
  EXPECT_NEAR(platform::SecondsOf(platform::Now() - begin), 3.0, 0.01);
}

// The first step from 0x50000: the product leaves 0xF10000 in 24 bits, and adding 0xC39EC3 gives
// 0xB49EC3 after the carry is dropped. Values below 2^24 fit a float exactly, so the comparison
// can be exact.
TEST(Random, FollowsTheTwentyFourBitSequenceFromItsSeed) {
  platform::ResetRandom();
  // x = (x * 0xFD43FD + 0xC39EC3) mod 2^24 from x = 0x50000, returned as x / 2^24.
  const std::uint32_t expected[] = {0xb49ec3, 0x888e7a, 0x945b55, 0x4a20c4};
  for (std::uint32_t x : expected)
    EXPECT_EQ(platform::Random(), static_cast<float>(x) / 16777216.0f);
  platform::ResetRandom();
  EXPECT_EQ(platform::Random(), static_cast<float>(expected[0]) / 16777216.0f)
      << "reset restarts it";
}

TEST(Random, GivesTheWrecksFirstDots) {
  platform::ResetRandom();
  const std::pair<int, int> expected[] = {{62, 44}, {52, 39}, {29, 50}};
  for (const auto& [ex, ey] : expected) {
    // A dot takes two draws, x before y, in separate statements that fix their order. The first,
    // 0xB49EC3 / 2^24 = 0.7056, gives 61.86 and so 62; the second, 0.5334, gives 44.27 and so 44.
    const int x = platform::ToInteger(platform::Random() * 82 + 4);
    const int y = platform::ToInteger(platform::Random() * 23 + 32);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
  }
}

// The halves show the tie rule: 1.5 and 2.5 both give 2, and 150.5 gives 150 while 249.5 gives
// 250.
TEST(ToInteger, RoundsToNearestWithHalvesToEven) {
  const std::pair<float, int> cases[] = {{0.5f, 0},    {1.5f, 2},     {2.5f, 2},
                                         {-0.5f, 0},   {-1.5f, -2},   {2.4999f, 2},
                                         {2.5001f, 3}, {249.5f, 250}, {150.5f, 150}};
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(platform::ToInteger(value), expected) << value;
}

}  // namespace
