// The games of a run. Implements: a game begun at TakeOff, counted at its sortie loop, rated at
// Rating or ended early with the program; a replay's games beside the flight's result lines.
#include "hosts/flight/game_result.h"

#include <cstdio>

#include "game/flow/game.h"
#include "platform/machine.h"

namespace hosts::flight {

namespace {

constexpr std::string_view kEndedEarlyWords = "ended early";

// Strips spaces only. An all-blank text returns early with an empty view, which keeps npos out of
// the substr arithmetic.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string VerdictWords(int score) {
  const flow::VerdictLines lines = flow::RatingVerdict(score);
  return std::string(Trimmed(lines.line1)) + " " + std::string(Trimmed(lines.line2));
}

std::string GameWords(int score, GameEnd end) {
  return end == GameEnd::Rated ? VerdictWords(score) : std::string(kEndedEarlyWords);
}

// Entering TakeOff only notes the time; the game joins the list at its first sortie loop, so a
// take-off that never gets there leaves no entry. Further sortie loops change nothing while
// flying_ is set. TakeOff at 10, sortie loop at 12 and rating at 90 give one result with tookOff
// 10 and at 90.
std::optional<GameResult> RunGames::PhaseEntered(std::string_view phase, Cycles at, int score) {
  if (phase == flow::phase::kTakeOff && !flying_) tookOff_ = at;
  if (phase == flow::phase::kSortieLoop && !flying_) {
    flying_ = true;
    // Until the rating or Ended overwrites them, `at` and `score` hold the sortie loop's values
    // and `end` its default, Rated, so games() shows an unfinished game that way.
    games_.push_back(GameResult{static_cast<int>(games_.size()) + 1, tookOff_, at, score});
  }
  if (phase != flow::phase::kRating || !flying_) return std::nullopt;
  flying_ = false;
  GameResult& rated = games_.back();
  rated.at = at;
  rated.score = score;
  rated.end = GameEnd::Rated;
  return rated;
}

std::optional<GameResult> RunGames::Ended(Cycles at, int score) {
  if (!flying_) return std::nullopt;
  flying_ = false;
  GameResult& early = games_.back();
  early.at = at;
  early.score = score;
  early.end = GameEnd::Early;
  return early;
}

namespace {

/// "1300 points rated at 250.100 s, after a take-off at 12.500 s".
std::string Described(const GameResult& g) {
  char text[160];
  std::snprintf(text, sizeof text, "%d points %s at %.3f s, after a take-off at %.3f s", g.score,
                g.end == GameEnd::Rated ? "rated" : "ended early", platform::SecondsOf(g.at),
                platform::SecondsOf(g.tookOff));
  return text;
}

}  // namespace

std::string GamesVerdict(const std::vector<GameResult>& flight, bool flightHasEnd,
                         const std::vector<GameResult>& replay) {
  // Games pair by position and must agree in every field, times to the cycle. The message prints
  // milliseconds, so two differing games can read alike in it.
  for (std::size_t i = 0; i < flight.size(); ++i) {
    const std::string game = "game " + std::to_string(flight[i].number);
    if (i >= replay.size())
      return game + " was not flown in the replay; the flight has " + Described(flight[i]);
    if (replay[i] != flight[i]) {
      return game + " ended otherwise: " + Described(replay[i]) + ", where the flight has " +
             Described(flight[i]);
    }
  }
  // The loop has found the shared games equal, so the first extra one sits at index flight.size().
  if (flightHasEnd && replay.size() > flight.size()) {
    return "the replay had a game " + std::to_string(replay[flight.size()].number) +
           " the flight has no line of: " + Described(replay[flight.size()]);
  }
  return "";
}

}  // namespace hosts::flight
