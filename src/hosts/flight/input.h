// A script's input commands fed into the machine, the same way by every host that plays one.
#pragma once

#include <cstdint>

#include "hosts/flight/reader.h"

namespace hosts::flight {

/// Feeds one input command (move, press, release, key, hold, lock, quit) into the machine, now.
/// `shiftState` is the keyboard's shift state the script has set so far (0 at the start); key
/// presses go in with it. Returns false for the commands that are no input (snap, shot, on, end).
bool ApplyInput(const ScriptEvent& event, std::uint8_t& shiftState);

}  // namespace hosts::flight
