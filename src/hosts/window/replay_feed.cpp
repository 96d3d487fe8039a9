// Replay feed. Implements: the recorded inputs at their cycles through the same ApplyInput as
// korvelin-sim, the end line stopping a flight that went otherwise.
#include "hosts/window/replay_feed.h"

#include <algorithm>

#include "hosts/sim/script_input.h"

namespace hosts::window {

void ReplayFeed::FeedDue(Cycles now) {
  const auto& events = script_.events;
  while (next_ < events.size() && events[next_].at <= now) {
    const hosts::sim::ScriptEvent& e = events[next_++];
    if (!hosts::sim::ApplyInput(e, shiftState_) && e.command == hosts::sim::Command::End)
      endAt_ = e.at;
  }
  if (now > endAt_) StopMachine();
}

Cycles ReplayFeed::NextAt() const {
  Cycles next = endAt_ == kNever ? kNever : endAt_ + 1;
  if (next_ < script_.events.size()) next = std::min(next, script_.events[next_].at);
  return next;
}

}  // namespace hosts::window
