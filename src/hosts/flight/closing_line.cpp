/*
 * Puts a run's outcome into one line of text, and judges a replay by comparing two such lines.
 */
#include "hosts/flight/closing_line.h"

#include <cstdio>

namespace hosts::flight {

std::string ClosingLine(const platform::RunResult& run, double seconds, const std::string& phase,
                        int score) {
  char line[256];
  std::snprintf(line, sizeof line, "ended=%d status=%d seconds=%.6f phase=%s score=%d",
                run.ended ? 1 : 0, run.exitStatus, seconds, phase.empty() ? "-" : phase.c_str(),
                score);
  return line;
}

std::string ReplayVerdict(const std::string& endNote, const std::string& closingLine) {
  if (endNote.empty()) return "the replay ended: " + closingLine;
  // The whole texts are compared, so seconds that differ only in the sixth decimal already make
  // the verdict "otherwise".
  if (endNote == closingLine) return "the replay ended as the flight did: " + closingLine;
  return "the replay ended otherwise than the flight: " + closingLine + " (the flight: " + endNote +
         ")";
}

}  // namespace hosts::flight
