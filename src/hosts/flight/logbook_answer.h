// The logbook of a host that keeps its games in storage of its own (the page's): the stored games
// and the start of the run being flown come in as text, and what the logbook's rules (logbook.h)
// make of them goes back as text, for the host to store and show.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/logbook.h"

namespace hosts::flight {

/// The run whose games are kept now.
struct RunToKeep {
  std::string file;               // its flight's name, "" until a game of it is kept
  std::vector<GameResult> games;  // its games so far, the last the one just ended
  const std::vector<GameResult>* replayed = nullptr;  // its games as an unseen replay of its
                                                      //   whole flight had them, to check by
};

/// The games of an older stored flight (one line a flight, no result lines), found by the host:
/// GamesOfReplay over its replay, or why there are none; needsReplay when they cannot be found
/// now (the flight is then left as it is).
using OlderGames = std::function<FlightGames(const std::string& name, const StartTime& started)>;

/// The logbook ranked. `asked` is the host's text, a line each: "start START" for the run being
/// flown (StartText), "stored INDEX-LINE" for each stored game (IndexLine), "older NAME" for each
/// stored flight of the older kind, whose games `older` finds. `run` is the run whose games are
/// kept now, or null when the host only lists its games. The answer, a line each, fields
/// separated by tabs:
///   flight    NAME                 the run's flight's name: the first free of its start, chosen
///                                  when its first game is kept
///   new       GAME LINE            the run's last game, and the line of its rank (ThisGameLine)
///   unkept    WHY                  the run's games, when they cannot be kept
///   top       LINE                 a line of the best games (TopLines)
///   kept      NAME GAME FLOWN SCORE WORDS CHECK INDEX-LINE   a kept game, best first (FLOWN as
///                                  StartText, CHECK "unchecked", "as-stored" or "otherwise")
///   removed   NAME GAME            a game the logbook no longer keeps
///   gone      NAME                 a flight none of whose games is kept any more
///   converted NAME                 an older flight now kept by its games
///   unread    TEXT WHY             a stored line that does not read, or an older flight whose
///                                  games cannot be found: neither kept nor removed
std::string LogbookAnswer(std::string_view asked, const RunToKeep* run, const OlderGames& older);

}  // namespace hosts::flight
