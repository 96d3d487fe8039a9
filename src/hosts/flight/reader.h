// Reading a flight (a script of input): one command a line, "SECONDS COMMAND ARGS", after an
// optional first line "korvelin-script 2" and the settings "start" and "mouse". Version 2 reads
// each time exactly, to the nearest emulated cycle; a script without the first line is version 1.
// The words are those of vocabulary.h.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/flight/vocabulary.h"

namespace hosts::flight {

struct ScriptEvent {
  double seconds = 0;   // since program start
  std::int64_t at = 0;  // the same moment in emulated cycles, the time the hosts act on
  Command command = Command::Snap;
  int x = 0, y = 0;   // Move
  int bit = 0;        // Press, Release: button bit; Hold, Lock: shift-state bit
  bool on = false;    // Hold, Lock
  std::string name;   // Snap, Shot, OnPhase: the snapshot name
  std::string phase;  // OnPhase
  int line = 0;       // where it came from
};

struct ScriptError {
  int line;
  std::string why;
  std::string Message() const { return "script line " + std::to_string(line) + ": " + why; }
};

/// Reads a whole script; either every event and setting or the first error.
struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::optional<ScriptError> error;
  int version = 1;                              // from the first line "korvelin-script N"
  std::optional<std::int64_t> startCycleOfDay;  // start HH:MM:SS.F: cycles since midnight
  std::optional<bool> mouse;                    // mouse on|off: whether a mouse driver answers
  std::optional<std::int64_t> endAt;            // the end line's moment, cycles
  std::string endNote;                          // the end line's comment, trimmed
};
ParsedScript ParseScript(std::istream& in);

/// Whether a snapshot name is safe as a file name in the output folder.
bool IsSafeName(const std::string& name);

}  // namespace hosts::flight
