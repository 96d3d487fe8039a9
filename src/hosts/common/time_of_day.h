// The time of day a host starts the machine at, as given on a command line.
#pragma once

#include <string_view>

namespace hosts {

/// "HH:MM:SS" (hours 0-23, one or two digits) as seconds since midnight, or -1 when the text is
/// not a time of day.
int ParseTimeOfDay(std::string_view text);

}  // namespace hosts
