// The logbook's rules. Implements: the closing line's score, the verdict words, a flight's entry,
// the best and the most recent kept, the rank text and the ranked lines, the names by start, and
// the index read and written.
#include "hosts/flight/logbook.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <set>
#include <tuple>

#include "game/flow/game.h"
#include "hosts/flight/reader.h"

namespace hosts::flight {

namespace {

constexpr std::string_view kNamePrefix = "korvelin-";
constexpr std::string_view kNameSuffix = ".flight";
constexpr std::string_view kThisFlightMark = "> ";
constexpr std::string_view kOtherMark = "  ";

struct CheckWord {
  Check check;
  std::string_view word;
};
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

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// The words of `text` separated by single spaces (an empty word where two meet).
std::vector<std::string_view> SplitAtSpaces(std::string_view text, std::size_t most) {
  std::vector<std::string_view> words;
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
  if (text.empty() || text.size() > 12) return std::nullopt;
  if (!negative && text[0] == '-') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Exactly `digits` decimal digits as a number.
std::optional<int> Digits(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return std::nullopt;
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

std::optional<int> ScoreOfClosingLine(std::string_view closingLine) {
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
  if ((values[0] != "0" && values[0] != "1") || !WholeNumber(values[1], true) || !secondsShaped ||
      !phaseShaped || !score || *score < INT16_MIN || *score > INT16_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(*score);
}

std::string VerdictWords(int score) {
  const flow::VerdictLines lines = flow::RatingVerdict(score);
  return std::string(Trimmed(lines.line1)) + " " + std::string(Trimmed(lines.line2));
}

FlightReading ReadFlight(std::istream& in, const std::string& file, const StartTime& started) {
  const ParsedScript script = ParseScript(in);
  if (script.error) return {std::nullopt, script.error->Message()};
  if (!script.endAt) return {std::nullopt, "the flight has no end line"};
  const std::optional<int> score = ScoreOfClosingLine(script.endNote);
  if (!score) return {std::nullopt, "the end line holds no closing line"};
  return {LogbookEntry{file, started, *score, script.endNote, VerdictWords(*score)}, ""};
}

// ---- 2. Keeping ------------------------------------------------------------------------------

bool StartedBefore(const LogbookEntry& a, const LogbookEntry& b) {
  if (Before(a.started, b.started)) return true;
  if (Before(b.started, a.started)) return false;
  return NumberOfName(a.file) < NumberOfName(b.file);
}

bool RanksAbove(const LogbookEntry& a, const LogbookEntry& b) {
  if (a.score != b.score) return a.score > b.score;
  return StartedBefore(a, b);
}

std::vector<LogbookEntry> ByRank(std::vector<LogbookEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), RanksAbove);
  return entries;
}

const LogbookEntry* MostRecent(const std::vector<LogbookEntry>& entries) {
  const auto last = std::max_element(entries.begin(), entries.end(), StartedBefore);
  return last == entries.end() ? nullptr : &*last;
}

Kept KeepBestAndLast(std::vector<LogbookEntry> entries, std::string_view newest) {
  std::vector<const LogbookEntry*> recent;
  for (const LogbookEntry& e : entries) recent.push_back(&e);
  std::stable_sort(recent.begin(), recent.end(), [&](const LogbookEntry* a, const LogbookEntry* b) {
    if ((a->file == newest) != (b->file == newest)) return a->file == newest;
    return StartedBefore(*b, *a);
  });
  std::set<std::string> last;
  for (std::size_t i = 0; i < recent.size() && i < static_cast<std::size_t>(kLastKept); ++i)
    last.insert(recent[i]->file);
  Kept result;
  const std::vector<LogbookEntry> ranked = ByRank(std::move(entries));
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const bool keep = i < static_cast<std::size_t>(kBestKept) || last.contains(ranked[i].file);
    (keep ? result.kept : result.removed).push_back(ranked[i]);
  }
  return result;
}

// ---- 3. Showing ------------------------------------------------------------------------------

std::string Ordinal(int n) {
  const int tens = n % 100, ones = n % 10;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (ones == 1) suffix = "st";
    if (ones == 2) suffix = "nd";
    if (ones == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

std::string RankText(int rank, int count) {
  return Ordinal(rank) + " best of " + std::to_string(count) +
         (count == 1 ? " flight" : " flights");
}

std::string LastFlightLine(int score, int rank, int count) {
  return "Last flight: " + std::to_string(score) + " points, " + RankText(rank, count);
}

int RankOf(const std::vector<LogbookEntry>& byRank, std::string_view file) {
  for (std::size_t i = 0; i < byRank.size(); ++i)
    if (byRank[i].file == file) return static_cast<int>(i) + 1;
  return 0;
}

std::string RankedLine(int rank, const LogbookEntry& entry, bool thisFlight) {
  const std::string date = StartText(entry.started).substr(0, 16);  // to the minute
  char line[160];
  std::snprintf(line, sizeof line, "%s%3d  %s  %6d  %s",
                thisFlight ? kThisFlightMark.data() : kOtherMark.data(), rank, date.c_str(),
                entry.score, entry.verdict.c_str());
  std::string text = line;
  if (entry.check == Check::Otherwise) text += " (replay differs)";
  return text;
}

std::vector<std::string> TopLines(const std::vector<LogbookEntry>& byRank,
                                  std::string_view thisFlight) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < byRank.size() && i < static_cast<std::size_t>(kTopShown); ++i)
    lines.push_back(RankedLine(static_cast<int>(i) + 1, byRank[i], byRank[i].file == thisFlight));
  return lines;
}

// ---- 4. Naming -------------------------------------------------------------------------------

std::string FlightName(const StartTime& started, int number) {
  char name[96];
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
    if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
    const std::optional<long long> number = WholeNumber(rest.substr(1), false);
    if (!number || *number < 2 || *number > kMostFlightNumber) return std::nullopt;
    named.number = static_cast<int>(*number);
  }
  return named;
}

// ---- 5. Index --------------------------------------------------------------------------------

std::string IndexText(const std::vector<LogbookEntry>& entries) {
  std::string text = std::string(kIndexFirstLine) + "\n";
  text += "# NAME CHECK CLOSING-LINE, best first; rebuilt from the flights when damaged\n";
  for (const LogbookEntry& e : ByRank(entries))
    text += e.file + " " + std::string(WordOfCheck(e.check)) + " " + e.closingLine + "\n";
  return text;
}

std::optional<std::vector<LogbookEntry>> ReadIndex(std::string_view text) {
  if (!text.starts_with(kIndexFirstLine) || !text.ends_with('\n')) return std::nullopt;
  std::vector<LogbookEntry> entries;
  std::set<std::string, std::less<>> names;
  text.remove_prefix(kIndexFirstLine.size());
  if (text.empty() || text[0] != '\n') return std::nullopt;
  text.remove_prefix(1);
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.starts_with('#')) continue;
    const std::vector<std::string_view> words = SplitAtSpaces(line, 3);
    if (words.size() != 3) return std::nullopt;
    const std::optional<NamedFlight> named = ReadFlightName(words[0]);
    const auto check = std::find_if(std::begin(kCheckWords), std::end(kCheckWords),
                                    [&](const CheckWord& c) { return c.word == words[1]; });
    const std::optional<int> score = ScoreOfClosingLine(words[2]);
    if (!named || check == std::end(kCheckWords) || !score || names.contains(words[0]))
      return std::nullopt;
    names.emplace(words[0]);
    entries.push_back(LogbookEntry{std::string(words[0]), named->started, *score,
                                   std::string(words[2]), VerdictWords(*score), check->check});
  }
  return entries;
}

}  // namespace hosts::flight
