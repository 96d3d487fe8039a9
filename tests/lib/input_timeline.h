// The player's input at wall-clock moments, for the tests of the real-time hosts on the fake wall
// clock: a test writes down what is done when, and what stands for the host's side of the input
// takes what is due each time the clock has moved on.
#pragma once

#include <map>

#include "hosts/realtime/input_event.h"

namespace testing_support {

/// Input by the wall-clock millisecond it comes at; input at one moment keeps its order.
using InputTimeline = std::multimap<double, hosts::realtime::InputEvent>;

/// Hands `take` every piece of `timeline` due by `nowMs`, in order, and removes it.
template <typename Take>
void TakeDue(InputTimeline& timeline, double nowMs, Take&& take) {
  while (!timeline.empty() && timeline.begin()->first <= nowMs) {
    take(timeline.begin()->second);
    timeline.erase(timeline.begin());
  }
}

}  // namespace testing_support
