// The input script of the headless machine: one command a line, "SECONDS COMMAND ARGS".
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace hosts::sim {

enum class Command {
  Move,     // move X Y: the driver's position becomes X,Y (clamped to its limits)
  Press,    // press B: a mouse button goes down (B: the driver's button bit)
  Release,  // release B
  Key,      // key esc: a press of Esc with the modifiers and locks in force
  Hold,     // hold shift|ctrl|alt on|off (the shift-state bit, on)
  Lock,     // lock caps|num|scroll on|off
  Snap,     // snap NAME
  Quit,     // the user closes the window
  OnPhase,  // on PHASE snap NAME: a snapshot at the first mouse read after each entry into PHASE
};

struct ScriptEvent {
  double seconds = 0;  // since program start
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

/// Reads a whole script; either every event or the first error.
struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::optional<ScriptError> error;
};
ParsedScript ParseScript(std::istream& in);

/// Whether a snapshot name is safe as a file name in the output folder.
bool IsSafeName(const std::string& name);

}  // namespace hosts::sim
