// Reading a flight (a script of input): one command a line, "SECONDS COMMAND ARGS", after an
// optional first line "korvelin-script 3", from version 3 a second line "made-by PROGRAM VERSION
// BUILD" (made_by.h; a flight may leave it out), and the settings "start" and "mouse". Version 2
// on reads each time exactly, to the nearest emulated cycle; a script without the first line is
// version 1. Version 3 adds each game's result line, "SECONDS game N from SECONDS score S
// rated|early", kept apart from the input (ParsedScript::games). A flight of a newer version than
// the reader's is refused whole, with the build that made it named.
// The words are those of vocabulary.h. A byte order mark before the first line is skipped, and a
// carriage return before a newline is no part of its line. A flight's last line (from version 2)
// counts only when a newline ends it: a flight cut short (a full disk, a kill) keeps its whole
// lines, and the cut one is left out with a warning.
#pragma once

#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/vocabulary.h"
#include "platform/costs.h"

namespace hosts::flight {

/// One timed line, kept small: a long flight holds millions of them.
struct ScriptEvent {
  platform::Cycles at = 0;    // since program start, in emulated cycles: the moment hosts act on
  std::int32_t x = 0, y = 0;  // Move
  std::uint32_t name = 0;     // Snap, Shot, OnPhase: the snapshot name, ParsedScript::NameOf
  Command command = Command::Snap;
  std::uint8_t bit = 0;    // Press, Release: button bit; Hold, Lock: shift-state bit
  bool on = false;         // Hold, Lock
  std::uint8_t phase = 0;  // OnPhase: the phase, ParsedScript::PhaseOf
};

struct ScriptError {
  int line;
  std::string why;
  std::string Message() const { return "script line " + std::to_string(line) + ": " + why; }
};

/// A script's events in order; a deque, so that a long one grows without copies of itself.
using ScriptEvents = std::deque<ScriptEvent>;

/// Reads a whole script; either every event and setting or the first error.
struct ParsedScript {
  ScriptEvents events;
  std::vector<std::string> names;  // the snapshot names the events take, each once
  std::optional<ScriptError> error;
  std::optional<ScriptError> warning;  // a cut last line that was left out
  int version = 1;                     // from the first line "korvelin-script N"
  std::string madeBy;  // "PROGRAM VERSION BUILD" of the made-by line; "" for a flight without it
  std::optional<std::int64_t> startCycleOfDay;  // start HH:MM:SS.F: cycles since midnight
  std::optional<bool> mouse;                    // mouse on|off: whether a mouse driver answers
  std::optional<std::int64_t> endAt;            // the end line's moment, cycles
  std::string endNote;  // the end line's comment, trimmed, escaped as messages show input, and
                        // at most 200 characters of it ("..." after when cut short)
  std::vector<GameResult> games;  // the result lines, in order: game 1, 2, ...

  /// The snapshot name of a Snap, Shot or OnPhase event.
  const std::string& NameOf(const ScriptEvent& e) const { return names[e.name]; }
  /// The phase of an OnPhase event, one of flow::kPhaseNames.
  std::string_view PhaseOf(const ScriptEvent& e) const;
};
ParsedScript ParseScript(std::istream& in);

/// A moment as a script of version 2 on writes it (writer.h's ScriptSeconds), read to its cycle;
/// nothing when `word` is not one.
std::optional<platform::Cycles> ReadScriptSeconds(const std::string& word);

/// Whether a snapshot name is safe as a file name in the output folder.
bool IsSafeName(const std::string& name);

}  // namespace hosts::flight
