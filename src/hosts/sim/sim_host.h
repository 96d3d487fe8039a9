// The headless machine: a fixed emulated clock, a script of inputs, and everything observable
// (snapshots of the screen and state, the event trace, the rendered sound).
#pragma once

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/reader.h"
#include "platform/machine.h"

namespace hosts::sim {

struct SimOptions {
  std::string outDir = ".";                    // where snapshots go
  int startSecondOfDay = 12 * 3600;            // the time of day at program start
  platform::Cycles startCyclesIntoSecond = 0;  // and this much more, below a second
  double limitSeconds = 3600;                  // emulated seconds before the run is stopped
  bool noMouse = false;                        // no mouse driver answers
  std::string tracePath;                       // the event trace, when not empty
  std::string wavPath;                         // everything played, when not empty
  std::string spritesDir;                      // the six captured images, when not empty
  int pilotGames = 0;                          // games the test pilot plays (0: no pilot)
  bool inputAtMouseReads = false;  // script lines due go in before each mouse read as well as
                                   //   at the host's service (version 2 scripts, as recorded)
  std::string framesDir;           // the scanned pictures go here, when not empty,
  double framesFrom = 0;           //   those of the refreshes starting from this many
  double framesTo = 0;             //   emulated seconds to this many
  std::string textScreenPath;      // the text screen the run ended on, when not empty
};

/// A snapshot of the script that the run ended before.
struct LateSnapshot {
  std::string name;
  double seconds = 0;  // when the script asked for it
};

struct SimResult {
  platform::RunResult run;
  double seconds = 0;                       // emulated seconds at the end
  std::string phase;                        // the last phase entered
  int score = 0;                            // GameState score at the end
  std::string error;                        // a file that could not be written, when not empty
  std::vector<LateSnapshot> lateSnapshots;  // the script's snaps the run ended before
  std::vector<flight::GameResult> games;    // the run's games, as a real-time host records them
};

/// Runs the game once on the headless machine; many runs may follow in one process.
SimResult RunSim(const SimOptions& options, const flight::ParsedScript& script);

}  // namespace hosts::sim
