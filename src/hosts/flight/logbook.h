// The pilot's logbook: the rules every real-time host keeps its games by, whatever it stores them
// in (the window: files, the page: its own storage). A game is the logbook's unit; the flight of
// its run is stored once, whole, and each game names its flight and its place in the run.
//
//   1. Entries  - a kept game: its flight, number, take-off, score, words, check; read from a
//                 flight's result lines, or from an older flight's headless replay
//   2. Keeping  - the 10 best games by score and the 20 most recent; a flight goes with its last
//   3. Showing  - the rank text ("3rd best of 14 games"), the top lines, a whole listing
//   4. Naming   - a flight's name by its start; the start read back from a name
//   5. Index    - the logbook's own text: one line a game, read back or found damaged
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/reader.h"

namespace hosts::flight {

// ---- 1. Entries ------------------------------------------------------------------------------

/// Whether a kept game's replay was found to end as it is kept.
enum class Check {
  Unchecked,  // not replayed yet
  AsStored,   // its replay ended it with its kept score, as it is kept
  Otherwise,  // its replay ended it otherwise: the kept score is not the one the flight gives
};

/// A local date and time to the second, as a flight's start is kept.
struct StartTime {
  int year = 0, month = 0, day = 0;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
};

/// "2025-01-31 14:05:09".
std::string StartText(const StartTime& at);
/// The start as StartText writes it, or nothing when `text` is not a date and time of that form.
std::optional<StartTime> StartOfText(std::string_view text);
/// `at` and `seconds` more (whole seconds; the date carried on).
StartTime Later(const StartTime& at, long long seconds);

/// One kept game.
struct LogbookEntry {
  std::string file;    // its flight's name in the logbook ("korvelin-20250131-140509.flight")
  int game = 1;        // its place in the flight's run, from 1
  StartTime flown;     // when it took off: the flight's start and its take-off's moment
  Cycles tookOff = 0;  // its take-off in the flight, since the flight's start: a replay of it
                       //   plays from here
  int score = 0;       // its score, as its result line (or its replay) has it
  GameEnd end = GameEnd::Rated;
  std::string verdict;  // GameWords: the rating's words, or "ended early"
  Check check = Check::Unchecked;
};

/// The entry of the game `game` of the flight named `file`, started at `started`.
LogbookEntry EntryOfGame(const std::string& file, const StartTime& started, const GameResult& game,
                         Check check = Check::Unchecked);

/// The score of a closing line ("ended=1 status=0 seconds=257.457380 phase=ClosingScreen
/// score=2125"), or nothing when the text is not a closing line.
std::optional<int> ScoreOfClosingLine(std::string_view closingLine);

/// What a headless replay of a flight found: the games of its run and how the run ended.
struct Replayed {
  std::vector<GameResult> games;
  std::string closingLine;
};

/// The games of a flight as the logbook keeps them, or why it keeps none.
struct FlightGames {
  std::vector<LogbookEntry> entries;  // by game number
  bool needsReplay = false;  // an older flight (no result lines: every one of version 1 and 2,
                             //   and version 3 before they were written): its games are found
                             //   by replaying it (GamesOfReplay); entries and why are empty
  std::string why;           // when there is no entry and no replay would find one
};
/// The games of `flight` (read from the file `file`, started at `started`) from its result lines,
/// unchecked; an older flight without an end line holding a closing line keeps none.
FlightGames GamesOfFlight(const ParsedScript& flight, const std::string& file,
                          const StartTime& started);
/// The games of an older flight as its headless replay `replayed` found them: as-stored when the
/// replay ended as its end line says, else each "otherwise"; a replay that found no game leaves
/// one, scored by the end line. A flight without an end line holding a closing line keeps none.
FlightGames GamesOfReplay(const ParsedScript& flight, const std::string& file,
                          const StartTime& started, const Replayed& replayed);
/// The games of a flight the logbook takes in without having kept it itself (an older logbook's
/// converted, one found beside the index): an older flight's found by its headless replay
/// `replay()` (GamesOfReplay), else its result lines' each checked by that replay, so that none
/// ranks by a score it claims but never flew.
FlightGames ReplayedGamesOfFlight(const ParsedScript& flight, const std::string& file,
                                  const StartTime& started,
                                  const std::function<Replayed()>& replay);
/// The checks of `entries` (the kept games of the flight named `file`) set by its replay: each
/// game as-stored when the replay ended it as it is kept, else otherwise.
void CheckGames(std::vector<LogbookEntry>& entries, const std::string& file,
                const std::vector<GameResult>& replayed);

// ---- 2. Keeping ------------------------------------------------------------------------------

/// The best games by score that are kept.
inline constexpr int kBestKept = 10;
/// The most recent games that are kept (the best among them count for both).
inline constexpr int kLastKept = 20;
/// The most games a logbook holds.
inline constexpr int kMostKept = kBestKept + kLastKept;

/// Whether `a` was flown before `b`: by the take-off's time, of two in the same second by their
/// flights' names' number (the name without one first), then by their place in the run.
bool FlownBefore(const LogbookEntry& a, const LogbookEntry& b);
/// Whether `a` ranks above `b`: a game whose replay ended it otherwise below every other, then
/// the higher score first; of two equal scores the one flown first.
bool RanksAbove(const LogbookEntry& a, const LogbookEntry& b);

/// What a logbook keeps of `entries`: the kBestKept best and the kLastKept most recent games,
/// best first, the rest, and the flights none of whose games is kept any more, which the host
/// removes. The games of the flight named `newest`, the run being kept, count as the most recent
/// whatever their time says (a clock set back, the hour repeated when summer time ends), so that
/// none is removed as it is kept.
struct Kept {
  std::vector<LogbookEntry> kept;     // by rank
  std::vector<LogbookEntry> removed;  // by rank
  std::vector<std::string> flightsRemoved;
};
Kept KeepBestAndLast(std::vector<LogbookEntry> entries, std::string_view newest = {});

/// `entries` by rank, best first.
std::vector<LogbookEntry> ByRank(std::vector<LogbookEntry> entries);
/// The most recent of `entries`, or null when there is none.
const LogbookEntry* MostRecent(const std::vector<LogbookEntry>& entries);

// ---- 3. Showing ------------------------------------------------------------------------------

/// The lines of the best games shown after a game.
inline constexpr int kTopShown = 5;

/// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", "111th".
std::string Ordinal(int n);
/// "3rd best of 14 games" (`rank` counted from 1 among `count`).
std::string RankText(int rank, int count);
/// "this game: 1300 points, 1st best of 12 games", shown under the game just kept.
std::string ThisGameLine(int score, int rank, int count);
/// The rank of the game `game` of the flight named `file` among `byRank` (1 for the best), or 0
/// when it is not there.
int RankOf(const std::vector<LogbookEntry>& byRank, std::string_view file, int game);

/// The line of a ranked game: "  3  2025-01-31 14:05  game 2    2125  NOT BAD ROOKIE", "> " in
/// front when `marked` (a game of the run just flown), "(replay differs)" instead of its score
/// and words when its replay ended it otherwise; at most 79 characters.
std::string RankedLine(int rank, const LogbookEntry& entry, bool marked);
/// The lines of the kTopShown best of `byRank`, the games of the flight `file` marked.
std::vector<std::string> TopLines(const std::vector<LogbookEntry>& byRank, std::string_view file);

// ---- 4. Naming -------------------------------------------------------------------------------

/// Flights started in the same second that can be named, at most: the highest `number`.
inline constexpr int kMostFlightNumber = 9999;
/// A flight's name in the logbook: "korvelin-20250131-140509.flight", and with `number` above 1
/// (a flight started in the same second as one kept) "korvelin-20250131-140509-2.flight".
std::string FlightName(const StartTime& started, int number = 1);
/// Whether `name` is one FlightName makes; its start and number when it is.
struct NamedFlight {
  StartTime started;
  int number = 1;  // 1 for a name without one
};
std::optional<NamedFlight> ReadFlightName(std::string_view name);

// ---- 5. Index --------------------------------------------------------------------------------

/// The index's first line.
inline constexpr std::string_view kIndexFirstLine = "korvelin-logbook 2";
/// The first line of the index before games were kept (one line a flight), which is converted.
inline constexpr std::string_view kFlightIndexFirstLine = "korvelin-logbook 1";

/// The index line of a game: "FLIGHT GAME CHECK SCORE END TOOK-OFF" separated by single spaces:
/// the flight's name (which holds its start), the game's number, "unchecked", "as-stored" or
/// "otherwise", the score, "rated" or "early", and the take-off in a flight's seconds.
std::string IndexLine(const LogbookEntry& entry);
/// The entry of an index line, or nothing when it is damaged.
std::optional<LogbookEntry> ReadIndexLine(std::string_view line);
/// The index of `entries`: its first line, a comment naming the fields, then IndexLine of each
/// game in rank order. Lines that start with "#" are comments.
std::string IndexText(const std::vector<LogbookEntry>& entries);
/// The entries of an index, or nothing when any line of it is damaged or it is of the older kind
/// (then the host rebuilds it from the flights).
std::optional<std::vector<LogbookEntry>> ReadIndex(std::string_view text);

}  // namespace hosts::flight
