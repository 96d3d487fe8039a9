// Replay feed. Implements: the machine of the flight's start and mouse lines, the refusal of a
// flight that does not read or has no input, the recorded inputs at their cycles through the same
// ApplyInput as korvelin-sim, the end line stopping a flight that went otherwise, and the bound of
// a replay nobody sees.
#include "hosts/flight/replay_feed.h"

#include <algorithm>

#include "hosts/flight/input.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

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
    if (e->command == Command::End) continue;
    last = e->at;
    break;
  }
  if (!script.games.empty()) last = std::max(last, script.games.back().at);
  const Cycles bound = last + kLongestUnseenRunOn;
  return script.endAt ? std::min(*script.endAt + 1, bound) : bound;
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
