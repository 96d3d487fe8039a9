// Replay feed. Implements: the machine of the flight's start and mouse lines, the refusal of a
// flight that does not read or has no input, the recorded inputs at their cycles through the same
// ApplyInput as korvelin-sim, the end line stopping a flight that went otherwise, and the bound of
// a replay nobody sees by the flight's last input, whatever its end line or result lines claim.
#include "hosts/flight/replay_feed.h"

#include <algorithm>

#include "hosts/flight/input.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

/// Whether a line of `command` is input the machine takes, as opposed to what a host does beside
/// it (a snapshot, a screenshot) or the flight's end.
bool TakenByTheMachine(Command command) {
  return command != Command::Snap && command != Command::Shot && command != Command::OnPhase &&
         command != Command::End;
}

}  // namespace

MachineConfig ReplayConfig(const ParsedScript& script) {
  MachineConfig config;
  const Cycles start = script.startCycleOfDay.value_or(
      static_cast<Cycles>(config.startSecondOfDay) * kCyclesPerSecond);
  config.startSecondOfDay = static_cast<int>(start / kCyclesPerSecond);
  config.startCyclesIntoSecond = start % kCyclesPerSecond;
  config.mouseInstalled = script.mouse.value_or(true);
  return config;
}

std::string ReplayRefusal(const ParsedScript& script) {
  if (script.error) return script.error->Message();
  if (script.events.empty()) return "it has no timed line";
  return "";
}

Cycles UnseenReplayEnd(const ParsedScript& script) {
  Cycles last = 0;
  for (auto e = script.events.rbegin(); e != script.events.rend(); ++e) {
    if (!TakenByTheMachine(e->command)) continue;
    last = e->at;
    break;
  }
  const Cycles bound = last + kLongestUnseenRunOn;
  return script.endAt ? std::min(*script.endAt + 1, bound) : bound;
}

std::string UnseenReplayCut(const ParsedScript& script) {
  Cycles claimed = script.endAt.value_or(0);
  if (!script.games.empty()) claimed = std::max(claimed, script.games.back().at);
  const Cycles end = UnseenReplayEnd(script);
  if (claimed < end) return "";
  const auto seconds = [](Cycles c) { return std::to_string(c / kCyclesPerSecond) + " s"; };
  return "judged by a run stopped at " + seconds(end) + ", " + seconds(kLongestUnseenRunOn) +
         " past its last input: it claims to go on to " + seconds(claimed);
}

void ReplayFeed::FeedDue(Cycles now) {
  const auto& events = script_.events;
  while (next_ < events.size() && events[next_].at <= now) {
    const ScriptEvent& e = events[next_++];
    if (!ApplyInput(e, shiftState_) && e.command == Command::End) endAt_ = e.at;
  }
  if (now > endAt_ || now >= stopAt_) StopMachine();
}

Cycles ReplayFeed::NextAt() const {
  Cycles next = std::min(endAt_ == kNever ? kNever : endAt_ + 1, stopAt_);
  if (next_ < script_.events.size()) next = std::min(next, script_.events[next_].at);
  return next;
}

}  // namespace hosts::flight
