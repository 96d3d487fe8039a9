// The shared real-time host on the machine, with a wall clock that moves only when the host waits:
// a timeline of input at wall-clock moments against a program that reads the mouse at a steady
// pace. Clicks (1 ms, in one read gap, held fire, a burst of 200), a stall, speed changes, a
// pause, a close, the hosts' waits, what is recorded, and the pictures shown to the end; asleep,
// input at its moment and the sleep while the program only waits for it.
#include "hosts/realtime/realtime_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fake_wall_clock.h"
#include "game/flow/game.h"
#include "input_timeline.h"
#include "mouse_reads.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"

namespace {

using hosts::realtime::InputEvent;
using hosts::realtime::Pacing;
using hosts::realtime::Palette;
using hosts::realtime::Rect;
using platform::Cycles;
using testing_support::FakeWallClock;
using testing_support::InputTimeline;
using testing_support::TakeDue;
namespace button = platform::button;

using Kind = InputEvent::Kind;

using testing_support::Ms;
using testing_support::MsOf;

/// The window's own waits and the page's: each sleeps until something is due, and input wakes it.
constexpr Pacing kWindow{.longestWaitMs = 250, .sleepsUntilDue = true};
constexpr Pacing kPage{
    .longestWaitMs = 250, .soundBatch = platform::kCyclesPerSecond / 10, .sleepsUntilDue = true};

/// Every call the shared host makes into its recorder, as lines "WHAT at MS".
class LinesRecorder final : public hosts::realtime::Recorder {
 public:
  void MouseAt(Cycles at, int x, int y) override {
    Add("move " + std::to_string(x) + " " + std::to_string(y), at);
  }
  void Button(Cycles at, int bit, bool down) override {
    Add(std::string(down ? "press " : "release ") + std::to_string(bit), at);
  }
  void Esc(Cycles at, std::uint8_t shiftState) override {
    Add("esc " + std::to_string(shiftState), at);
  }
  void WindowClosed(Cycles at) override { Add("closed", at); }
  void Flush() override { ++flushes; }

  std::vector<std::string> lines;
  std::vector<std::string> changes;  // the same without their moments
  std::vector<double> atMs;          // and their moments
  int flushes = 0;

 private:
  void Add(const std::string& what, Cycles at) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%g", MsOf(at));
    lines.push_back(what + " at " + ms);
    changes.push_back(what);
    atMs.push_back(MsOf(at));
  }
};

/// Whether the samples flow, as the host said last, and how many were played.
class CountingSink final : public hosts::realtime::SoundSink {
 public:
  void Play(const std::vector<std::int16_t>& samples, int) override {
    played += samples.size();
    ++plays;
  }
  void SetFlowing(bool on) override { flowing += on ? "+" : "-"; }
  std::size_t played = 0;
  int plays = 0;
  std::string flowing;
};

/// A device that takes the samples in blocks, one every 10 ms of the wall clock: what it had been
/// given at each moment it was given some.
class BlockSink final : public hosts::realtime::SoundSink {
 public:
  explicit BlockSink(FakeWallClock& clock) : clock_(clock) {}
  void Play(const std::vector<std::int16_t>& samples, int) override {
    played += samples.size();
    given[clock_.now] = played;
  }
  void SetFlowing(bool) override {}
  double MsUntilWanted() const override { return kBlockMs - std::fmod(clock_.now, kBlockMs); }

  static constexpr double kBlockMs = 10;
  std::size_t played = 0;
  std::map<double, std::size_t> given;  // wall-clock ms: samples given by then

 private:
  FakeWallClock& clock_;
};

/// The shared host fed from a timeline of input at wall-clock moments.
class TimelineHost final : public hosts::realtime::RealtimeHost {
 public:
  TimelineHost(FakeWallClock& clock, Pacing pacing, hosts::realtime::SoundSink* sound,
               LinesRecorder* recorder)
      : RealtimeHost("korvelin 1.0 test", clock, pacing, sound, recorder), clock_(clock) {}

  /// One mouse read of the program: the wall clock, the emulated moment, the buttons it saw.
  struct Read {
    double wallMs;
    double emulatedMs;
    int buttons;
  };

  void BeforeMouseRead() override {
    RealtimeHost::BeforeMouseRead();
    reads.push_back({clock_.now, MsOf(platform::Now()), platform::MouseDriver().buttons});
  }

  void ScanCompleted(const platform::ScannedPicture& picture) override {
    RealtimeHost::ScanCompleted(picture);
    completed.push_back({clock_.now, MsOf(platform::Now())});
  }

  /// Input to come at wall-clock moments, ms.
  InputTimeline timeline;
  std::vector<Read> reads;
  std::vector<std::pair<double, double>> completed;  // each picture: wall clock, emulated, ms
  int holds = 0;                                     // WaitHeld calls, each 5 ms of wall-clock time
  std::vector<Rect> shown;                           // the rectangles of the pictures shown
  std::vector<platform::Page> pictures;

 private:
  void TakeInput(std::vector<InputEvent>& into) override {
    TakeDue(timeline, clock_.now, [&](const InputEvent& e) { into.push_back(e); });
  }
  void WaitHeld() override {
    ++holds;
    clock_.now += 5;
  }
  void Show(const platform::Page& pixels, const Palette&, bool, const Rect& changed) override {
    shown.push_back(changed);
    pictures.push_back(pixels);
    shownAtMs.push_back(clock_.now);
  }

 public:
  std::vector<double> shownAtMs;  // the wall clock as each picture was shown

  FakeWallClock& clock_;
};

class RealtimeHostTest : public ::testing::Test {
 protected:
  /// Runs a program that reads the mouse every `gapMs` of emulated time until `untilMs`.
  void Run(double gapMs, double untilMs, Pacing pacing = {}, bool scanning = false) {
    host = std::make_unique<TimelineHost>(clock, pacing, &sound, &recorder);
    host->timeline = std::move(timeline);
    WakeOnInput(pacing.sleepsUntilDue);
    platform::StartMachine(*host, {});
    platform::SetScanning(scanning);
    std::vector<testing_support::MouseRead> seen;  // the host keeps the wall clock's too
    platform::RunProgram([&] { testing_support::ReadTheMouse(gapMs, untilMs, seen); });
  }

  /// The window's clock and the page's: their waits end when input comes.
  void WakeOnInput(bool on) {
    clock.inputAt = nullptr;
    if (!on) return;
    clock.inputAt = [this] {
      return host->timeline.empty() ? std::numeric_limits<double>::infinity()
                                    : host->timeline.begin()->first;
    };
  }

  /// The emulated moments, ms, of the reads that saw the left button down.
  std::vector<double> ReadsDown() const {
    std::vector<double> down;
    for (const auto& r : host->reads)
      if (r.buttons & button::kLeft) down.push_back(r.emulatedMs);
    return down;
  }

  void Click(double pressMs, double releaseMs) {
    timeline.insert({pressMs, {Kind::ButtonDown, button::kLeft}});
    timeline.insert({releaseMs, {Kind::ButtonUp, button::kLeft}});
  }

  FakeWallClock clock;
  CountingSink sound;
  LinesRecorder recorder;
  InputTimeline timeline;
  std::unique_ptr<TimelineHost> host;
};

TEST_F(RealtimeHostTest, AClickReachesTheNextReadAndGoesUpWithTheClicks) {
  struct {
    const char* what;
    double press, release;
    std::vector<double> readsDown;  // reads every 20 ms
    const char* releasedAt;         // the recorded release
  } cases[] = {
      {"a click of 1 ms", 105, 106, {120}, "release 1 at 140"},
      {"press and release in one read gap", 101, 119, {120}, "release 1 at 140"},
      {"held fire: up at the release", 105, 151, {120, 140}, "release 1 at 151"},
      {"a click across one read: up at the release", 95, 105, {100}, "release 1 at 105"},
  };
  for (const auto& c : cases) {
    recorder.lines.clear();
    Click(c.press, c.release);
    Run(20, 300);
    EXPECT_EQ(ReadsDown(), c.readsDown) << c.what;
    char pressed[32];
    std::snprintf(pressed, sizeof pressed, "press 1 at %g", c.press);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{pressed, c.releasedAt})) << c.what;
    clock.Reset();
  }
}

TEST_F(RealtimeHostTest, ABurstOfTwoHundredClicksFiresNoLongerThanTheClicks) {
  for (int i = 0; i < 200; ++i) Click(100 + 4 * i, 101 + 4 * i);  // the last one up at 897
  Run(10, 1200);
  int downDuring = 0;
  for (const auto& r : host->reads) {
    if (r.emulatedMs > 100 && r.emulatedMs < 897 && (r.buttons & button::kLeft)) ++downDuring;
    if (r.emulatedMs >= 910) {
      EXPECT_EQ(r.buttons, 0) << "a read at " << r.emulatedMs;
    }
  }
  EXPECT_GE(downDuring, 30) << "the guns fired through the burst";
  EXPECT_EQ(recorder.lines.back(), "release 1 at 910") << "held for the read at 900 alone";
}

TEST_F(RealtimeHostTest, AStallIsRebasedAndTheMachineGoesOnWithoutABurst) {
  bool stalled = false;
  clock.onWait = [&] {
    if (!stalled && clock.now >= 300) {
      stalled = true;
      clock.now += 400;  // the process was stopped
    }
  };
  Run(10, 600);
  EXPECT_EQ(host->stalls(), 1);
  double offset = -1;
  for (const auto& r : host->reads) {
    if (r.emulatedMs < 300) {
      EXPECT_NEAR(r.wallMs - r.emulatedMs, 0, 1e-6) << r.emulatedMs;
    } else if (offset < 0) {
      offset = r.wallMs - r.emulatedMs;
      EXPECT_GE(offset, 400);
    } else {
      EXPECT_NEAR(r.wallMs - r.emulatedMs, offset, 1e-6) << "caught up at " << r.emulatedMs;
    }
  }
}

TEST_F(RealtimeHostTest, ASpeedChangeGoesOnFromTheMomentWithoutAJump) {
  struct {
    int speed;
    double wallPerEmulated;
  } cases[] = {{200, 0.5}, {50, 2}, {125, 0.8}, {800, 0.125}, {1000, 0.125}};
  for (const auto& c : cases) {
    timeline.insert({200, {Kind::Speed, c.speed}});
    Run(10, 400);
    EXPECT_EQ(host->speed(), std::clamp(c.speed, 50, 800));
    for (const auto& r : host->reads) {
      const double wall =
          r.emulatedMs <= 200 ? r.emulatedMs : 200 + (r.emulatedMs - 200) * c.wallPerEmulated;
      EXPECT_NEAR(r.wallMs, wall, 1e-6) << c.speed << "%, the read at " << r.emulatedMs;
    }
    clock.Reset();
  }
}

TEST_F(RealtimeHostTest, APauseHoldsTheMachineAndTimeGoesOnFromWhereItWas) {
  timeline.insert({200, {Kind::Pause, 1}});
  timeline.insert({1200, {Kind::Pause, 0}});
  Run(10, 400);
  EXPECT_EQ(host->holds, 200);  // 1000 ms in waits of 5
  EXPECT_EQ(host->stalls(), 0);
  EXPECT_EQ(sound.flowing, "-+");
  for (const auto& r : host->reads) {
    EXPECT_NEAR(r.wallMs - r.emulatedMs, r.emulatedMs < 200 ? 0 : 1000, 1e-6) << r.emulatedMs;
  }
  // The sound went on where it stopped: every sample up to the end, none twice.
  EXPECT_NEAR(static_cast<double>(sound.played), 400.0 * platform::kSampleRate / 1000, 48 * 2);
}

TEST_F(RealtimeHostTest, ACloseEndsAPauseAndTheMachineRunsOnUnpaced) {
  timeline.insert({100, {Kind::Pause, 1}});
  timeline.insert({150, {Kind::Close}});
  Run(10, 400);
  EXPECT_EQ(host->holds, 10);
  EXPECT_TRUE(host->closing());
  EXPECT_EQ(host->reads.back().emulatedMs, 390);
  EXPECT_EQ(host->reads.back().wallMs, 150) << "no wait after the close";
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"closed at 100"}));
}

TEST_F(RealtimeHostTest, EachHostWaitsInItsOwnSlicesAndNeverRunsFurtherAhead) {
  struct {
    const char* what;
    Pacing pacing;
    double shortest, longest;  // of the waits, ms
    bool scanning;
  } cases[] = {
      {"in slices of 2 ms", {.longestWaitMs = 2}, 0, 2, false},
      {"8 ms ahead at most", {.shortestWaitMs = 8}, 8, 9, false},
      {"behind the wall clock until due (the window)", kWindow, 0, 250, false},
      {"a picture at a time (the page, scanning)", kPage, 0, 16.67, true},
  };
  for (const auto& c : cases) {
    Run(10, 500, c.pacing, c.scanning);
    ASSERT_FALSE(clock.waits.empty()) << c.what;
    for (const double w : clock.waits) {
      EXPECT_GE(w, c.shortest) << c.what;
      EXPECT_LE(w, c.longest) << c.what;
    }
    for (const auto& r : host->reads) EXPECT_LT(r.emulatedMs - r.wallMs, c.shortest + 1) << c.what;
    clock.Reset();
  }
  platform::SetScanning(false);
}

TEST_F(RealtimeHostTest, TheDriversChangesAreRecordedAtTheirMoments) {
  timeline.insert({10, {Kind::MoveTo, 100, 50}});
  timeline.insert({20, {Kind::MoveTo, 100, 50}});    // the place it has: no line
  timeline.insert({30, {Kind::MoveBy, 1000, -10}});  // stopped at the edge
  timeline.insert({40, {Kind::EscPress, 0x02}});
  timeline.insert({50, {Kind::ButtonDown, button::kRight}});
  timeline.insert({50, {Kind::ButtonDown, 8}});  // no button
  timeline.insert({90, {Kind::ButtonUp, button::kRight}});
  Run(20, 200);
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{"move 100 50 at 10", "move 639 40 at 30", "esc 2 at 40",
                                      "press 2 at 50", "release 2 at 90"}));
  EXPECT_GE(recorder.flushes, 200) << "after every batch of input";
}

// The same input, taken as a host served every millisecond takes it (in slices of 2 ms) and as the
// window and the page do (as it comes, waking the machine's sleep, each with its own numbers),
// makes the same changes of the driver between the same two mouse reads, and the same buttons
// seen at each: the same game in every host.
TEST_F(RealtimeHostTest, TheWindowsBatchesAndThePagesMakeTheSameDriverChanges) {
  const auto at = [](int gap, double ms) { return 20.0 * gap + ms; };  // reads every 20 ms
  const auto input = [&] {
    InputTimeline t;
    t.insert({at(5, 1), {Kind::MoveBy, 30, 5}});
    t.insert({at(7, 2), {Kind::MoveBy, -12, 7}});
    t.insert({at(7, 5), {Kind::MoveBy, 5, 5}});               // two strokes between two reads
    t.insert({at(8, 1), {Kind::ButtonDown, button::kLeft}});  // a short click
    t.insert({at(8, 2), {Kind::ButtonUp, button::kLeft}});
    t.insert({at(10, 3), {Kind::ButtonDown, button::kLeft}});  // a click across two reads
    t.insert({at(12, 3), {Kind::ButtonUp, button::kLeft}});
    for (int gap = 15; gap < 25; ++gap) {  // a burst: two clicks in each gap
      for (const double ms : {2.0, 6.0}) {
        t.insert({at(gap, ms), {Kind::ButtonDown, button::kLeft}});
        t.insert({at(gap, ms + 2), {Kind::ButtonUp, button::kLeft}});
      }
    }
    t.insert({at(30, 1), {Kind::ButtonDown, button::kLeft}});  // held fire
    t.insert({at(30, 4), {Kind::MoveBy, 3, -2}});
    t.insert({at(35, 8), {Kind::ButtonUp, button::kLeft}});
    t.insert({at(38, 2), {Kind::ButtonDown, button::kRight}});
    t.insert({at(38, 3), {Kind::ButtonUp, button::kRight}});
    t.insert({at(40, 3), {Kind::EscPress, platform::shift::kLeftShift}});
    t.insert({at(41, 3), {Kind::MoveTo, 300, 100}});
    t.insert({at(42, 9), {Kind::EscPress, 0}});
    return t;
  };
  // For each read: the changes since the read before, and the buttons it saw.
  const auto changesByRead = [&] {
    std::vector<std::string> out;
    std::size_t c = 0;
    for (const auto& r : host->reads) {
      std::string line;
      for (; c < recorder.changes.size() && recorder.atMs[c] <= r.emulatedMs; ++c)
        line += recorder.changes[c] + ", ";
      out.push_back(line + "read " + std::to_string(r.buttons));
    }
    return out;
  };
  timeline = input();
  Run(20, 1000, {.longestWaitMs = 2});
  const std::vector<std::string> everyMillisecond = changesByRead();
  EXPECT_EQ(std::count(recorder.changes.begin(), recorder.changes.end(), "press 1"), 13)
      << "each click and each gap of the burst one press";
  for (const auto& [what, pacing] : {std::pair{"the window", kWindow}, {"the page", kPage}}) {
    recorder.changes.clear();
    recorder.atMs.clear();
    clock.Reset();
    timeline = input();
    Run(20, 1000, pacing);
    EXPECT_EQ(changesByRead(), everyMillisecond) << what;
    EXPECT_LT(clock.waits.size(), 100u) << what << ": woken by the input, not every 2 ms";
  }
}

// Asleep, each input reaches the driver at the first service after the moment it came, the sleep
// it ends cut short, however far into a refresh it comes.
TEST_F(RealtimeHostTest, ASleepingHostTakesInputAtTheMomentItCame) {
  const double came[] = {100.2, 133.3, 150.9, 166.6, 181.4, 402.5};
  for (const auto& [what, pacing] : {std::pair{"the window", kWindow}, {"the page", kPage}}) {
    recorder.lines.clear();
    recorder.atMs.clear();
    clock.Reset();
    for (std::size_t i = 0; i < std::size(came); ++i)
      timeline.insert({came[i], {Kind::MoveTo, 10 + static_cast<int>(i), 20}});
    Run(3, 600, pacing, true);
    ASSERT_EQ(recorder.atMs.size(), std::size(came)) << what;
    for (std::size_t i = 0; i < std::size(came); ++i) {
      EXPECT_GE(recorder.atMs[i], came[i]) << what << ": " << recorder.lines[i];
      EXPECT_LT(recorder.atMs[i], came[i] + 1.25) << what << ": " << recorder.lines[i];
    }
    EXPECT_EQ(host->stalls(), 0) << what;
  }
  platform::SetScanning(false);
}

// A program that only waits for input (the title panel's loop) and draws a clock hand each
// second: silent for two seconds, the machine sleeps from one second to the next, and still shows
// each hand as soon after its second as while awake, takes a click at its moment and keeps time.
int handsDrawn = 0;
void DrawHand() {
  platform::SetPixel({600, 10 + handsDrawn++}, 4);
}

TEST_F(RealtimeHostTest, TheMachineSleepsWhileTheProgramOnlyWaitsForInput) {
  for (const auto& [what, pacing] : {std::pair{"the window", kWindow}, {"the page", kPage}}) {
    recorder.lines.clear();
    recorder.atMs.clear();
    clock.Reset();
    timeline.insert({3500.3, {Kind::ButtonDown, button::kLeft}});
    timeline.insert({3600.7, {Kind::ButtonUp, button::kLeft}});
    host = std::make_unique<TimelineHost>(clock, pacing, &sound, &recorder);
    host->timeline = std::move(timeline);
    WakeOnInput(true);
    platform::StartMachine(*host, {});
    handsDrawn = 0;
    platform::RunProgram([] {
      platform::SetGraphicsScreen(0, 0);
      platform::SetScanning(true);
      platform::secondTrap.Bind(DrawHand, "DrawHand", 1);
      platform::secondTrap.On();
      platform::EnterPhase(flow::phase::kAwaitPanelChoice);
      while (platform::Now() < Ms(6000)) {
        testing_support::ReadMouseNow();
        for (int i = 0; i < 10; ++i) platform::PollEvents();
      }
    });
    platform::SetScanning(false);

    double wall = 0;
    int wakesAfterSilence = 0;
    for (const double w : clock.waits) {
      wall += w;
      if (wall > 3000) ++wakesAfterSilence;
    }
    EXPECT_LT(wakesAfterSilence, 30) << what << ": 3 s at 60 refreshes a second: 180 wakes";
    EXPECT_GT(*std::max_element(clock.waits.begin(), clock.waits.end()), 200) << what;
    EXPECT_LE(*std::max_element(clock.waits.begin(), clock.waits.end()), 250)
        << what << ": never further behind than a quarter of a second: input ends a sleep "
        << "with a short catch-up";
    EXPECT_EQ(handsDrawn, 5) << what;
    ASSERT_EQ(host->shownAtMs.size(), 6u) << what << ": the screen, then a hand each second";
    // Seconds 1 and 2 are before the sleeps: each hand is shown as long after its second as then.
    const double awake = host->shownAtMs[1] - 1000;
    EXPECT_GE(awake, 0) << what;
    EXPECT_LT(awake, 4 * 1000.0 / 60) << what << ": the scan delivers a picture in four refreshes";
    for (std::size_t i = 2; i < host->shownAtMs.size(); ++i) {
      EXPECT_NEAR(host->shownAtMs[i] - 1000.0 * static_cast<double>(i), awake, 1)
          << what << ", hand " << i;
    }
    ASSERT_EQ(recorder.lines.size(), 2u) << what;
    EXPECT_GE(recorder.atMs[0], 3500.3) << what;
    EXPECT_LT(recorder.atMs[0], 3501.55) << what;
    EXPECT_EQ(host->stalls(), 0) << what << ": the sleeps are no stalls: time is kept, not lost";
  }
}

// A sleeping host hands its sound over once a wake at most, though the wall clock moves on while
// the machine serves; the page (which posts it to its worklet) once a refresh, though input cuts
// its sleeps short every 5 ms. Every sample is played, none twice.
TEST_F(RealtimeHostTest, ASleepingHostPlaysItsSoundOnceAWakeThePageOnceARefresh) {
  struct {
    const char* what;
    Pacing pacing;
    std::size_t mostPlays;  // in the second run
  } cases[] = {{"the window", kWindow, 1000}, {"the page", kPage, 62}};
  for (const auto& c : cases) {
    sound.plays = 0;
    sound.played = 0;
    clock.Reset();
    clock.perRead = 0.05;
    for (int i = 0; i < 160; ++i) timeline.insert({100 + 5 * i + 0.5, {Kind::MoveTo, i, 20}});
    Run(10, 1000, c.pacing, true);
    EXPECT_LE(static_cast<std::size_t>(sound.plays), clock.waits.size() + 1) << c.what;
    EXPECT_LE(static_cast<std::size_t>(sound.plays), c.mostPlays) << c.what;
    EXPECT_NEAR(static_cast<double>(sound.played), platform::kSampleRate, 48 * 17) << c.what;
  }
  clock.perRead = 0;
  platform::SetScanning(false);
}

// Caught up, the window's machine sleeps behind the wall clock until the next picture is complete
// or the sound device wants its next block, and input wakes it: each picture and each block on
// time without a wake every millisecond, and a click taken at the moment it came.
TEST_F(RealtimeHostTest, TheWindowSleepsUntilAPictureOrTheSoundIsDueAndInputWakesIt) {
  BlockSink device(clock);
  Click(105.3, 106.1);
  host = std::make_unique<TimelineHost>(clock, kWindow, &device, &recorder);
  host->timeline = std::move(timeline);
  WakeOnInput(true);
  platform::StartMachine(*host, {});
  platform::SetScanning(true);
  std::vector<testing_support::MouseRead> seen;
  platform::RunProgram([&] { testing_support::ReadTheMouse(20, 1000, seen); });
  platform::SetScanning(false);

  EXPECT_LT(clock.waits.size(), 200u) << "60 pictures and 100 blocks a second, not 1000 wakes";
  ASSERT_GE(host->completed.size(), 59u);
  for (const auto& [wall, emulated] : host->completed) {
    EXPECT_LE(std::abs(wall - emulated), 1 + 1e-6) << "the picture completed at " << emulated;
  }
  for (double ms = BlockSink::kBlockMs; ms < 1000; ms += BlockSink::kBlockMs) {
    const auto by = device.given.upper_bound(ms);
    ASSERT_NE(by, device.given.begin()) << ms;
    EXPECT_GE(std::prev(by)->second, ms * platform::kSampleRate / 1000) << "by " << ms << " ms";
  }
  EXPECT_EQ(recorder.lines.front(), "press 1 at 105.3");
  EXPECT_EQ(ReadsDown(), (std::vector<double>{120}));
  for (const auto& r : host->reads)
    EXPECT_LT(r.emulatedMs - r.wallMs, 1) << "at most a service ahead";
}

TEST_F(RealtimeHostTest, PicturesAreShownWhenTheyDifferAndTheLastOneAfterTheEnd) {
  host = std::make_unique<TimelineHost>(clock, Pacing{}, nullptr, nullptr);
  platform::StartMachine(*host, {});
  platform::SetGraphicsScreen(0, 0);
  platform::SetScanning(true);
  std::size_t shownAtEnd = 0;
  platform::RunProgram([&] {
    platform::WaitUntil(Ms(100));
    platform::SetPixel({320, 100}, 4);
    platform::WaitUntil(Ms(200));
    platform::SetPixel({5, 199}, 4);  // the last thing the program does
    shownAtEnd = host->shown.size();
  });
  ASSERT_GE(shownAtEnd, 2u);
  EXPECT_EQ(host->shown[0], hosts::realtime::kWholeScreen);
  EXPECT_EQ(host->shown[1], (Rect{320, 100, 1, 1})) << "the changed pixel alone";
  EXPECT_EQ(shownAtEnd, 2u) << "the same picture is not shown again";
  host->ServeFinalFrame();
  ASSERT_EQ(host->shown.size(), 3u);
  EXPECT_EQ(host->shown[2], (Rect{5, 199, 1, 1}));
  EXPECT_EQ(host->pictures[2][199][5], 4);
  platform::SetScanning(false);
}

}  // namespace
