// The logbook's answer to a host that keeps its games itself (the page): a run's flight named by
// the first free name of its start at its first game and by that name after (never an older
// flight's), its games ranked among the stored ones and checked by its replay, the games listed
// without a run, older flights converted by the games their replay has, the lines that do not
// read, the games and flights the logbook no longer keeps, and a start whose every name is taken
// refused in one line.
#include "hosts/flight/logbook_answer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/flight/logbook.h"

namespace {

using Fields = std::vector<std::string>;
using hosts::flight::GameEnd;
using hosts::flight::GameResult;
using hosts::flight::RunToKeep;
using platform::kCyclesPerSecond;

constexpr hosts::flight::StartTime kStart{2025, 3, 14, 8, 0, 0};

std::string Name(int number) {
  return hosts::flight::FlightName(kStart, number);
}

GameResult Game(int number, int score, GameEnd end = GameEnd::Rated) {
  return {number, number * 60 * kCyclesPerSecond, (number * 60 + 50) * kCyclesPerSecond, score,
          end};
}

/// The stored line of game `game` of the flight `name`.
std::string Stored(const std::string& name, int score, int game = 1) {
  const auto named = hosts::flight::ReadFlightName(name);
  return "stored " +
         hosts::flight::IndexLine(
             hosts::flight::EntryOfGame(name, named->started, Game(game, score))) +
         "\n";
}

/// The answer's lines, each as its tab-separated fields.
std::vector<Fields> Lines(const std::string& answer) {
  std::vector<Fields> lines;
  std::istringstream in(answer);
  for (std::string line; std::getline(in, line);) {
    Fields fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

/// The lines of one kind, without the kind.
std::vector<Fields> OfKind(const std::vector<Fields>& lines, const std::string& kind) {
  std::vector<Fields> of;
  for (const Fields& f : lines)
    if (!f.empty() && f[0] == kind) of.emplace_back(f.begin() + 1, f.end());
  return of;
}

/// No older flight in the asked text.
hosts::flight::FlightGames NoOlder(const std::string&, const hosts::flight::StartTime&) {
  ADD_FAILURE() << "no older flight was asked for";
  return {};
}

std::vector<Fields> Answer(const std::string& asked, const RunToKeep* run,
                           const hosts::flight::OlderGames& older = NoOlder) {
  return Lines(hosts::flight::LogbookAnswer(asked, run, older));
}

TEST(LogbookAnswer, ARunsFirstGameNamesItsFlightAndIsRankedItsNextKeepsTheName) {
  const std::string asked = "start 2025-03-14 08:00:00\n" + Stored(Name(1), 100) +
                            Stored(Name(3), 50);  // Name(2) is free: a flight removed since
  RunToKeep run{"", {Game(1, 1300)}};
  const auto first = Answer(asked, &run);
  EXPECT_EQ(OfKind(first, "flight"), (std::vector<Fields>{{Name(2)}}));
  EXPECT_EQ(OfKind(first, "new"),
            (std::vector<Fields>{{"1", "this game: 1300 points, 1st best of 3 games"}}));
  const auto top = OfKind(first, "top");
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0][0].rfind("> ", 0), 0u) << "the run's game marked: " << top[0][0];
  const auto kept = OfKind(first, "kept");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], (Fields{Name(2), "1", "2025-03-14 08:01:00", "1300", "LOOKING SHARP CAPTAIN",
                             "unchecked", Name(2) + " 1 unchecked 1300 rated 60"}));
  EXPECT_EQ(kept[1][0], Name(1));
  EXPECT_EQ(kept[2][0], Name(3));
  EXPECT_TRUE(OfKind(first, "removed").empty());

  // The second game, worse: the same flight, both games kept, each with its own score and rank.
  run = RunToKeep{Name(2), {Game(1, 1300), Game(2, 1275)}};
  const auto second = Answer(asked + "stored " + kept[0][6] + "\n", &run);
  EXPECT_EQ(OfKind(second, "flight"), (std::vector<Fields>{{Name(2)}}));
  EXPECT_EQ(OfKind(second, "new"),
            (std::vector<Fields>{{"2", "this game: 1275 points, 2nd best of 4 games"}}));
  const auto both = OfKind(second, "kept");
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ((Fields{both[0][0], both[0][1], both[0][3]}), (Fields{Name(2), "1", "1300"}));
  EXPECT_EQ((Fields{both[1][0], both[1][1], both[1][3]}), (Fields{Name(2), "2", "1275"}));
}

TEST(LogbookAnswer, ARunsReplayChecksItsGames) {
  const std::vector<GameResult> replayed = {Game(1, 1300), Game(2, 150)};
  RunToKeep run{Name(1), {Game(1, 1300), Game(2, 1275), Game(3, 50, GameEnd::Early)}, &replayed};
  const auto lines = Answer("start 2025-03-14 08:00:00\n", &run);
  const auto kept = OfKind(lines, "kept");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ((Fields{kept[0][1], kept[0][5]}), (Fields{"1", "as-stored"}));
  EXPECT_EQ((Fields{kept[1][1], kept[1][5]}), (Fields{"2", "otherwise"}));
  EXPECT_EQ((Fields{kept[2][1], kept[2][4], kept[2][5]}), (Fields{"3", "ended early", "otherwise"}))
      << "not in the replay";
  EXPECT_NE(OfKind(lines, "top")[1][0].find("game 2   (replay differs)"), std::string::npos)
      << OfKind(lines, "top")[1][0];
}

TEST(LogbookAnswer, WithoutARunTheStoredGamesAreListedAndTheUnreadNamed) {
  const std::string asked = Stored(Name(1), 75) + Stored(Name(2), 300) +
                            "stored notes.txt 1 unchecked 10 rated 1\n" + "stored " + Name(4) +
                            " the machine stopped\n" + "a line of another kind\n";
  const RunToKeep gameless;
  for (const RunToKeep* run : {static_cast<const RunToKeep*>(nullptr), &gameless}) {
    // A run without a game, or without a start line, names no flight either.
    const auto lines = Answer(asked, run);
    EXPECT_TRUE(OfKind(lines, "new").empty());
    EXPECT_TRUE(OfKind(lines, "top").empty());
    EXPECT_TRUE(OfKind(lines, "flight").empty());
    const auto kept = OfKind(lines, "kept");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0][0], Name(2));
    EXPECT_EQ(kept[1][0], Name(1));
    EXPECT_EQ(OfKind(lines, "unread"),
              (std::vector<Fields>{{"notes.txt 1 unchecked 10 rated 1", "not a kept game's line"},
                                   {Name(4) + " the machine stopped", "not a kept game's line"}}));
  }
}

TEST(LogbookAnswer, OlderFlightsAreConvertedByTheGamesTheirReplayHas) {
  const std::string asked = "older " + Name(1) + "\nolder " + Name(2) + "\nolder notes.txt\n";
  const auto older = [](const std::string& name, const hosts::flight::StartTime& started) {
    if (name != Name(1)) return hosts::flight::FlightGames{{}, false, "script line 3: cut"};
    return hosts::flight::FlightGames{{hosts::flight::EntryOfGame(name, started, Game(1, 1300)),
                                       hosts::flight::EntryOfGame(name, started, Game(2, 1275))},
                                      false,
                                      ""};
  };
  const auto lines = Answer(asked, nullptr, older);
  EXPECT_EQ(OfKind(lines, "converted"), (std::vector<Fields>{{Name(1)}}));
  EXPECT_EQ(OfKind(lines, "kept").size(), 2u);
  EXPECT_EQ(OfKind(lines, "unread"),
            (std::vector<Fields>{{Name(2), "script line 3: cut"},
                                 {"notes.txt", "the name is not a flight's"}}));
}

TEST(LogbookAnswer, AnOlderFlightsNameIsNeverChosenConvertedOrNot) {
  // While a game runs the older flights cannot be converted, and one may not read: their texts
  // stay stored under their names, which a run of the same start must not take over.
  const std::string asked = "start 2025-03-14 08:00:00\nolder " + Name(1) + "\nolder " + Name(2) +
                            "\n" + Stored(Name(4), 10);
  const auto older = [](const std::string& name, const hosts::flight::StartTime&) {
    return name == Name(1) ? hosts::flight::FlightGames{{}, true, ""}
                           : hosts::flight::FlightGames{{}, false, "script line 3: cut"};
  };
  RunToKeep run{"", {Game(1, 300)}};
  EXPECT_EQ(OfKind(Answer(asked, &run, older), "flight"), (std::vector<Fields>{{Name(3)}}));
}

TEST(LogbookAnswer, TheGamesAndFlightsTheLogbookNoLongerKeepsAreRemoved) {
  // Thirty games of an earlier morning, a minute apart, the older the better, the first two of
  // one run: the ten best and, with the run's game, the twenty most recent are kept.
  std::string asked = "start 2025-03-14 08:00:00\n";
  const auto minute = [](int m) { return hosts::flight::FlightName({2025, 2, 1, 8, m, 0}); };
  for (int m = 1; m <= hosts::flight::kMostKept; ++m) asked += Stored(minute(m), 2000 - m);
  asked += Stored(minute(11), 1, 2);  // the run of minute 11 had a second game
  RunToKeep run{"", {Game(1, 5)}};
  const auto lines = Answer(asked, &run);
  ASSERT_EQ(OfKind(lines, "new").size(), 1u);
  EXPECT_EQ(OfKind(lines, "kept").size(), static_cast<std::size_t>(hosts::flight::kMostKept));
  EXPECT_EQ(OfKind(lines, "removed"), (std::vector<Fields>{{minute(11), "1"}, {minute(12), "1"}}));
  EXPECT_EQ(OfKind(lines, "gone"), (std::vector<Fields>{{minute(12)}}))
      << "minute 11's flight stays for its second game";
}

TEST(LogbookAnswer, AStartWhoseEveryNameIsTakenIsRefusedInOneLine) {
  std::string asked = "start 2025-03-14 08:00:00\n";
  for (int n = 1; n <= hosts::flight::kMostFlightNumber; ++n) asked += Stored(Name(n), 100);
  RunToKeep run{"", {Game(1, 200)}};
  const auto lines = Answer(asked, &run);
  EXPECT_EQ(OfKind(lines, "unkept"),
            (std::vector<Fields>{{"every name of its start (2025-03-14 08:00:00) is taken"}}));
  EXPECT_TRUE(OfKind(lines, "new").empty()) << "no stored flight named again";
  for (const Fields& kept : OfKind(lines, "kept")) EXPECT_EQ(kept[3], "100") << kept[0];
}

}  // namespace
