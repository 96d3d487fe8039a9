// The pilot's logbook: the rules every real-time host keeps its finished flights by, whatever it
// stores them in (the window: files, the page: its own storage).
//
//   1. Entries  - a kept flight: its name, start, score, closing line, verdict, check
//   2. Keeping  - the 10 best by score and the 20 most recent; the order of two flights
//   3. Showing  - the rank text ("3rd best of 14 flights"), the top lines, a whole listing
//   4. Naming   - a flight's name by its start; the start read back from a name
//   5. Index    - the logbook's own text: one line a flight, read back or found damaged
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::flight {

// ---- 1. Entries ------------------------------------------------------------------------------

/// Whether a kept flight's replay was found to end with its stored closing line.
enum class Check {
  Unchecked,  // not replayed yet
  AsStored,   // its replay ended with the stored closing line
  Otherwise,  // its replay ended otherwise: the stored score is not the one the flight gives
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

/// One kept flight.
struct LogbookEntry {
  std::string file;  // its name in the logbook ("korvelin-20250131-140509.flight")
  StartTime started;
  int score = 0;
  std::string closingLine;  // how it ended: the end line's note, which holds the score
  std::string verdict;      // the game's rating words for the score ("NOT BAD ROOKIE")
  Check check = Check::Unchecked;
};

/// The score of a closing line ("ended=1 status=0 seconds=257.457380 phase=ClosingScreen
/// score=2125"), or nothing when the text is not a closing line.
std::optional<int> ScoreOfClosingLine(std::string_view closingLine);

/// The rating's two lines for `score`, trimmed and joined by a space: the game's own words.
std::string VerdictWords(int score);

/// The entry of a recorded flight read from `in`, or the reason it cannot be one (it does not
/// read as a flight, or it has no end line with a closing line).
struct FlightReading {
  std::optional<LogbookEntry> entry;
  std::string why;  // when there is no entry
};
FlightReading ReadFlight(std::istream& in, const std::string& file, const StartTime& started);

// ---- 2. Keeping ------------------------------------------------------------------------------

/// The best flights by score that are kept.
inline constexpr int kBestKept = 10;
/// The most recent flights that are kept (the best among them count for both).
inline constexpr int kLastKept = 20;
/// The most flights a logbook holds.
inline constexpr int kMostKept = kBestKept + kLastKept;

/// Whether `a` started before `b`: by the start time, and of two started in the same second by
/// their names' number (the name without one first).
bool StartedBefore(const LogbookEntry& a, const LogbookEntry& b);
/// Whether `a` ranks above `b`: the higher score first; of two equal scores the one that started
/// first.
bool RanksAbove(const LogbookEntry& a, const LogbookEntry& b);

/// What a logbook keeps of `entries`: the kBestKept best and the kLastKept most recent, best
/// first, and the rest, which the host removes. The flight named `newest`, the one just flown,
/// counts as the most recent whatever its start says (a clock set back, the hour repeated when
/// summer time ends), so that it is never removed as it is kept.
struct Kept {
  std::vector<LogbookEntry> kept;     // by rank
  std::vector<LogbookEntry> removed;  // by rank
};
Kept KeepBestAndLast(std::vector<LogbookEntry> entries, std::string_view newest = {});

/// `entries` by rank, best first.
std::vector<LogbookEntry> ByRank(std::vector<LogbookEntry> entries);
/// The most recent of `entries`, or null when there is none.
const LogbookEntry* MostRecent(const std::vector<LogbookEntry>& entries);

// ---- 3. Showing ------------------------------------------------------------------------------

/// The lines of the best flights shown after a game.
inline constexpr int kTopShown = 5;

/// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", "111th".
std::string Ordinal(int n);
/// "3rd best of 14 flights" (`rank` counted from 1 among `count`).
std::string RankText(int rank, int count);
/// "Last flight: 150 points, 1st best of 3 flights", shown under the flight just flown.
std::string LastFlightLine(int score, int rank, int count);
/// The rank of the flight named `file` among `byRank` (1 for the best), or 0 when it is not
/// there.
int RankOf(const std::vector<LogbookEntry>& byRank, std::string_view file);

/// The line of a ranked flight: "  3  2025-01-31 14:05   2125  NOT BAD ROOKIE", "> " in front
/// of the flight just flown, " (replay differs)" after it when its replay ended otherwise; at
/// most 79 characters.
std::string RankedLine(int rank, const LogbookEntry& entry, bool thisFlight);
/// The lines of the kTopShown best of `byRank`, the one named `thisFlight` marked.
std::vector<std::string> TopLines(const std::vector<LogbookEntry>& byRank,
                                  std::string_view thisFlight);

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
inline constexpr std::string_view kIndexFirstLine = "korvelin-logbook 1";

/// The index of `entries`: its first line, a comment naming the fields, then one line a flight
/// in rank order, "NAME CHECK CLOSING-LINE" separated by single spaces: the flight's name (which
/// holds its start), "unchecked", "as-stored" or "otherwise", and its closing line (which holds
/// its score). Lines that start with "#" are comments.
std::string IndexText(const std::vector<LogbookEntry>& entries);
/// The entries of an index, or nothing when any line of it is damaged (then the host rebuilds it
/// from the flights).
std::optional<std::vector<LogbookEntry>> ReadIndex(std::string_view text);

}  // namespace hosts::flight
