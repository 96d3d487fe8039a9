// A program's run on the shared real-time host, as the window's machine thread and the page run
// it: the flight recorded from its first line to its end line with the closing line, the sound
// flowing only while the program runs, the run's games followed from its phases, each rated one's
// result line recorded and told to the host as it is rated, and the recording replayed on a fresh
// host to the same reads, games and end, with the verdicts that say so.
#include <gtest/gtest.h>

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

  testing_support::InputTimeline timeline;
  std::vector<MouseRead> reads;
  std::vector<hosts::flight::GameResult> rated;  // as GameRated told them
  std::string recordedAtRating;                  // the recording when the last game was rated
  const hosts::flight::ScriptRecorder* script = nullptr;

 private:
  void TakeInput(std::vector<InputEvent>& into) override {
    testing_support::TakeDue(timeline, clock_.now, [&](const InputEvent& e) { into.push_back(e); });
  }
  void WaitHeld() override { clock_.now += 5; }
  void Show(const platform::Page&, const hosts::realtime::Palette&, bool,
            const hosts::realtime::Rect&) override {}
  void GameRated(const hosts::flight::GameResult& game) override {
    rated.push_back(game);
    if (script != nullptr) recordedAtRating = script->text();
  }

  testing_support::FakeWallClock& clock_;
};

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

}  // namespace
