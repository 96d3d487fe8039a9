// A recorded flight fed into the machine by a real-time host (the window, the page), each input
// at its recorded cycle, on the machine it was flown on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/flight/reader.h"
#include "platform/machine.h"

namespace hosts::flight {

using platform::Cycles;

/// The machine `script` replays on: its start time of day (noon without a start line, as
/// korvelin-sim runs it) and whether its mouse answers (yes without a mouse line).
platform::MachineConfig ReplayConfig(const ParsedScript& script);

/// Why a real-time host (the window, the page) does not replay `script`, in words for the
/// player: the reader's line-numbered message, or "it has no timed line" for a flight with
/// neither input nor an end (an empty file, a flight killed at once), which would only wait on
/// the title with the player's mouse unused; "" when it is replayed.
std::string ReplayRefusal(const ParsedScript& script);

/// How long a replay seen by nobody (a check, a conversion, korvelin-sim's run of a flight, a
/// game watched from its take-off) runs on past a flight's last input, at most: longer than a game
/// runs without input, so that a real flight's end and its games' results are always reached, and
/// a bound on one whose end line or result line claims a moment far past its last input, or that
/// has no end line.
inline constexpr Cycles kLongestUnseenRunOn = 1200 * platform::kCyclesPerSecond;

/// Where a replay seen by nobody stops: just past the end line, or kLongestUnseenRunOn after the
/// flight's last input (what the machine takes: not a snapshot, a screenshot, a result line or
/// the end) when that comes first or there is no end line.
Cycles UnseenReplayEnd(const ParsedScript& script);

/// Why such a replay of `script` stops short of a moment the flight claims (its end line or a
/// result line past UnseenReplayEnd): "judged by a run stopped at 1205 s, 1200 s past its last
/// input: it claims to go on to 1000001 s"; "" when it claims no such moment.
std::string UnseenReplayCut(const ParsedScript& script);

class ReplayFeed {
 public:
  /// Plays `script`'s input (its snapshots are not taken); the script outlives the feed.
  explicit ReplayFeed(const ParsedScript& script) : script_(script) {}

  /// Feeds every input due by `now`; past the end line, stops the machine (platform::StopMachine).
  /// Called from the host's Service.
  void FeedDue(Cycles now);

  /// The next moment the feed needs the host's Service (platform::kNever when nothing is left).
  Cycles NextAt() const;

  /// Stops the machine once `at` has passed, whatever the flight says (UnseenReplayEnd).
  void StopAt(Cycles at) { stopAt_ = at; }

 private:
  const ParsedScript& script_;
  std::size_t next_ = 0;
  std::uint8_t shiftState_ = 0;
  Cycles endAt_ = platform::kNever;   // the end line's moment, once reached
  Cycles stopAt_ = platform::kNever;  // StopAt's
};

}  // namespace hosts::flight
