// The logbook's rules. Implements: the closing line's score, a game's entry from a flight's
// result lines or from an older flight's replay, the checks a replay sets, the best and the most
// recent games kept and the flights no kept game needs, the rank text and the ranked lines, the
// names by start, and the index read and written.
#include "hosts/flight/logbook.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <set>
#include <tuple>
#include <utility>

#include "game/flow/game.h"
#include "hosts/flight/writer.h"

namespace hosts::flight {

namespace {

// Turns flights and index text into logbook entries, decides which games stay, and writes the
// lines and names shown or stored for them. Entries from result lines, replays and index lines are
// all built by EntryOfGame, so the take-off's date and the verdict are derived in one place. A
// replay's findings have to be set as checks before entries are ranked or kept, because RanksAbove
// puts a game that replayed otherwise below the rest whatever its score. Flight names carry data
// as well: the start and the number read back from them date an index line and break ties between
// games. The functions share no state beyond the constants, and leave reading and storing files to
// the caller.
constexpr std::string_view kNamePrefix = "korvelin-";
constexpr std::string_view kNameSuffix = ".flight";
constexpr std::string_view kThisGameMark = "> ";
constexpr std::string_view kOtherMark = "  ";

struct CheckWord {
  Check check;
  std::string_view word;
};
// The words are the index's stored form, written by IndexLine and matched by ReadIndexLine;
// changing one makes indexes already stored with it unreadable.
constexpr CheckWord kCheckWords[] = {
    {Check::Unchecked, "unchecked"},
    {Check::AsStored, "as-stored"},
    {Check::Otherwise, "otherwise"},
};

std::string_view WordOfCheck(Check check) {
  for (const CheckWord& c : kCheckWords)
    if (c.check == check) return c.word;
  return kCheckWords[0].word;
}

/// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysOfDate(int year, int month, int day) {
  // The year is counted from March, so that a leap day falls at its end and shifts no later month.
  // 1970-01-01 becomes month 10 of year 1969: era 4, year 369 of the era, day 306 of the year, day
  // 135080 of the era; 4 * 146097 + 135080 - 719468 = 0.
  const int y = month <= 2 ? year - 1 : year;
  // An era is 400 years, or 146097 days, after which the calendar repeats. Taking 399 off a
  // negative year first makes the division round down instead of towards zero, which keeps
  // yearOfEra in 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = static_cast<int>(y - era * 400);
  // (153 * m + 2) / 5 gives the days before month m counted from March as 0: 0 for March, 31 for
  // April, 61 for May.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/// The date `days` after 1970-01-01.
void DateOfDays(long long days, int& year, int& month, int& day) {
  // Undoes DaysOfDate step by step, so the two have to keep the same offset and the same
  // March-based year.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = static_cast<int>(days - era * 146097);
  // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
  // spill into the next. For day 135080 of the era: (135080 - 92 + 3 - 0) / 365 = 369.
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthIndex = (5 * dayOfYear + 2) / 153;  // from March
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February belong to the March-based year before, so they get the one year back that
  // DaysOfDate took off.
  year = static_cast<int>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

/// The key of a game among all kept: its flight and its number.
using GameKey = std::pair<std::string, int>;
GameKey KeyOf(const LogbookEntry& e) {
  return {e.file, e.game};
}

/// The words of `text` separated by single spaces (an empty word where two meet).
std::vector<std::string_view> SplitAtSpaces(std::string_view text, std::size_t most) {
  std::vector<std::string_view> words;
  // Stops one word short of `most` and leaves the rest of the text, spaces included, as the last
  // word. Callers pass one more than the fields they expect, so that surplus text shows up as a
  // wrong count. An empty text gives one empty word.
  while (words.size() + 1 < most) {
    const auto space = text.find(' ');
    if (space == std::string_view::npos) break;
    words.push_back(text.substr(0, space));
    text.remove_prefix(space + 1);
  }
  words.push_back(text);
  return words;
}

/// A whole number written in decimal, a minus allowed when `negative`.
std::optional<long long> WholeNumber(std::string_view text, bool negative) {
  // Twelve characters always fit a long long, so overflow cannot occur here; callers still have to
  // check the narrower range they need.
  if (text.empty() || text.size() > 12) return std::nullopt;
  if (!negative && text[0] == '-') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to reach the end of the text: "12x" is refused, not read as 12. A leading plus
  // or space fails as well, since from_chars accepts neither.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Exactly `digits` decimal digits as a number.
std::optional<int> Digits(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return std::nullopt;
  // Checked by character because WholeNumber's own test is for a number, not for a fixed count of
  // digits. With the 2 or 4 digits asked for in this code, WholeNumber then has a value to
  // dereference.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return static_cast<int>(*WholeNumber(text, false));
}

bool Plausible(const StartTime& t) {
  return t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
         t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
         t.second <= 60;  // a leap second
}

bool Before(const StartTime& a, const StartTime& b) {
  const auto key = [](const StartTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  return key(a) < key(b);
}

int NumberOfName(std::string_view file) {
  // A name that ReadFlightName refuses counts as number 1, like a name without a number, so
  // sorting needs no error case.
  const std::optional<NamedFlight> named = ReadFlightName(file);
  return named ? named->number : 1;
}

}  // namespace

// ---- 1. Entries ------------------------------------------------------------------------------

std::string StartText(const StartTime& at) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  return text;
}

std::optional<StartTime> StartOfText(std::string_view text) {
  // The length is tested first, which keeps the fixed positions read here and below inside the
  // text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const auto year = Digits(text.substr(0, 4), 4), month = Digits(text.substr(5, 2), 2),
             day = Digits(text.substr(8, 2), 2), hour = Digits(text.substr(11, 2), 2),
             minute = Digits(text.substr(14, 2), 2), second = Digits(text.substr(17, 2), 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const StartTime t{*year, *month, *day, *hour, *minute, *second};
  if (!Plausible(t)) return std::nullopt;
  return t;
}

StartTime Later(const StartTime& at, long long seconds) {
  // A start in a leap second counts as second 59, so adding nothing to 14:05:60 gives 14:05:59 and
  // stays in the same minute.
  const long long total = at.hour * 3600LL + at.minute * 60LL + std::min(at.second, 59) + seconds;
  // Rounds down for negative totals too, so that `within` is always 0 to 86399. 23:59:50 plus 15
  // seconds is 86405: one day on, 5 seconds within it. A total of -1 gives day -1 and 86399, the
  // last second of the day before.
  const long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  const long long within = total - days * 86400;
  StartTime later;
  DateOfDays(DaysOfDate(at.year, at.month, at.day) + days, later.year, later.month, later.day);
  later.hour = static_cast<int>(within / 3600);
  later.minute = static_cast<int>(within / 60 % 60);
  later.second = static_cast<int>(within % 60);
  return later;
}

LogbookEntry EntryOfGame(const std::string& file, const StartTime& started, const GameResult& game,
                         Check check) {
  // The fields go in the order LogbookEntry declares them. `flown` is only good to the whole
  // second, so the exact take-off is kept beside it for replaying and for CheckGames. The verdict
  // is made anew from score and end, which is why the index need not store it.
  return LogbookEntry{file,
                      game.number,
                      Later(started, game.tookOff / platform::kCyclesPerSecond),
                      game.tookOff,
                      game.score,
                      game.end,
                      GameWords(game.score, game.end),
                      check};
}

std::optional<int> ScoreOfClosingLine(std::string_view closingLine) {
  // Room for six words where five are wanted, so that a line with anything after the score is
  // refused.
  const std::vector<std::string_view> words = SplitAtSpaces(closingLine, 6);
  constexpr std::string_view kFields[] = {"ended=", "status=", "seconds=", "phase=", "score="};
  if (words.size() != std::size(kFields)) return std::nullopt;
  std::string_view values[std::size(kFields)];
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    if (!words[i].starts_with(kFields[i])) return std::nullopt;
    values[i] = words[i].substr(kFields[i].size());
  }
  const std::string_view seconds = values[2], phase = values[3];
  const bool secondsShaped =
      !seconds.empty() && seconds.find_first_not_of("0123456789.") == std::string_view::npos;
  const bool phaseShaped = phase == "-" || flow::IsPhase(phase);
  const std::optional<long long> score = WholeNumber(values[4], true);
  // The fields before the score are tested only to tell a closing line from other text; their
  // values are dropped. The score has to fit 16 signed bits, -32768 to 32767, the same range
  // ReadIndexLine accepts.
  if ((values[0] != "0" && values[0] != "1") || !WholeNumber(values[1], true) || !secondsShaped ||
      !phaseShaped || !score || *score < INT16_MIN || *score > INT16_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(*score);
}

FlightGames GamesOfFlight(const ParsedScript& flight, const std::string& file,
                          const StartTime& started) {
  FlightGames result;
  if (flight.error) {
    result.why = flight.error->Message();
  } else if (flight.games.empty()) {
    // An older flight, recorded before result lines were (every one of version 1 and 2, some of
    // 3): its games are its replay's, and only one with its end line is kept.
    result = GamesOfReplay(flight, file, started, {});
    // GamesOfReplay was called with an empty replay just for its test of the end line. An empty
    // `why` means the flight passed and a real replay is worth running; the entries it made from
    // no replay mean nothing and are dropped.
    result.needsReplay = result.why.empty();
    result.entries.clear();
  } else {
    for (const GameResult& game : flight.games)
      result.entries.push_back(EntryOfGame(file, started, game));
  }
  return result;
}

FlightGames GamesOfReplay(const ParsedScript& flight, const std::string& file,
                          const StartTime& started, const Replayed& replayed) {
  FlightGames result;
  const std::optional<int> stored = ScoreOfClosingLine(flight.endNote);
  if (!flight.endAt || !stored) {
    result.why =
        !flight.endAt ? "the flight has no end line" : "the end line holds no closing line";
    return result;
  }
  // These flights have no result lines to compare game by game, so one comparison of the run's
  // closing line, character for character, sets the check of every game in it.
  const Check check = replayed.closingLine == flight.endNote ? Check::AsStored : Check::Otherwise;
  for (const GameResult& game : replayed.games)
    result.entries.push_back(EntryOfGame(file, started, game, check));
  if (result.entries.empty()) {
    // Nothing lost: the game its end line scored, as the logbook kept it.
    GameResult game;
    // Only the score is known from the end line; the other fields keep GameResult's defaults.
    game.score = *stored;
    result.entries.push_back(EntryOfGame(file, started, game, check));
  }
  return result;
}

FlightGames ReplayedGamesOfFlight(const ParsedScript& flight, const std::string& file,
                                  const StartTime& started,
                                  const std::function<Replayed()>& replay) {
  // The replay runs at most once, and not at all for a flight that keeps no games, since the
  // caller may be paying for a whole run of the machine.
  FlightGames games = GamesOfFlight(flight, file, started);
  if (games.needsReplay) return GamesOfReplay(flight, file, started, replay());
  if (!games.entries.empty()) CheckGames(games.entries, file, replay().games);
  return games;
}

void CheckGames(std::vector<LogbookEntry>& entries, const std::string& file,
                const std::vector<GameResult>& replayed) {
  for (LogbookEntry& e : entries) {
    if (e.file != file) continue;
    // Number, score, end and exact take-off all have to agree. A game the replay did not reach
    // finds no match and becomes Otherwise, like one that ended differently.
    const auto same = std::find_if(replayed.begin(), replayed.end(), [&](const GameResult& g) {
      return g.number == e.game && g.score == e.score && g.end == e.end && g.tookOff == e.tookOff;
    });
    e.check = same != replayed.end() ? Check::AsStored : Check::Otherwise;
  }
}

// ---- 2. Keeping ------------------------------------------------------------------------------

bool FlownBefore(const LogbookEntry& a, const LogbookEntry& b) {
  if (Before(a.flown, b.flown)) return true;
  if (Before(b.flown, a.flown)) return false;
  // Compared as numbers because the names would sort wrongly as text: "-10" comes before "-2"
  // there. Flights started in the same second differ only in this number.
  const int numberA = NumberOfName(a.file), numberB = NumberOfName(b.file);
  if (numberA != numberB) return numberA < numberB;
  return a.game < b.game;
}

bool RanksAbove(const LogbookEntry& a, const LogbookEntry& b) {
  // A game its replay ends otherwise has no score but the one it claims: below every other.
  const bool differsA = a.check == Check::Otherwise, differsB = b.check == Check::Otherwise;
  // When just one of the two differs from its replay, `a` ranks above exactly if `b` is that one.
  if (differsA != differsB) return differsB;
  if (a.score != b.score) return a.score > b.score;
  return FlownBefore(a, b);
}

std::vector<LogbookEntry> ByRank(std::vector<LogbookEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), RanksAbove);
  return entries;
}

const LogbookEntry* MostRecent(const std::vector<LogbookEntry>& entries) {
  // The pointer returned points into the caller's vector and holds only until that vector is
  // changed or destroyed.
  const auto last = std::max_element(entries.begin(), entries.end(), FlownBefore);
  return last == entries.end() ? nullptr : &*last;
}

// A game stays if it is among the best or among the most recent, so the kept count lies between
// the larger limit and the sum of both, given enough games. With 40 games and 4 of the 10 best
// also among the 20 latest, 26 stay and 14 go.
Kept KeepBestAndLast(std::vector<LogbookEntry> entries, std::string_view newest) {
  std::vector<const LogbookEntry*> recent;
  for (const LogbookEntry& e : entries) recent.push_back(&e);
  std::stable_sort(recent.begin(), recent.end(), [&](const LogbookEntry* a, const LogbookEntry* b) {
    // The newest run goes in front whatever its times say, and within it the higher game number
    // counts as later, again without the clock. In a run of 25 games, 25 down to 6 fill the 20
    // recent places, and 1 to 5 stay only by rank.
    if ((a->file == newest) != (b->file == newest)) return a->file == newest;
    if (a->file == newest) return a->game > b->game;
    // The arguments are swapped to sort the latest first.
    return FlownBefore(*b, *a);
  });
  // Keys are copied out here because `recent` points into `entries`, which is moved away below;
  // the pointers must not be used after that.
  std::set<GameKey> last;
  for (std::size_t i = 0; i < recent.size() && i < static_cast<std::size_t>(kLastKept); ++i)
    last.insert(KeyOf(*recent[i]));
  Kept result;
  const std::vector<LogbookEntry> ranked = ByRank(std::move(entries));
  std::set<std::string> needed;
  // Walking in rank order leaves both `kept` and `removed` sorted best first, as RankOf and
  // TopLines rely on.
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const bool keep = i < static_cast<std::size_t>(kBestKept) || last.contains(KeyOf(ranked[i]));
    (keep ? result.kept : result.removed).push_back(ranked[i]);
    if (keep) needed.insert(ranked[i].file);
  }
  // Runs after the loop above because a flight can have a removed game ranked before a kept one;
  // only the complete `needed` tells whether its file can go. A flight that loses several games is
  // listed once.
  for (const LogbookEntry& gone : result.removed) {
    const bool listed = std::find(result.flightsRemoved.begin(), result.flightsRemoved.end(),
                                  gone.file) != result.flightsRemoved.end();
    if (!needed.contains(gone.file) && !listed) result.flightsRemoved.push_back(gone.file);
  }
  return result;
}

// ---- 3. Showing ------------------------------------------------------------------------------

std::string Ordinal(int n) {
  const int tens = n % 100, ones = n % 10;
  const char* suffix = "th";
  // The last two digits 11 to 13 keep "th": 111 leaves 11 and gives 111th, while 121 leaves 21 and
  // gives 121st.
  if (tens < 11 || tens > 13) {
    if (ones == 1) suffix = "st";
    if (ones == 2) suffix = "nd";
    if (ones == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

std::string RankText(int rank, int count) {
  return Ordinal(rank) + " best of " + std::to_string(count) + (count == 1 ? " game" : " games");
}

std::string ThisGameLine(int score, int rank, int count) {
  return "this game: " + std::to_string(score) + " points, " + RankText(rank, count);
}

int RankOf(const std::vector<LogbookEntry>& byRank, std::string_view file, int game) {
  for (std::size_t i = 0; i < byRank.size(); ++i)
    if (byRank[i].file == file && byRank[i].game == game) return static_cast<int>(i) + 1;
  return 0;
}

std::string RankedLine(int rank, const LogbookEntry& entry, bool marked) {
  const std::string date = StartText(entry.flown).substr(0, 16);  // to the minute
  // Passing data() to %s needs a terminating null, which these views have because they are made
  // from whole string literals.
  const char* mark = marked ? kThisGameMark.data() : kOtherMark.data();
  char line[160];
  if (entry.check == Check::Otherwise) {
    std::snprintf(line, sizeof line, "%s%3d  %s  game %-3d (replay differs)", mark, rank,
                  date.c_str(), entry.game);
  } else {
    // The columns before the verdict take 42 characters while rank and game fit 3 places and the
    // score 6, which leaves 37 for the verdict in a line of 79.
    std::snprintf(line, sizeof line, "%s%3d  %s  game %-3d %6d  %s", mark, rank, date.c_str(),
                  entry.game, entry.score, entry.verdict.c_str());
  }
  return line;
}

std::vector<std::string> TopLines(const std::vector<LogbookEntry>& byRank, std::string_view file) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < byRank.size() && i < static_cast<std::size_t>(kTopShown); ++i)
    lines.push_back(RankedLine(static_cast<int>(i) + 1, byRank[i], byRank[i].file == file));
  return lines;
}

// ---- 4. Naming -------------------------------------------------------------------------------

std::string FlightName(const StartTime& started, int number) {
  char name[96];
  // Each field is padded with zeros to a fixed width because ReadFlightName cuts the name by
  // position; the two have to change together.
  std::snprintf(name, sizeof name, "%.*s%04d%02d%02d-%02d%02d%02d",
                static_cast<int>(kNamePrefix.size()), kNamePrefix.data(), started.year,
                started.month, started.day, started.hour, started.minute, started.second);
  std::string text = name;
  if (number > 1) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely of a literal plus a string.
    text += '-';
    text += std::to_string(number);
  }
  return text + std::string(kNameSuffix);
}

std::optional<NamedFlight> ReadFlightName(std::string_view name) {
  // The prefix contains no dot, so prefix and suffix cannot overlap and both cuts below stay
  // inside the name.
  if (!name.starts_with(kNamePrefix) || !name.ends_with(kNameSuffix)) return std::nullopt;
  name.remove_prefix(kNamePrefix.size());
  name.remove_suffix(kNameSuffix.size());
  // YYYYMMDD-HHMMSS, then -N for a number from 2 on
  if (name.size() < 15 || name[8] != '-') return std::nullopt;
  const auto year = Digits(name.substr(0, 4), 4), month = Digits(name.substr(4, 2), 2),
             day = Digits(name.substr(6, 2), 2), hour = Digits(name.substr(9, 2), 2),
             minute = Digits(name.substr(11, 2), 2), second = Digits(name.substr(13, 2), 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  NamedFlight named{{*year, *month, *day, *hour, *minute, *second}, 1};
  if (!Plausible(named.started)) return std::nullopt;
  const std::string_view rest = name.substr(15);
  if (!rest.empty()) {
    // Allows one spelling for each number: "-02" is refused here and "-1" by the range below, as
    // FlightName writes neither. Otherwise two names could stand for the same start and number.
    if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
    const std::optional<long long> number = WholeNumber(rest.substr(1), false);
    if (!number || *number < 2 || *number > kMostFlightNumber) return std::nullopt;
    named.number = static_cast<int>(*number);
  }
  return named;
}

// ---- 5. Index --------------------------------------------------------------------------------

std::string IndexLine(const LogbookEntry& e) {
  // The take-off's date and the verdict are left out because ReadIndexLine derives them again from
  // the name, the take-off, the score and the end.
  return e.file + " " + std::to_string(e.game) + " " + std::string(WordOfCheck(e.check)) + " " +
         std::to_string(e.score) + " " +
         std::string(e.end == GameEnd::Rated ? kRatedWord : kEarlyWord) + " " +
         ScriptSeconds(e.tookOff);
}

std::optional<LogbookEntry> ReadIndexLine(std::string_view line) {
  // Seven allowed for six fields, so that a line with surplus text fails the count.
  const std::vector<std::string_view> words = SplitAtSpaces(line, 7);
  if (words.size() != 6) return std::nullopt;
  const std::optional<NamedFlight> named = ReadFlightName(words[0]);
  const std::optional<long long> game = WholeNumber(words[1], false);
  const auto check = std::find_if(std::begin(kCheckWords), std::end(kCheckWords),
                                  [&](const CheckWord& c) { return c.word == words[2]; });
  const std::optional<long long> score = WholeNumber(words[3], true);
  const bool rated = words[4] == kRatedWord;
  const std::optional<Cycles> tookOff = ReadScriptSeconds(std::string(words[5]));
  // WholeNumber lets through up to 12 digits, so game and score are bounded here before they are
  // narrowed to int below.
  if (!named || !game || *game < 1 || *game > INT32_MAX || check == std::end(kCheckWords) ||
      !score || *score < INT16_MIN || *score > INT16_MAX || (!rated && words[4] != kEarlyWord) ||
      !tookOff) {
    return std::nullopt;
  }
  GameResult result;
  result.number = static_cast<int>(*game);
  result.tookOff = *tookOff;
  result.score = static_cast<int>(*score);
  result.end = rated ? GameEnd::Rated : GameEnd::Early;
  return EntryOfGame(std::string(words[0]), named->started, result, check->check);
}

std::string IndexText(const std::vector<LogbookEntry>& entries) {
  std::string text = std::string(kIndexFirstLine) + "\n";
  text +=
      "# FLIGHT GAME CHECK SCORE END TOOK-OFF, best first; rebuilt from the flights when "
      "damaged\n";
  // ByRank sorts a copy, so the caller's order stays as it was. ReadIndex does not test the order;
  // it returns the entries as the lines stand.
  for (const LogbookEntry& e : ByRank(entries)) text += IndexLine(e) + "\n";
  return text;
}

std::optional<std::vector<LogbookEntry>> ReadIndex(std::string_view text) {
  // Demanding a final newline catches a text cut off inside a line. It also means the loop below
  // finds a newline each time, so `end + 1` never runs past the text.
  if (!text.starts_with(kIndexFirstLine) || !text.ends_with('\n')) return std::nullopt;
  std::vector<LogbookEntry> entries;
  std::set<GameKey> games;
  text.remove_prefix(kIndexFirstLine.size());
  // The first line has to end right here: a longer one that merely begins the same, such as
  // "korvelin-logbook 21", is refused.
  if (text.empty() || text[0] != '\n') return std::nullopt;
  text.remove_prefix(1);
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.starts_with('#')) continue;
    std::optional<LogbookEntry> entry = ReadIndexLine(line);
    // One unreadable line, an empty one included, or a second line for the same flight and game
    // rejects the whole index, so no partial list is returned. The key is copied into the set
    // before the entry is moved below.
    if (!entry || !games.insert(KeyOf(*entry)).second) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace hosts::flight
