// The input script of the headless machine: one command a line, "SECONDS COMMAND ARGS", after an
// optional first line "korvelin-script 2" and the settings "start" and "mouse". Version 2 reads
// each time exactly, to the nearest emulated cycle; a script without the first line is version 1.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hosts::flight {

enum class Command {
  Move,     // move X Y: the driver's position becomes X,Y (clamped to its limits)
  Press,    // press B: a mouse button goes down (B: the driver's button bit)
  Release,  // release B
  Key,      // key esc: a press of Esc with the modifiers and locks in force
  Hold,     // hold shift|rshift|ctrl|alt on|off (the shift-state bit, on); shift is the left one
  Lock,     // lock caps|num|scroll|insert on|off
  Snap,     // snap NAME
  Shot,     // shot NAME: the picture the display shows, its last completed scan (a screenshot)
  Quit,     // the user closes the window
  OnPhase,  // on PHASE snap NAME: a snapshot at the first mouse read after each entry into PHASE
  End,      // end: the recorded flight ended here; the run stops just after unless it ended
};

struct ScriptEvent {
  double seconds = 0;   // since program start
  std::int64_t at = 0;  // the same moment in emulated cycles, the time the hosts act on
  Command command = Command::Snap;
  int x = 0, y = 0;   // Move
  int bit = 0;        // Press, Release: button bit; Hold, Lock: shift-state bit
  bool on = false;    // Hold, Lock
  std::string name;   // Snap, OnPhase: the snapshot name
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
