// The event-trap rules: Off, On, Stop, handlers in Stop, re-runs, nesting, the clock and the key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "machine_fixture.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

using platform::escapeTrap;
using platform::musicTrap;
using platform::PollEvents;
using platform::secondTrap;
using platform::TrapState;

// The handlers are plain functions with no access to the fixture, so they report through these
// globals, and SetUp clears the counters before each test.
int runs = 0;
// SetUp does not reset this, so it means something only after Count has run in the same test.
TrapState stateDuringRun = TrapState::Off;
void Count() {
  ++runs;
  // Has to be read in here: by the time PollEvents returns, the trap is back in On.
  stateDuringRun = musicTrap.state();
}
void CountAndOccurAgain() {
  ++runs;
  // Only the first run raises the event again; otherwise every poll would leave another run
  // pending.
  if (runs == 1) musicTrap.Occur();
}
void CountAndSwitchOff() {
  ++runs;
  // The trap is in Stop while this runs, and the return from the handler must not switch it to On
  // again.
  musicTrap.Off();
}
int secondRuns = 0;
void SecondHandler() {
  ++secondRuns;
}
void MusicHandlerThatPolls() {
  ++runs;
  secondTrap.Occur();
  // The music trap is held in Stop at this point, so the nested poll cannot enter this handler a
  // second time.
  PollEvents();  // the clock's handler runs in the middle of this one
  EXPECT_EQ(secondRuns, 1);
}

class TrapTest : public testing_support::MachineTest {
 protected:
  // The base class prepares the machine first; the counters are then zeroed because they outlive
  // each test's fixture.
  void SetUp() override {
    MachineTest::SetUp();
    runs = 0;
    secondRuns = 0;
  }
};

// Follows one event through each state: lost in Off, kept in Stop, then dropped by Off, so that
// the final On finds nothing to run.
TEST_F(TrapTest, OffLosesOccurrencesAndSwitchingOffDropsPending) {
  musicTrap.Bind(Count, "Count", 3);
  musicTrap.Occur();
  EXPECT_FALSE(musicTrap.pending());
  musicTrap.Stop();
  musicTrap.Occur();
  EXPECT_TRUE(musicTrap.pending());
  musicTrap.Off();
  EXPECT_FALSE(musicTrap.pending());
  musicTrap.On();
  PollEvents();
  EXPECT_EQ(runs, 0);
}

TEST_F(TrapTest, OnRunsTheHandlerAtTheNextPollInStop) {
  musicTrap.Bind(Count, "Count", 3);
  musicTrap.On();
  musicTrap.Occur();
  EXPECT_EQ(runs, 0) << "handlers only run inside PollEvents";
  PollEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stateDuringRun, TrapState::Stop);
  EXPECT_EQ(musicTrap.state(), TrapState::On);
  EXPECT_FALSE(musicTrap.pending());
  // A second poll shows that the first one used up the occurrence.
  PollEvents();
  EXPECT_EQ(runs, 1);
}

TEST_F(TrapTest, StopRemembersSeveralOccurrencesAsOne) {
  musicTrap.Bind(Count, "Count", 3);
  musicTrap.Stop();
  musicTrap.Occur();
  // Pending is a flag and not a count, so this second occurrence adds nothing and On later leads
  // to a single run.
  musicTrap.Occur();
  PollEvents();
  EXPECT_EQ(runs, 0);
  musicTrap.On();
  PollEvents();
  PollEvents();
  EXPECT_EQ(runs, 1);
}

TEST_F(TrapTest, SwitchingIntoTheSameStateChangesNothing) {
  musicTrap.Bind(Count, "Count", 3);
  musicTrap.Stop();
  musicTrap.Occur();
  // Cleared after the first Stop, which is a real change, so that only the repeated one could
  // leave a line.
  host.lines.clear();
  musicTrap.Stop();
  EXPECT_TRUE(musicTrap.pending());
  EXPECT_TRUE(host.lines.empty()) << "no change is traced";
}

TEST_F(TrapTest, AnOccurrenceDuringTheHandlerRunsItAgainAfterItReturns) {
  musicTrap.Bind(CountAndOccurAgain, "Again", 3);
  musicTrap.On();
  musicTrap.Occur();
  PollEvents();
  // The new occurrence waits for the next poll even though the trap is already back in On;
  // PollEvents does not loop until nothing is pending.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(musicTrap.pending());
  PollEvents();
  EXPECT_EQ(runs, 2);
}

TEST_F(TrapTest, AHandlerThatSwitchesItsTrapOffLeavesItOff) {
  musicTrap.Bind(CountAndSwitchOff, "Off", 3);
  musicTrap.On();
  musicTrap.Occur();
  PollEvents();
  EXPECT_EQ(musicTrap.state(), TrapState::Off);
}

// The second trap is raised by hand inside the music handler, so no emulated second has to pass.
// Stop applies to the one trap whose handler is running, and others that are On still run.
TEST_F(TrapTest, AnotherTrapsHandlerRunsInsideAHandler) {
  secondTrap.Bind(SecondHandler, "Second", 1);
  secondTrap.On();
  musicTrap.Bind(MusicHandlerThatPolls, "Polls", 3);
  musicTrap.On();
  musicTrap.Occur();
  PollEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(secondRuns, 1);
}

TEST_F(TrapTest, ChangesAndHandlerRunsAreTraced) {
  musicTrap.Bind(Count, "Count", 3);
  musicTrap.On();
  musicTrap.Occur();
  PollEvents();
  musicTrap.Off();
  // The move into Stop and back around the handler leaves no trace lines; only switches made by
  // the program do.
  EXPECT_EQ(host.Texts(),
            (std::vector<std::string>{"trap musicTrap On", "handler Count", "trap musicTrap Off"}));
}

TEST_F(TrapTest, SecondTrapFiresOneSecondAfterBindingThenEverySecond) {
  secondTrap.On();
  // Bound after On, so the test shows that the first second is counted from Bind.
  secondTrap.Bind(SecondHandler, "Second", 1);
  const platform::Cycles bound = platform::Now();
  while (platform::Now() < bound + platform::kCyclesPerSecond - platform::kCost.step) PollEvents();
  EXPECT_EQ(secondRuns, 0);
  while (platform::Now() < bound + 3 * platform::kCyclesPerSecond + platform::kCost.step)
    PollEvents();
  EXPECT_EQ(secondRuns, 3);
}

TEST_F(TrapTest, ALongStepThatSpansSecondsRunsTheClockOnce) {
  secondTrap.Bind(SecondHandler, "Second", 1);
  secondTrap.On();
  // Five second marks pass before the trap is polled, but they merge into one pending occurrence,
  // so the clock handler cannot be used to count elapsed seconds.
  platform::Charge(5 * platform::kCyclesPerSecond);  // five seconds inside one step
  PollEvents();
  EXPECT_EQ(secondRuns, 1);
}

// One row of the table: the modifier byte passed along with Esc, and whether the handler should
// then run.
struct EscCase {
  std::uint8_t shiftState;
  bool event;
};

// How ctest lists a case: the shift-state byte and whether the trap runs.
void PrintTo(const EscCase& c, std::ostream* os) {
  *os << "shift state " << int{c.shiftState} << (c.event ? ", the trap runs" : ", ignored");
}

class EscapeKeyTest : public TrapTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscapeKeyTest, OnlyAPlainEscIsTheTrapKey) {
  // The 0 asks for Esc with no modifiers. Scroll Lock and Insert are still disregarded, while Num
  // Lock and Caps Lock count as modifiers and block the trap.
  escapeTrap.SetKey(platform::kScanEsc, 0);
  escapeTrap.Bind(Count, "Count");
  escapeTrap.On();
  platform::KeyPress(platform::kScanEsc, GetParam().shiftState);
  PollEvents();
  EXPECT_EQ(runs, GetParam().event ? 1 : 0);
}

namespace shift = platform::shift;
// The last two rows combine bits: two disregarded ones together still let the trap run, but a
// disregarded one does not hide Caps Lock.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, EscapeKeyTest,
    ::testing::Values(EscCase{0, true}, EscCase{shift::kRightShift, false},
                      EscCase{shift::kLeftShift, false}, EscCase{shift::kCtrl, false},
                      EscCase{shift::kAlt, false}, EscCase{shift::kNumLock, false},
                      EscCase{shift::kCapsLock, false}, EscCase{shift::kScrollLock, true},
                      EscCase{shift::kInsert, true},
                      EscCase{shift::kScrollLock | shift::kInsert, true},
                      EscCase{shift::kInsert | shift::kCapsLock, false}),
    [](const ::testing::TestParamInfo<EscCase>& row) {
      // The shift-state byte in hexadecimal and whether the trap runs: "Shift02Ignored".
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string name = "Shift";
      // Test names must be unique and made of letters, digits and underscores, so the byte is
      // written as two hex digits, high half first: 0x30 gives "Shift30".
      name += kHex[row.param.shiftState >> 4];
      name += kHex[row.param.shiftState & 15];
      return name + (row.param.event ? "Ends" : "Ignored");
    });

TEST_F(TrapTest, OtherKeysAreNotTheTrapKey) {
  escapeTrap.SetKey(platform::kScanEsc, 0);
  escapeTrap.Bind(Count, "Count");
  escapeTrap.On();
  // Sent with no modifiers, so the scan code is the only thing that differs from the trap key.
  platform::KeyPress(28, 0);  // Enter
  PollEvents();
  EXPECT_EQ(runs, 0);
}

}  // namespace
