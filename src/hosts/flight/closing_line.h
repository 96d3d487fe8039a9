// The closing line: how a run ended, as korvelin-sim prints it last, the window and the page say
// it after a replay and a recording keeps it as its end line's comment; and the verdict on a
// replay, its closing line beside the flight's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/reader.h"
#include "platform/machine.h"

namespace hosts::flight {

/// "ended=1 status=0 seconds=257.457380 phase=ClosingScreen score=2125": whether the program
/// ended by itself and its exit status, the emulated seconds at the end, the last phase entered
/// ("-" for none) and the score.
std::string ClosingLine(const platform::RunResult& run, double seconds, const std::string& phase,
                        int score);

/// How a replay ended beside how the flight had, as the window, the page and korvelin-sim say it:
/// "the replay ended as the flight did: LINE", "the replay ended otherwise than the flight: LINE
/// (the flight: NOTE)", or "the replay ended: LINE" for a flight without an end line's note; when
/// the flight names a build other than the replay's, both follow ("(made by korvelin 1.0 abc,
/// replayed by korvelin-sim 1.0 def)", inside the flight's parenthesis when there is one).
/// `endNote` is the flight's (ParsedScript::endNote), `flightMadeBy` its made-by words
/// (ParsedScript::madeBy, "" when it names none), `closingLine` and `replayMadeBy` the replay's.
std::string ReplayVerdict(const std::string& endNote, const std::string& closingLine,
                          const std::string& flightMadeBy, const std::string& replayMadeBy);

/// How a replay ended beside the flight it replays.
enum class ReplayEnd : std::uint8_t {
  Matched,    // as the flight's end line and result lines say
  Otherwise,  // a game or the end went otherwise
  Unsaid,     // the flight does not say how it ended
  Stopped,    // the player stopped it
};

/// How a replay ended, as the player is told it in plain words (the raw fields stay in
/// ReplayVerdict): "Replay matched the flight: 1300 points", "This replay ended otherwise: 0
/// points where the flight had 150" (the flight's score left out when its end line has none),
/// "Replay ended: 150 points", "Replay stopped at 75 points". Scores are the game's watched, or
/// the run's last.
std::string ReplaySentence(ReplayEnd how, int score, std::optional<int> flightScore);

/// ReplaySentence for a replay of `flight` watched from `from` (a game's take-off: the game of the
/// first result line rated from then on; 0: the flight's start), its run's games `replayed` and its
/// closing line: matched when every game and the end went as the flight's lines say, with the
/// watched game's score (or the run's last); else the first game, from the watched one on, that
/// went otherwise beside its result line, or the end beside the end line.
std::string WatchedSentence(const ParsedScript& flight, platform::Cycles from,
                            const std::vector<GameResult>& replayed, const std::string& closingLine,
                            bool stopped);

}  // namespace hosts::flight
