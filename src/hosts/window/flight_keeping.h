// A finished flight kept in the logbook when the program ends, and what the player is told of it:
// its rank and the best flights under the closing notice, or the one reason it was not kept and
// where the flight is instead.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/logbook.h"
#include "hosts/window/logbook_store.h"

namespace hosts::window {

/// The local date and time of `t`, as a flight's start is kept.
flight::StartTime LocalStartTime(std::time_t t);

/// What keeping a flight came to.
struct FlightKept {
  std::vector<std::string> shown;  // the lines drawn under the closing notice, each short enough
  std::vector<std::string> said;   // the lines for standard error, without "korvelin: "
  bool kept = false;               // the flight is in the logbook
};

/// Keeps the recording `text` of a flight started at `started` in `store`. When the store
/// refuses it, the flight is written into the system's temporary folder instead, unless
/// `recordedAt` (a whole --record file, or "") holds it already.
FlightKept KeepFlight(LogbookStore& store, std::string_view text, const flight::StartTime& started,
                      const std::string& recordedAt);

/// `text` broken at spaces into lines of at most `width` characters (a longer word cut).
std::vector<std::string> Wrapped(const std::string& text, std::size_t width);

}  // namespace hosts::window
