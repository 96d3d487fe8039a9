// The unseen replay. Implements: a clock whose waits pass at once, the shared host with no input of
// its own, nothing shown and no sound, the flight's own machine, and what the run came to.
#include "hosts/realtime/unseen_replay.h"

#include <vector>

#include "game/flow/game.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/realtime/realtime_host.h"

namespace hosts::realtime {

namespace {

// As the window paces itself: asleep until something is due, which here passes at once.
constexpr Pacing kUnseenPacing{.longestWaitMs = 250, .sleepsUntilDue = true};

/// A wall clock that never waits: each wait passes at once, so the machine runs flat out.
class InstantClock final : public WallClock {
 public:
  double NowMs() override { return now_; }
  void Wait(double ms) override { now_ += ms; }

 private:
  double now_ = 0;
};

class UnseenHost final : public RealtimeHost {
 public:
  UnseenHost(const std::string& madeBy, WallClock& clock, const flight::ParsedScript& flight)
      : RealtimeHost(madeBy, clock, kUnseenPacing, nullptr, nullptr, &flight) {}

 private:
  void TakeInput(std::vector<InputEvent>&) override {}
  void WaitHeld() override {}
  void Show(const platform::Page&, const Palette&, bool, const Rect&) override {}
};

}  // namespace

flight::Replayed ReplayUnseen(const flight::ParsedScript& flight, const std::string& madeBy) {
  InstantClock clock;
  UnseenHost host(madeBy, clock, flight);
  const Flown flown = host.Fly(flight::ReplayConfig(flight), flow::Program, false);
  return {flown.games, flown.closingLine};
}

}  // namespace hosts::realtime
