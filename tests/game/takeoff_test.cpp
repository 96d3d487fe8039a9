// The take-off: the prompt's timing (also across midnight), which button starts it, the run-up's
// sweep, the idle tune while it waits, and the set-up of a new game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/mouse_driver.h"

namespace {

using testing_support::PhaseLine;

using flow_testing::ChooseOnPanel;
using flow_testing::FlowTest;
using flow_testing::kOnBegin;
using flow_testing::TextLine;
using flow_testing::TracedLine;
using platform::button::kLeft;
using platform::button::kRight;

// TextLine takes the row, then the column, both counted from 1: the pixel check below turns 16 and
// 25 into top 120 and left 192.
const std::string kPromptLine = TextLine(16, 25, "PRESS RIGHT MOUSE BUTTON FOR TAKEOFF");
// The prompt has 36 characters and the eraser 37 blanks from the same column, so it covers the
// whole prompt and one cell more.
const std::string kEraserLine = TextLine(16, 25, std::string(37, ' '));

// Emulated seconds, the same scale as `stopAt`. The count runs on through midnight, unlike the
// time of day in `flow::game.now`.
double Seconds() {
  return platform::SecondsOf(platform::Now());
}

// Drives the whole program to the take-off through the host's read hook. Times are measured from
// the first take-off read, which stands for the moment of BEGIN in these tests.
class TakeOffTest : public FlowTest {
 protected:
  // BEGIN with `beginButton` at the title; during the take-off `player` gets the seconds since
  // its first read. The run stops when the sorties begin or at `limit` emulated seconds.
  platform::RunResult RunTakeOff(std::function<void(double sinceFirstRead)> player,
                                 double limit = 30, int beginButton = kLeft,
                                 platform::MachineConfig config = {}) {
    // Two ways to stop: reaching the sortie loop, or running out of time. Tests tell them apart by
    // the last entry in `host.phases`.
    host.stopOnPhase = flow::phase::kSortieLoop;
    host.stopAt = static_cast<platform::Cycles>(limit * platform::kCyclesPerSecond);
    // The player is captured by value because the hook outlives this call's argument list inside
    // `host`. Reads in phases other than the panel choice and the take-off pass without input.
    host.onRead = [this, player, beginButton](std::string_view phase) {
      if (phase == flow::phase::kAwaitPanelChoice) ChooseOnPanel(kOnBegin, beginButton);
      if (phase != flow::phase::kTakeOff) return;
      // Only the first read sets the mark, so a test that runs the program more than once must put
      // it back to -1 before each run, or the later runs would count from the earlier mark.
      if (firstTakeOffRead < 0) firstTakeOffRead = Seconds();
      if (player) player(Seconds() - firstTakeOffRead);
    };
    return Run(flow::Program, config);
  }
  // A right click: down at the first read from `at` seconds on, up at the read after.
  static std::function<void(double)> RightClickAt(double at) {
    // The state sits behind a shared pointer since std::function copies its target: copies of the
    // player then share one click. 0 is waiting, 1 is down, 2 is done, and after 2 the player does
    // nothing.
    auto state = std::make_shared<int>(0);
    return [at, state](double since) {
      if (*state == 0 && since >= at) {
        platform::MouseButton(kRight, true);
        *state = 1;
      } else if (*state == 1) {
        platform::MouseButton(kRight, false);
        *state = 2;
      }
    };
  }
  // Negative until the take-off has read its input once in the current run.
  double firstTakeOffRead = -1;
};

TEST_F(TakeOffTest, WithoutAClickThePromptComesBetween4And5SecondsAfterBeginAndStays) {
  RunTakeOff(nullptr, 25);
  ASSERT_EQ(host.phases.back(), flow::phase::kTakeOff);
  const auto prompts = host.All(kPromptLine);
  ASSERT_FALSE(prompts.empty());
  const double begin = firstTakeOffRead;
  // The prompt is written repeatedly, not once: the first write falls just after 4 s, the last no
  // later than about 5 s. After that it stays only because nothing erases it.
  EXPECT_GT(prompts.front().seconds - begin, 4.0);
  EXPECT_LT(prompts.front().seconds - begin, 4.05);
  EXPECT_LT(prompts.back().seconds - begin, 5.05);
  EXPECT_EQ(host.First(kEraserLine), nullptr);
  EXPECT_EQ(host.First(PhaseLine(flow::phase::kEngineRunUp)), nullptr);

  // The prompt is on the screen at the end, 21 emulated seconds after BEGIN.
  const platform::Page& page = platform::Display().pages[0];
  const std::string prompt = "PRESS RIGHT MOUSE BUTTON FOR TAKEOFF";
  for (size_t i = 0; i < prompt.size(); ++i) {
    // Each glyph is eight rows of one byte with the highest bit leftmost, hence the shift by 7 -
    // x. Set bits must show colour 8 and clear bits 0, so a stray pixel inside a cell fails too.
    const auto& glyph = platform::Glyph(prompt[i]);
    const int left = (25 - 1 + static_cast<int>(i)) * 8, top = (16 - 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(page[top + y][left + x], (glyph[y] >> (7 - x)) & 1 ? 8 : 0)
            << "character " << i << " pixel " << x << "," << y;
  }
}

TEST_F(TakeOffTest, TheIdleTuneRepeatsWithoutAGapWhileTheTakeOffWaits) {
  RunTakeOff(nullptr, 40);
  const TracedLine* start = host.First("music \"MB MN T180 XidleTune;\"");
  ASSERT_NE(start, nullptr);
  EXPECT_GE(host.All("handler IdleRefill").size(), 3u);
  // Negative until the first note is seen, which therefore has no predecessor to be compared with.
  double soundingUntil = -1;
  int notes = 0;
  for (const TracedLine& line : host.lines) {
    // Notes sounded before the idle tune was started belong to something else and would spoil the
    // gap check.
    if (line.seconds < start->seconds || !line.text.starts_with("note ")) continue;
    double hz = 0, seconds = 0;
    ASSERT_EQ(std::sscanf(line.text.c_str(), "note %lf %lf", &hz, &seconds), 2) << line.text;
    if (soundingUntil >= 0) {
      // A note may start at most 0.1 ms after its predecessor ends: one at 10.0 s lasting 0.5 s
      // allows the next up to 10.5001 s.
      EXPECT_LE(line.seconds, soundingUntil + 1e-4) << "a gap before the note at " << line.seconds;
    }
    soundingUntil = line.seconds + seconds;
    ++notes;
  }
  EXPECT_GT(notes, 50);
  // The gap check alone would pass for a tune that simply stopped early, so the last note must
  // also reach almost to the 40 s limit.
  EXPECT_GT(soundingUntil, 39.5) << "still playing at the end";
}

TEST_F(TakeOffTest, ARightClickStartsTheRunUpOnceAndTheEraserFollowsItsLastTone) {
  const struct {
    // The moments lie on both sides of the prompt's window: 3.9 s is just before the first write,
    // 4.5 s between first and last, 9 s long after the last.
    double clickAt;  // seconds after the take-off's first read
    bool prompted;
  } cases[] = {{0, false}, {1, false}, {3.9, false}, {4.5, true}, {9, true}};
  for (const auto& c : cases) {
    // A fresh host drops the trace, phases and hook of the previous case. RunTakeOff then sets the
    // stop conditions and the hook again.
    host = WithLimit();
    firstTakeOffRead = -1;
    RunTakeOff(RightClickAt(c.clickAt));
    ASSERT_EQ(host.phases.back(), flow::phase::kSortieLoop) << "click at " << c.clickAt;
    EXPECT_EQ(host.All(PhaseLine(flow::phase::kEngineRunUp)).size(), 1u);
    const TracedLine* runUp = host.First(PhaseLine(flow::phase::kEngineRunUp));
    const TracedLine* prompt = host.First(kPromptLine);
    EXPECT_EQ(prompt != nullptr && prompt->seconds < runUp->seconds, c.prompted)
        << "click at " << c.clickAt;
    // The check above would also accept a prompt that came after the run-up began; an early click
    // must suppress it altogether.
    if (!c.prompted) {
      EXPECT_EQ(prompt, nullptr) << "click at " << c.clickAt;
    }
    // The trailing space ends the frequency, so the match is on 250 Hz itself, the top of the
    // sweep.
    const TracedLine* lastTone = host.First("tone 250 ");
    const TracedLine* eraser = host.First(kEraserLine);
    ASSERT_NE(lastTone, nullptr);
    ASSERT_NE(eraser, nullptr);
    EXPECT_GT(eraser->seconds, lastTone->seconds);
    // No prompt may be written after the eraser, or it would remain on the screen into the
    // sorties.
    for (const TracedLine& p : host.All(kPromptLine)) EXPECT_LT(p.seconds, eraser->seconds);
  }
}

TEST_F(TakeOffTest, ALeftClickDoesNothing) {
  RunTakeOff(
      [](double since) {
        // The left button from BEGIN stays down for 3 s, then clicks once a second.
        const int tenths = static_cast<int>(since * 10);
        // Sets the button's level at every read. After 3 s it is down for the first three tenths
        // of each second: at 5.2 s, 52 % 10 = 2 is down; at 5.3 s, 3 is up.
        platform::MouseButton(kLeft, since < 3 || tenths % 10 < 3);
      },
      20);
  EXPECT_EQ(host.phases.back(), flow::phase::kTakeOff);
  EXPECT_EQ(host.First(PhaseLine(flow::phase::kEngineRunUp)), nullptr);
  EXPECT_EQ(host.First("tone "), nullptr);
  // Left clicks must not hold back the prompt either.
  EXPECT_NE(host.First(kPromptLine), nullptr);
}

TEST_F(TakeOffTest, BeginWithTheRightButtonStillHeldStartsTheRunUpInTheFirstIteration) {
  RunTakeOff(nullptr, 30, kRight);
  ASSERT_EQ(host.phases.back(), flow::phase::kSortieLoop);
  // A single read shows that the button's being down is enough: no release and new press is waited
  // for.
  EXPECT_EQ(host.reads[flow::phase::kTakeOff], 1);
  EXPECT_EQ(host.All(PhaseLine(flow::phase::kEngineRunUp)).size(), 1u);
  EXPECT_EQ(host.First(kPromptLine), nullptr);
}

TEST_F(TakeOffTest, TheRunUpSweeps181TonesFrom70To250HzShorteningToHalfATick) {
  RunTakeOff(RightClickAt(1));
  const TracedLine* runUp = host.First(PhaseLine(flow::phase::kEngineRunUp));
  ASSERT_NE(runUp, nullptr);
  // The search starts at the run-up, so a silence from earlier in the run cannot be taken for the
  // one that precedes the sweep.
  const TracedLine* silence = host.First("silence", runUp->seconds);
  ASSERT_NE(silence, nullptr);
  struct Played {
    int hz;
    std::string ticks;
  };
  std::vector<Played> tones;
  for (const TracedLine& line : host.All("tone ")) {
    int hz = 0;
    char ticks[32] = {};
    ASSERT_EQ(std::sscanf(line.text.c_str(), "tone %d %31s", &hz, ticks), 2);
    EXPECT_GE(line.seconds, silence->seconds);
    tones.push_back({hz, ticks});
  }
  // 70 to 250 Hz in steps of 1, both ends included: 250 - 70 + 1 = 181. The index of a tone is
  // therefore its frequency minus 70.
  ASSERT_EQ(tones.size(), 181u);
  double totalTicks = 0;
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].hz, 70 + static_cast<int>(i));
    totalTicks += std::stod(tones[i].ticks);
  }
  const struct {
    int hz;
    const char* ticks;
  } expected[] = {
      {70, "3.400000"}, {71, "3.300000"}, {99, "0.500001"}, {100, "0.500000"}, {250, "0.500000"}};
  // Compared as text, so the 0.500001 at 99 Hz must appear exactly: that tone is still a hair
  // above the floor of 0.5 that holds from 100 Hz on.
  for (const auto& e : expected) EXPECT_EQ(tones[e.hz - 70].ticks, e.ticks) << e.hz << " Hz";
  for (int hz = 71; hz <= 99; ++hz) {
    // The tolerance leaves room for lengths printed with six decimals.
    EXPECT_NEAR(std::stod(tones[hz - 71].ticks) - std::stod(tones[hz - 70].ticks), 0.1, 2e-6);
  }
  for (int hz = 100; hz <= 250; ++hz) EXPECT_EQ(tones[hz - 70].ticks, "0.500000") << hz;
  // 30 tones falling from 3.4 to 0.5 average 1.95 and make 58.5 ticks; the 151 tones from 100 Hz
  // on make 75.5. Together that is 134.
  EXPECT_NEAR(totalTicks, 134, 0.5);

  // The queue is full as the loop ends: the last tones sound after the set-up has begun.
  const TracedLine* eraser = host.First(kEraserLine);
  ASSERT_NE(eraser, nullptr);
  EXPECT_NE(host.First("note 250.00", eraser->seconds), nullptr);
}

TEST_F(TakeOffTest, TheSetUpResetsFourFieldsOnlyThenStartsTheDroneAndWaits3Seconds) {
  host.stopOnPhase = flow::phase::kSortieLoop;
  host.onRead = [](std::string_view phase) {
    if (phase == flow::phase::kAwaitPanelChoice) {
      // What a previous game may have left behind.
      flow::game.score = 1234;
      // Every planted value differs from what the set-up writes, so a field that was not reset
      // cannot pass by chance.
      flow::game.lockedOn = 1;
      flow::game.passSeconds = 3;
      flow::game.spawnOffset = -20;
      flow::game.lastMouseX = 77;
      flow::game.waitSeconds = 5;
      flow::game.killPoints = 75;
      ChooseOnPanel(kOnBegin, kRight);
    }
  };
  // The run must have been stopped by the host at the sortie loop, not have ended by itself.
  ASSERT_FALSE(Run(flow::Program).ended);
  ASSERT_EQ(host.phases.back(), flow::phase::kSortieLoop);
  EXPECT_EQ(flow::game.score, 0);
  EXPECT_EQ(flow::game.lockedOn, 0);
  EXPECT_EQ(flow::game.passSeconds, 20.0f);
  EXPECT_EQ(flow::game.spawnOffset, 20);
  // These last three keep their planted values: the set-up does not clear them.
  EXPECT_EQ(flow::game.lastMouseX, 77);
  EXPECT_EQ(flow::game.waitSeconds, 5);
  EXPECT_EQ(flow::game.killPoints, 75);

  const platform::MouseDriverState& mouse = platform::MouseDriver();
  EXPECT_EQ((std::vector<int>{mouse.xMin, mouse.yMin, mouse.xMax, mouse.yMax}),
            (std::vector<int>{88, 8, 542, 127}));
  EXPECT_FALSE(platform::MouseCursorShown());
  EXPECT_EQ(platform::musicTrap.state(), platform::TrapState::On);
  EXPECT_EQ(platform::musicTrap.parameter(), 3);

  // In order after the last tone: eraser, trap Off, trap On, the drone; the sorties 3 s later.
  const TracedLine* lastTone = host.First("tone 250 ");
  ASSERT_NE(lastTone, nullptr);
  std::vector<std::string> after;
  for (const TracedLine& line : host.lines) {
    // Lines with the same time as the last tone are kept, since events at one emulated moment can
    // share a time stamp.
    if (line.seconds < lastTone->seconds) continue;
    if (line.text.starts_with("text ") || line.text.starts_with("trap musicTrap") ||
        line.text.starts_with("music ") || line.text.starts_with("phase "))
      after.push_back(line.text);
  }
  // An exact comparison: an extra text, music, trap or phase line fails as surely as a missing or
  // misplaced one.
  EXPECT_EQ(after, (std::vector<std::string>{kEraserLine, "trap musicTrap Off", "trap musicTrap On",
                                             "music \"MB ML XdroneTune;\"",
                                             PhaseLine(flow::phase::kSortieLoop)}));
  const TracedLine* drone = host.First("music \"MB ML XdroneTune;\"");
  const TracedLine* sorties = host.First(PhaseLine(flow::phase::kSortieLoop));
  // The drone is queued behind the rest of the run-up (PlayMusic waits for room), then Delay(3).
  EXPECT_GT(sorties->seconds - drone->seconds, 3.0);
  EXPECT_LT(sorties->seconds - drone->seconds, 4.5);
}

TEST_F(TakeOffTest, ABeginJustBeforeMidnightStillGetsItsPromptAfterMidnight) {
  platform::MachineConfig config;
  config.startSecondOfDay = 86400 - 6;  // BEGIN comes at about 23:59:57.8
  RunTakeOff(nullptr, 15, kLeft, config);
  const auto prompts = host.All(kPromptLine);
  ASSERT_FALSE(prompts.empty()) << "no prompt across midnight";
  // `passStart` holds BEGIN as a time of day, about 86397.8 here, so the prompt is due some 1.8 s
  // after midnight, when the day's count has restarted from 0.
  const double beginOfDay = flow::game.passStart;
  EXPECT_GT(beginOfDay, 86390.0);
  EXPECT_GT(prompts.front().seconds - firstTakeOffRead, 4.0);
  EXPECT_LT(prompts.front().seconds - firstTakeOffRead, 4.05);
  EXPECT_LT(prompts.back().seconds - firstTakeOffRead, 5.05);
  EXPECT_LT(flow::game.now, 60.0f) << "the clock has passed midnight";
}

}  // namespace

TEST_F(TakeOffTest, TheFirstCheckNeverPromptsEvenWithBeginSecondsBeforeMidnight) {
  // Where BEGIN falls after the program's start, from a run at noon.
  RunTakeOff(nullptr, 8);
  // Subtracting noon leaves how long the program takes to reach BEGIN, which the loop below uses
  // to place it.
  const double beginAfterStart = flow::game.passStart - 12 * 3600.0;
  ASSERT_GT(beginAfterStart, 1.0);
  // In the first game `now` is still 0.0 at the first check: 4 to 5 seconds after a BEGIN taken
  // that long before midnight, if it were a reading.
  for (const double beforeMidnight : {4.1, 4.5, 4.9}) {
    SCOPED_TRACE("BEGIN " + std::to_string(beforeMidnight) + " s before midnight");
    host = WithLimit();
    firstTakeOffRead = -1;
    // With 4.5 s before midnight and BEGIN 3.8 s after the start, the program must start at
    // 86391.7: second 86391 plus 0.7 s worth of cycles.
    const double start = 24 * 3600.0 - beforeMidnight - beginAfterStart;
    platform::MachineConfig config;
    config.startSecondOfDay = static_cast<int>(start);
    config.startCyclesIntoSecond =
        std::llround((start - config.startSecondOfDay) * platform::kCyclesPerSecond);
    RunTakeOff(nullptr, 15, kLeft, config);
    // Confirms that BEGIN landed where planned; otherwise the case would prove nothing.
    EXPECT_NEAR(24 * 3600.0 - flow::game.passStart, beforeMidnight, 0.01);
    const auto prompts = host.All(kPromptLine);
    ASSERT_FALSE(prompts.empty());
    // With BEGIN at 86395.5, a `now` of 0 carried over midnight gives 86400 - 86395.5 = 4.5 s,
    // inside the prompt's window. A prompt in the first check would show here as a difference near
    // 0.
    EXPECT_GT(prompts.front().seconds - firstTakeOffRead, 4.0) << "not in the first check";
    EXPECT_LT(prompts.back().seconds - firstTakeOffRead, 5.05);
  }
}
