// A flight replayed by nobody's sight: on the machine as the window and the page replay it, but
// with no pictures, no sound and a clock that never waits, so that it runs as fast as the machine
// goes; what a check of a kept game or the conversion of an older logbook needs of it.
#pragma once

#include <string>

#include "hosts/flight/logbook.h"
#include "hosts/flight/reader.h"

namespace hosts::realtime {

/// Replays `flight` unseen in the program `madeBy` names (flight/made_by.h), bounded by
/// flight::UnseenReplayEnd: the games of its run and how it ended. The machine must be free: no
/// other program runs in this process meanwhile.
flight::Replayed ReplayUnseen(const flight::ParsedScript& flight, const std::string& madeBy);

}  // namespace hosts::realtime
