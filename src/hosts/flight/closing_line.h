// The closing line: how a run ended, as korvelin-sim prints it last, the window says it after a
// replay and a recording keeps it as its end line's comment.
#pragma once

#include <string>

#include "platform/machine.h"

namespace hosts::flight {

/// "ended=1 status=0 seconds=257.457380 phase=ClosingScreen score=2125": whether the program
/// ended by itself and its exit status, the emulated seconds at the end, the last phase entered
/// ("-" for none) and the score.
std::string ClosingLine(const platform::RunResult& run, double seconds, const std::string& phase,
                        int score);

}  // namespace hosts::flight
