// The games of a run: each game from its take-off to its rating (or to the program's end, when it
// ends mid-game) with its score, as a flight's result line keeps it; the games followed from the
// phases the program enters, and a replay's games beside the lines of the flight it replayed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/costs.h"

namespace hosts::flight {

using platform::Cycles;

/// How a game ended.
enum class GameEnd : std::uint8_t {
  Rated,  // the rating showed its verdict
  Early,  // the program ended before the rating: Esc, or the window closed, mid-game
};

/// One game of a run.
struct GameResult {
  int number = 1;      // its place in the run, from 1
  Cycles tookOff = 0;  // when the program entered TakeOff for it, after the BEGIN that began it
  Cycles at = 0;       // when it was rated, or the program ended
  int score = 0;       // the game's score then
  GameEnd end = GameEnd::Rated;

  bool operator==(const GameResult&) const = default;
};

/// The rating's two lines for `score`, trimmed and joined by a space: the game's own words
/// ("NOT BAD ROOKIE").
std::string VerdictWords(int score);
/// What a game ended with: the verdict of its score when it was rated, else "ended early".
std::string GameWords(int score, GameEnd end);

/// The games of a run, followed from the phases the program enters: a game begins at TakeOff,
/// counts once its sortie loop is entered, and ends at the rating or with the program.
class RunGames {
 public:
  /// The program entered `phase` at `at`, the game's score `score`: the game it rated, if any.
  std::optional<GameResult> PhaseEntered(std::string_view phase, Cycles at, int score);
  /// The program ended at `at` with the score `score`: the game it was in, ended early, if any.
  std::optional<GameResult> Ended(Cycles at, int score);
  /// The games so far, in order.
  const std::vector<GameResult>& games() const { return games_; }

 private:
  std::vector<GameResult> games_;
  Cycles tookOff_ = 0;   // the last TakeOff entered
  bool flying_ = false;  // a game's sortie loop was entered and it is not over yet
};

/// How a replay's games went beside the result lines of the flight it replayed: "" when every
/// line holds as replayed (and, when the flight has its end line, the replay had no game more);
/// else the first that does not, in words ("game 2 ended otherwise: 150 points rated at
/// 250.1 s, where the flight has 1300 points rated at 250.1 s").
std::string GamesVerdict(const std::vector<GameResult>& flight, bool flightHasEnd,
                         const std::vector<GameResult>& replay);

}  // namespace hosts::flight
