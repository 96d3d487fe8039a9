// The logbook's answer. Implements: the host's lines read (a line of another kind passed over),
// the flight just flown named by the first name of its start that no stored flight has, then
// kept or removed with the stored ones by the logbook's rules, and the answer's lines.
#include "hosts/flight/logbook_answer.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

#include "hosts/common/free_name.h"
#include "hosts/flight/logbook.h"

namespace hosts::flight {

std::string LogbookAnswer(std::string_view asked, const std::string& closingLine) {
  std::vector<LogbookEntry> entries;
  std::optional<StartTime> started;
  std::string answer;
  const auto add = [&answer](std::initializer_list<std::string_view> fields) {
    for (const std::string_view& f : fields) {
      if (&f != fields.begin()) answer += '\t';
      answer.append(f);
    }
    answer += '\n';
  };
  while (!asked.empty()) {
    const std::string_view line = asked.substr(0, asked.find('\n'));
    asked.remove_prefix(std::min(asked.size(), line.size() + 1));
    const std::string_view word = line.substr(0, line.find(' '));
    const std::string_view rest = line.substr(std::min(line.size(), word.size() + 1));
    if (word == "start") started = StartOfText(rest);
    if (word != "stored") continue;
    const std::string_view name = rest.substr(0, rest.find(' '));
    const std::string_view closing = rest.substr(std::min(rest.size(), name.size() + 1));
    const auto named = ReadFlightName(name);
    const auto score = ScoreOfClosingLine(closing);
    if (!named || !score) {
      add({"unread", name, !named ? "the name is not a flight's" : "no closing line"});
      continue;
    }
    entries.push_back(LogbookEntry{std::string(name), named->started, *score, std::string(closing),
                                   VerdictWords(*score)});
  }
  std::string newest;
  const auto score = ScoreOfClosingLine(closingLine);
  if (started && score) {
    std::set<std::string> stored;
    for (const LogbookEntry& e : entries) stored.insert(e.file);
    const std::optional<std::string> name = FirstFreeName(
        kMostFlightNumber, [&](int n) { return FlightName(*started, n); },
        [&stored](const std::string& file) { return stored.count(file) != 0; });
    if (name) {
      newest = *name;
      entries.push_back(LogbookEntry{newest, *started, *score, closingLine, VerdictWords(*score)});
    } else {
      add({"unkept", "every name of its start (" + StartText(*started) + ") is taken"});
    }
  }
  const Kept kept = KeepBestAndLast(std::move(entries), newest);
  if (!newest.empty()) {
    const int rank = RankOf(kept.kept, newest);
    const LogbookEntry& flown = kept.kept[static_cast<std::size_t>(rank - 1)];
    add({"new", newest, LastFlightLine(flown.score, rank, static_cast<int>(kept.kept.size()))});
    for (const std::string& line : TopLines(kept.kept, newest)) add({"top", line});
  }
  for (const LogbookEntry& e : kept.kept)
    add({"kept", e.file, StartText(e.started), std::to_string(e.score), e.verdict, e.closingLine});
  for (const LogbookEntry& e : kept.removed) add({"removed", e.file});
  return answer;
}

}  // namespace hosts::flight
