// A program's run on the shared real-time host, as the window's machine thread and the page run
// it: the flight recorded from its first line to its end line with the closing line, the sound
// flowing only while the program runs, the run's games followed from its phases, each rated one's
// result line recorded and told to the host as it is rated, and the recording replayed on a fresh
// host to the same reads, games and end, with the verdicts that say so; a stored flight of two
// games watched from its second take-off (unseen and unheard up to there, the wall clock
// untouched), skipped ahead and stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fake_wall_clock.h"
#include "game/flow/game.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/flight/writer.h"
#include "hosts/realtime/flight_recorder.h"
#include "hosts/realtime/realtime_host.h"
#include "input_timeline.h"
#include "mouse_reads.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::realtime::InputEvent;
using Kind = InputEvent::Kind;
using testing_support::MouseRead;
namespace button = platform::button;

constexpr hosts::realtime::Pacing kPacing{.longestWaitMs = 250, .sleepsUntilDue = true};

/// Whether the samples flow, as the host said: "+" and "-" in turn.
class FlowSink final : public hosts::realtime::SoundSink {
 public:
  void Play(const std::vector<std::int16_t>&, int) override {}
  void SetFlowing(bool on) override { flowing += on ? "+" : "-"; }
  std::string flowing;
};

/// A flight recorded into memory.
class MemoryRecorder final : public hosts::realtime::FlightRecorder {
 public:
  explicit MemoryRecorder(hosts::flight::ScriptRecorder& script) : FlightRecorder(script) {
    script.OpenInMemory();
  }

 private:
  void AfterWrite() override {}
};

/// The shared host over a timeline of input at wall-clock moments; it keeps each mouse read.
class FlyingHost final : public hosts::realtime::RealtimeHost {
 public:
  FlyingHost(testing_support::FakeWallClock& clock, hosts::realtime::SoundSink* sound,
             hosts::realtime::Recorder* recorder, const hosts::flight::ParsedScript* replay)
      : RealtimeHost("korvelin 1.0 test", clock, kPacing, sound, recorder, replay), clock_(clock) {
    clock.inputAt = [this] {
      return timeline.empty() ? std::numeric_limits<double>::infinity() : timeline.begin()->first;
    };
  }

  void BeforeMouseRead() override {
    RealtimeHost::BeforeMouseRead();
    reads.push_back({testing_support::MsOf(platform::Now()), platform::MouseDriver().buttons});
  }

  void PhaseEntered(std::string_view name) override {
    RealtimeHost::PhaseEntered(name);
    phases.push_back({std::string(name), platform::Now()});
  }

  testing_support::InputTimeline timeline;
  std::vector<MouseRead> reads;
  std::vector<std::pair<std::string, platform::Cycles>> phases;  // each entered, and when
  std::vector<platform::Cycles> shown;                           // when each picture was shown
  platform::Cycles skippedAt = 0;                                // when SkipAhead went in
  std::vector<hosts::flight::GameResult> rated;                  // as GameRated told them
  std::string recordedAtRating;  // the recording when the last game was rated
  const hosts::flight::ScriptRecorder* script = nullptr;

 private:
  void TakeInput(std::vector<InputEvent>& into) override {
    testing_support::TakeDue(timeline, clock_.now, [&](const InputEvent& e) {
      if (e.kind == Kind::SkipAhead) skippedAt = platform::Now();
      into.push_back(e);
    });
  }
  void WaitHeld() override { clock_.now += 5; }
  void Show(const platform::Page&, const hosts::realtime::Palette&, bool,
            const hosts::realtime::Rect&) override {
    shown.push_back(platform::Now());
  }
  void GameRated(const hosts::flight::GameResult& game) override {
    rated.push_back(game);
    if (script != nullptr) recordedAtRating = script->text();
  }

  testing_support::FakeWallClock& clock_;
};

/// Counts the samples played.
class CountingSink final : public hosts::realtime::SoundSink {
 public:
  void Play(const std::vector<std::int16_t>& samples, int) override { played += samples.size(); }
  void SetFlowing(bool) override {}
  std::size_t played = 0;
};

/// The stored flight of two games in one run (2125 points, then 50).
hosts::flight::ParsedScript TwoGames() {
  std::ifstream in(std::string(KORVELIN_SOURCE_DIR) +
                   "/tests/flights/v2-page-pilot-2-games.flight");
  return hosts::flight::ParseScript(in);
}

/// The moments `host` entered `phase`, in order.
std::vector<platform::Cycles> Entered(const FlyingHost& host, std::string_view phase) {
  std::vector<platform::Cycles> at;
  for (const auto& [name, when] : host.phases)
    if (name == phase) at.push_back(when);
  return at;
}

/// A program that enters `phases` and reads the mouse every 20 ms for 400 ms.
std::function<void()> Program(std::vector<const char*> phases) {
  return [phases] {
    for (const char* phase : phases) platform::EnterPhase(phase);
    std::vector<MouseRead> reads;
    testing_support::ReadTheMouse(20, 400, reads);
  };
}

TEST(RealtimeFlight, AFlightIsRecordedToItsEndLineAndReplaysToTheSameEnd) {
  testing_support::FakeWallClock clock;
  FlowSink sound;
  hosts::flight::ScriptRecorder script("korvelin 1.0 test");
  MemoryRecorder recorder(script);
  FlyingHost flying(clock, &sound, &recorder, nullptr);
  // Held fire, a click between two reads (up at the read after the one that saw it), a move, Esc.
  flying.timeline = {{105, {Kind::ButtonDown, button::kLeft}},
                     {151, {Kind::ButtonUp, button::kLeft}},
                     {200, {Kind::MoveTo, 100, 50}},
                     {221, {Kind::ButtonDown, button::kRight}},
                     {222, {Kind::ButtonUp, button::kRight}},
                     {250, {Kind::EscPress, platform::shift::kLeftShift}}};
  platform::MachineConfig config;
  config.startSecondOfDay = 9 * 3600;
  const auto phases = {flow::phase::kTitleMenu, flow::phase::kSortieLoop};
  const hosts::realtime::Flown flown = flying.Fly(config, Program(phases));
  EXPECT_TRUE(flown.result.ended);
  EXPECT_EQ(flown.closingLine.rfind("ended=1 status=0 seconds=0.4", 0), 0u) << flown.closingLine;
  EXPECT_NE(flown.closingLine.find("phase=SortieLoop"), std::string::npos) << flown.closingLine;
  EXPECT_EQ(flown.verdict, "") << "the player flew it";
  ASSERT_EQ(flown.games.size(), 1u);
  EXPECT_EQ(flown.games[0].end, hosts::flight::GameEnd::Early);
  EXPECT_EQ(sound.flowing, "+-") << "flowing while the program runs, not after";

  std::istringstream text(script.text());
  const hosts::flight::ParsedScript recorded = hosts::flight::ParseScript(text);
  ASSERT_FALSE(recorded.error) << recorded.error->Message();
  EXPECT_EQ(recorded.madeBy, "korvelin 1.0 test");
  EXPECT_EQ(recorded.startCycleOfDay, 9 * 3600 * platform::kCyclesPerSecond);
  EXPECT_EQ(recorded.endNote, flown.closingLine) << "the end line keeps the closing line";
  ASSERT_GE(recorded.events.size(), 6u) << script.text();

  testing_support::FakeWallClock replayClock;
  FlyingHost replaying(replayClock, nullptr, nullptr, &recorded);
  const hosts::realtime::Flown replayed =
      replaying.Fly(hosts::flight::ReplayConfig(recorded), Program(phases));
  EXPECT_EQ(replayed.closingLine, flown.closingLine);
  EXPECT_EQ(replayed.verdict, "the replay ended as the flight did: " + flown.closingLine)
      << "the same build: not named";
  ASSERT_EQ(replaying.reads.size(), flying.reads.size());
  for (std::size_t i = 0; i < flying.reads.size(); ++i) {
    EXPECT_EQ(replaying.reads[i].emulatedMs, flying.reads[i].emulatedMs) << i;
    EXPECT_EQ(replaying.reads[i].buttons, flying.reads[i].buttons)
        << "the read at " << flying.reads[i].emulatedMs;
  }

  // The same flight as another build made it: the verdict names both.
  hosts::flight::ParsedScript older = recorded;
  older.madeBy = "korvelin 0.9 0123456789ab";
  testing_support::FakeWallClock olderClock;
  FlyingHost replayingOlder(olderClock, nullptr, nullptr, &older);
  EXPECT_EQ(replayingOlder.Fly(hosts::flight::ReplayConfig(older), Program(phases)).verdict,
            "the replay ended as the flight did: " + flown.closingLine +
                " (made by korvelin 0.9 0123456789ab, replayed by korvelin 1.0 test)");
}

TEST(RealtimeFlight, EachGameIsFollowedFromThePhasesAndRecordedAsItIsRated) {
  using hosts::flight::GameEnd;
  namespace phase = flow::phase;
  const struct {
    std::vector<const char*> phases;
    std::vector<GameEnd> games;  // how each ended
    std::size_t rated;           // told to the host as they were rated
  } cases[] = {
      {{}, {}, 0},
      {{phase::kTitleMenu, phase::kTakeOff}, {}, 0},  // no sortie: no game
      {{phase::kTakeOff, phase::kSortieLoop}, {GameEnd::Early}, 0},
      {{phase::kTakeOff, phase::kSortieLoop, phase::kRating}, {GameEnd::Rated}, 1},
      {{phase::kTakeOff, phase::kSortieLoop, phase::kRating, phase::kTitleMenu, phase::kTakeOff,
        phase::kSortieLoop, phase::kEndOfSortie, phase::kSortieLoop},
       {GameEnd::Rated, GameEnd::Early},
       1},
      {{phase::kRating, phase::kTakeOff, phase::kSortieLoop, phase::kRating, phase::kRating},
       {GameEnd::Rated},
       1},
  };
  for (const auto& c : cases) {
    testing_support::FakeWallClock clock;
    hosts::flight::ScriptRecorder script("korvelin 1.0 test");
    MemoryRecorder recorder(script);
    FlyingHost host(clock, nullptr, &recorder, nullptr);
    host.script = &script;
    const hosts::realtime::Flown flown = host.Fly({}, Program(c.phases));
    std::vector<GameEnd> ends;
    for (const hosts::flight::GameResult& g : flown.games) ends.push_back(g.end);
    EXPECT_EQ(ends, c.games) << c.phases.size();
    EXPECT_EQ(host.rated.size(), c.rated) << c.phases.size();
    std::istringstream text(script.text());
    const hosts::flight::ParsedScript recorded = hosts::flight::ParseScript(text);
    ASSERT_FALSE(recorded.error) << recorded.error->Message();
    EXPECT_EQ(recorded.games, flown.games) << script.text();
    if (c.rated == 0) continue;
    // At the rating, the recording already holds its result line.
    std::istringstream soFar(host.recordedAtRating);
    EXPECT_EQ(hosts::flight::ParseScript(soFar).games.back(), host.rated.back());
    EXPECT_NE(host.recordedAtRating.find(" game 1 from 0 score 0 rated  # GET YOUR EYES CHECKED "
                                         "ROOKIE!\n"),
              std::string::npos)
        << host.recordedAtRating;
  }
}

TEST(RealtimeFlight, AReplaysGamesAreCheckedAgainstTheFlightsResultLines) {
  namespace phase = flow::phase;
  const auto phases = {phase::kTakeOff, phase::kSortieLoop, phase::kRating};
  testing_support::FakeWallClock clock;
  hosts::flight::ScriptRecorder script("korvelin 1.0 test");
  MemoryRecorder recorder(script);
  FlyingHost flying(clock, nullptr, &recorder, nullptr);
  flying.Fly({}, Program(phases));
  const std::string text = script.text();
  std::string forged = text;
  forged.replace(forged.find(" score 0 "), 9, " score 75 ");
  const struct {
    std::string text;
    const char* verdict;  // how the games' verdict starts, "" when it is empty
  } cases[] = {
      {text, ""},
      {forged, "game 1 ended otherwise: 0 points rated at 0.000 s"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const hosts::flight::ParsedScript flight = hosts::flight::ParseScript(in);
    ASSERT_FALSE(flight.error) << flight.error->Message();
    testing_support::FakeWallClock replayClock;
    FlyingHost replaying(replayClock, nullptr, nullptr, &flight);
    const hosts::realtime::Flown replayed =
        replaying.Fly(hosts::flight::ReplayConfig(flight), Program(phases));
    EXPECT_EQ(replayed.gamesVerdict.rfind(c.verdict, 0), 0u) << replayed.gamesVerdict;
    EXPECT_EQ(replayed.gamesVerdict.empty(), *c.verdict == '\0') << replayed.gamesVerdict;
  }
}

// A game watched from its take-off: the flight's start runs unseen, unheard and without a wait up
// to there, then the replay is seen and paced as any, and ends as the flight did.
TEST(RealtimeFlight, AGameWatchedFromItsTakeOffRunsUnseenUpToIt) {
  const hosts::flight::ParsedScript flight = TwoGames();
  ASSERT_FALSE(flight.error);
  testing_support::FakeWallClock firstClock;
  FlyingHost first(firstClock, nullptr, nullptr, &flight);
  const hosts::realtime::Flown whole =
      first.Fly(hosts::flight::ReplayConfig(flight), flow::Program);
  const std::vector<platform::Cycles> takeOffs = Entered(first, flow::phase::kTakeOff);
  ASSERT_EQ(takeOffs.size(), 2u);
  const platform::Cycles second = takeOffs[1];

  testing_support::FakeWallClock clock;
  CountingSink sound;
  FlyingHost watching(clock, &sound, nullptr, &flight);
  watching.WatchFrom(second);
  const hosts::realtime::Flown watched =
      watching.Fly(hosts::flight::ReplayConfig(flight), flow::Program);
  EXPECT_EQ(watched.closingLine, whole.closingLine);
  EXPECT_EQ(watched.verdict, "the replay ended as the flight did: " + flight.endNote);
  EXPECT_EQ(watching.phases, first.phases) << "the same run, seen or not";
  ASSERT_FALSE(watching.shown.empty());
  EXPECT_GE(watching.shown.front(), second) << "nothing shown before the take-off";
  // The wall clock waited only for what was seen: the emulated time from the take-off on.
  const double seenMs = testing_support::MsOf(platform::Now() - second);
  EXPECT_NEAR(clock.now, seenMs, seenMs * 0.02 + 300) << "ms waited of " << seenMs;
  EXPECT_LT(clock.now, testing_support::MsOf(second)) << "the first game was not waited for";
  // Only the sound from the take-off on was played.
  const double seenSamples = seenMs * platform::kSampleRate / 1000;
  EXPECT_NEAR(static_cast<double>(sound.played), seenSamples, seenSamples * 0.02 + 4800);
}

// N in a replay: unseen from there to the next sortie (its evader's pass) or game (its take-off).
TEST(RealtimeFlight, AReplaySkipsAheadUnseenToTheNextSortieOrGame) {
  const hosts::flight::ParsedScript flight = TwoGames();
  ASSERT_FALSE(flight.error);
  testing_support::FakeWallClock clock;
  FlyingHost watching(clock, nullptr, nullptr, &flight);
  // Skipped at 20 s: in the first game's first sortie, well before its next evader.
  watching.timeline = {{20000, {Kind::SkipAhead}}};
  const hosts::realtime::Flown watched =
      watching.Fly(hosts::flight::ReplayConfig(flight), flow::Program);
  EXPECT_EQ(watched.verdict, "the replay ended as the flight did: " + flight.endNote);
  const std::vector<platform::Cycles> passes = Entered(watching, flow::phase::kEvaderPass);
  const platform::Cycles asked = watching.skippedAt;
  ASSERT_GT(asked, 0);
  const auto next = std::find_if(passes.begin(), passes.end(), [&](auto at) { return at > asked; });
  ASSERT_NE(next, passes.end());
  const auto gap = std::find_if(watching.shown.begin(), watching.shown.end(),
                                [&](auto at) { return at > asked; });
  ASSERT_NE(gap, watching.shown.end());
  EXPECT_GE(*gap, *next) << "nothing shown between the skip and the next sortie";
  EXPECT_LT(*gap, *next + platform::kCyclesPerSecond / 10) << "and shown again from there";
  EXPECT_LT(clock.now, testing_support::MsOf(platform::Now()) - 1000)
      << "the skipped part was not waited for";
}

// Esc in a replay: it stops there, and says the player stopped it.
TEST(RealtimeFlight, APlayerStopsAReplay) {
  const hosts::flight::ParsedScript flight = TwoGames();
  testing_support::FakeWallClock clock;
  FlyingHost watching(clock, nullptr, nullptr, &flight);
  watching.timeline = {{5000, {Kind::StopReplay}}};
  const hosts::realtime::Flown stopped =
      watching.Fly(hosts::flight::ReplayConfig(flight), flow::Program);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.result.ended);
  EXPECT_NEAR(platform::SecondsOf(platform::Now()), 5.0, 0.01);
}

// A moment past the flight's end, as a damaged or made-up line could name: the unseen run is
// bounded as a check's is, nothing is shown and the replay is judged.
TEST(RealtimeFlight, AWatchPastTheFlightsEndIsJudgedByABoundedRun) {
  const hosts::flight::ParsedScript flight = TwoGames();
  testing_support::FakeWallClock clock;
  FlyingHost watching(clock, nullptr, nullptr, &flight);
  watching.WatchFrom(std::numeric_limits<platform::Cycles>::max() / 2);
  const hosts::realtime::Flown watched =
      watching.Fly(hosts::flight::ReplayConfig(flight), flow::Program);
  EXPECT_TRUE(watching.shown.empty()) << "nothing to see";
  EXPECT_EQ(clock.now, 0) << "nothing waited for";
  EXPECT_LE(platform::Now(), hosts::flight::UnseenReplayEnd(flight) + platform::kCyclesPerSecond);
  EXPECT_EQ(watched.verdict, "the replay ended as the flight did: " + flight.endNote);
}

}  // namespace
