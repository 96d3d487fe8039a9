// Replay feed. Implements: the machine of the flight's start and mouse lines, the refusal of a
// flight that does not read or has no input, the recorded inputs at their cycles through the same
// ApplyInput as korvelin-sim, the end line stopping a flight that went otherwise.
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

void ReplayFeed::FeedDue(Cycles now) {
  const auto& events = script_.events;
  while (next_ < events.size() && events[next_].at <= now) {
    const ScriptEvent& e = events[next_++];
    if (!ApplyInput(e, shiftState_) && e.command == Command::End) endAt_ = e.at;
  }
  if (now > endAt_) StopMachine();
}

Cycles ReplayFeed::NextAt() const {
  Cycles next = endAt_ == kNever ? kNever : endAt_ + 1;
  if (next_ < script_.events.size()) next = std::min(next, script_.events[next_].at);
  return next;
}

}  // namespace hosts::flight
