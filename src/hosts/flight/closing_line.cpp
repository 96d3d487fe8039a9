/*
 * Turns the end of a run into text: a fixed-format line of fields, and verdicts that set a replay
 * beside its flight. The field line doubles as data, since a flight's end note is matched against
 * it by exact string equality and scores are read back out of it. WatchedSentence decides which
 * outcome applies and leaves the wording to ReplaySentence. The functions keep no state between
 * calls.
 */
#include "hosts/flight/closing_line.h"

#include <algorithm>
#include <cstdio>

#include "hosts/flight/logbook.h"
#include "hosts/flight/made_by.h"

namespace hosts::flight {

std::string ClosingLine(const platform::RunResult& run, double seconds, const std::string& phase,
                        int score) {
  char line[256];
  // Field order and the six decimals matter, because ReplayVerdict compares the whole line as
  // text. A phase too long for the buffer is cut, not overrun.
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

std::string ReplaySentence(ReplayEnd how, int score, std::optional<int> flightScore) {
  const auto points = [](int n) { return std::to_string(n) + (n == 1 ? " point" : " points"); };
  switch (how) {
    case ReplayEnd::Matched:
      return "Replay matched the flight: " + points(score);
    case ReplayEnd::Stopped:
      return "Replay stopped at " + points(score);
    case ReplayEnd::Unsaid:
      return "Replay ended: " + points(score);
    case ReplayEnd::Otherwise:
      break;
  }
  return "This replay ended otherwise: " + points(score) +
         (flightScore ? " where the flight had " + std::to_string(*flightScore) : "");
}

std::string WatchedSentence(const ParsedScript& flight, platform::Cycles from,
                            const std::vector<GameResult>& replayed, const std::string& closingLine,
                            bool stopped) {
  const int last = ScoreOfClosingLine(closingLine).value_or(0);
  // A stopped replay is answered before any comparison, as the games it never reached would
  // otherwise count as differences.
  if (stopped) return ReplaySentence(ReplayEnd::Stopped, last, std::nullopt);
  // The game in play at `from` (a take-off given in seconds may land a cycle before it).
  const auto watched = std::find_if(flight.games.begin(), flight.games.end(),
                                    [&](const auto& g) { return from > 0 && g.at >= from; });
  // With `from` at 0, or no game ended at or after it, every game is compared. Otherwise the
  // earlier ones are skipped here: with games ended at 100 and 200 and `from` at 150, the loop
  // starts at the second.
  for (auto g = watched == flight.games.end() ? flight.games.begin() : watched;
       g != flight.games.end(); ++g) {
    const auto r = std::find_if(replayed.begin(), replayed.end(),
                                [&](const GameResult& game) { return game.number == g->number; });
    if (r == replayed.end() || !(*r == *g))
      return ReplaySentence(ReplayEnd::Otherwise, r != replayed.end() ? r->score : last, g->score);
  }
  if (flight.endNote.empty() && flight.games.empty())
    return ReplaySentence(ReplayEnd::Unsaid, last, std::nullopt);
  // Games before the watched one still count here: GamesVerdict compares from the first, and when
  // the flight has an end line it also rejects extra replayed games.
  const bool matched = GamesVerdict(flight.games, flight.endAt.has_value(), replayed).empty() &&
                       (flight.endNote.empty() || flight.endNote == closingLine);
  if (!matched)
    return ReplaySentence(ReplayEnd::Otherwise, last, ScoreOfClosingLine(flight.endNote));
  const int score = watched != flight.games.end() ? watched->score : last;
  return ReplaySentence(ReplayEnd::Matched, score, score);
}

}  // namespace hosts::flight
