#include "hosts/flight/closing_line.h"

#include <cstdio>

#include "hosts/flight/made_by.h"

namespace hosts::flight {

std::string ClosingLine(const platform::RunResult& run, double seconds, const std::string& phase,
                        int score) {
  char line[256];
  std::snprintf(line, sizeof line, "ended=%d status=%d seconds=%.6f phase=%s score=%d",
                run.ended ? 1 : 0, run.exitStatus, seconds, phase.empty() ? "-" : phase.c_str(),
                score);
  return line;
}

std::string ReplayVerdict(const std::string& endNote, const std::string& closingLine,
                          const std::string& flightMadeBy, const std::string& replayMadeBy) {
  std::string builds;  // "" when the builds are alike, or the flight does not say
  if (!flightMadeBy.empty() && BuildOf(flightMadeBy) != BuildOf(replayMadeBy))
    builds = "made by " + flightMadeBy + ", replayed by " + replayMadeBy;
  const std::string after = builds.empty() ? "" : " (" + builds + ")";
  if (endNote.empty()) return "the replay ended: " + closingLine + after;
  if (endNote == closingLine) return "the replay ended as the flight did: " + closingLine + after;
  return "the replay ended otherwise than the flight: " + closingLine + " (the flight: " + endNote +
         (builds.empty() ? "" : "; " + builds) + ")";
}

}  // namespace hosts::flight
