// The games of the run being flown kept in the logbook as each ends, its whole flight when the
// program ends, and what the player is told of them: the last game's rank and the best games
// under the closing notice, or the one reason the flight was not kept and where it is instead.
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

/// The games of one run, kept in `store` (outliving this) as they end.
class RunKeeping {
 public:
  /// A run whose flight started at `started`; `recordedAt` is a whole --record file, or "".
  RunKeeping(LogbookStore& store, const flight::StartTime& started, std::string recordedAt)
      : store_(store), started_(started), recordedAt_(std::move(recordedAt)) {}

  /// Keeps the games the flight so far, `text`, holds (as a game is rated): the lines for
  /// standard error.
  std::vector<std::string> KeepSoFar(std::string_view text);
  /// Keeps the run's whole flight `text` as the program ended. When the store refuses it, the
  /// flight is written into the system's temporary folder instead, unless the --record file holds
  /// it already.
  FlightKept Finish(std::string_view text);
  /// The lines under the closing notice once the flight is kept: the run's last game's rank and
  /// the best games, the run's own marked.
  std::vector<std::string> Shown() const;
  /// The --record file lost some of the flight: it holds no copy to point to.
  void RecordingNotWhole() { recordedAt_.clear(); }
  /// The run's flight's name in the logbook, "" until a game of it is kept.
  const std::string& file() const { return file_; }

 private:
  LogbookStore& store_;
  const flight::StartTime started_;
  std::string recordedAt_;
  std::string file_;
};

/// `text` broken at spaces into lines of at most `width` characters (a longer word cut).
std::vector<std::string> Wrapped(const std::string& text, std::size_t width);

}  // namespace hosts::window
