// The logbook's answer. Implements: the host's lines read (a line of another kind passed over),
// older flights converted by the games the host finds, the run's flight named by the first name
// of its start that no stored flight has (an older one, converted or not, among them), its games
// checked by its replay, all kept or removed by the logbook's rules, and the answer's lines.
#include "hosts/flight/logbook_answer.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>

#include "hosts/common/free_name.h"

namespace hosts::flight {

namespace {

constexpr std::string_view kCheckWords[] = {"unchecked", "as-stored", "otherwise"};

}  // namespace

std::string LogbookAnswer(std::string_view asked, const RunToKeep* run, const OlderGames& older) {
  std::vector<LogbookEntry> entries;
  std::set<std::string> stored;  // the flights' names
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
    if (word == "stored") {
      std::optional<LogbookEntry> entry = ReadIndexLine(rest);
      if (!entry) {
        add({"unread", rest, "not a kept game's line"});
        continue;
      }
      stored.insert(entry->file);
      entries.push_back(std::move(*entry));
    }
    if (word == "older") {
      const std::string name(rest);
      stored.insert(name);  // its text stays under its name, converted or not
      const std::optional<NamedFlight> named = ReadFlightName(name);
      const FlightGames games = named ? older(name, named->started)
                                      : FlightGames{{}, false, "the name is not a flight's"};
      if (games.needsReplay) continue;  // left as it is until its games can be found
      if (games.entries.empty()) {
        add({"unread", name, games.why});
        continue;
      }
      add({"converted", name});
      for (const LogbookEntry& e : games.entries) entries.push_back(e);
    }
  }
  std::string newest;
  if (run != nullptr && !run->games.empty()) {
    newest = run->file;
    if (newest.empty() && started) {
      const std::optional<std::string> name = FirstFreeName(
          kMostFlightNumber, [&](int n) { return FlightName(*started, n); },
          [&stored](const std::string& file) { return stored.count(file) != 0; });
      if (name) newest = *name;
      if (!name) add({"unkept", "every name of its start (" + StartText(*started) + ") is taken"});
    } else if (newest.empty()) {
      add({"unkept", "the page gave no start of the run"});
    }
  }
  if (!newest.empty()) {
    const StartTime runStart = started ? *started : ReadFlightName(newest)->started;
    std::vector<LogbookEntry> before;
    std::erase_if(entries, [&](const LogbookEntry& e) {
      if (e.file != newest) return false;
      before.push_back(e);
      return true;
    });
    for (const GameResult& game : run->games) {
      LogbookEntry e = EntryOfGame(newest, runStart, game);
      for (const LogbookEntry& was : before)
        if (was.game == e.game && was.score == e.score && was.end == e.end) e.check = was.check;
      entries.push_back(std::move(e));
    }
    if (run->replayed != nullptr) CheckGames(entries, newest, *run->replayed);
  }
  const Kept kept = KeepBestAndLast(std::move(entries), newest);
  if (!newest.empty()) {
    add({"flight", newest});
    const int game = run->games.back().number;
    const int rank = RankOf(kept.kept, newest, game);
    if (rank > 0) {
      const LogbookEntry& last = kept.kept[static_cast<std::size_t>(rank - 1)];
      add({"new", std::to_string(game),
           ThisGameLine(last.score, rank, static_cast<int>(kept.kept.size()))});
    }
    for (const std::string& line : TopLines(kept.kept, newest)) add({"top", line});
  }
  for (const LogbookEntry& e : kept.kept) {
    add({"kept", e.file, std::to_string(e.game), StartText(e.flown), std::to_string(e.score),
         e.verdict, kCheckWords[static_cast<int>(e.check)], IndexLine(e)});
  }
  for (const LogbookEntry& e : kept.removed) add({"removed", e.file, std::to_string(e.game)});
  for (const std::string& file : kept.flightsRemoved) add({"gone", file});
  return answer;
}

}  // namespace hosts::flight
