// The logbook's rules, as every real-time host keeps games by them: the 10 best and the 20 most
// recent games of all runs kept, the order of equal scores, a flight removed only with its last
// kept game, the rank text's ordinals, the lines shown, the names by start, a flight's games from
// its result lines or, for an older flight, from its replay, the checks a replay sets, and the
// index read back or found damaged.
#include "hosts/flight/logbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/flight/writer.h"

namespace {

using hosts::flight::Check;
using hosts::flight::GameEnd;
using hosts::flight::GameResult;
using hosts::flight::LogbookEntry;
using hosts::flight::StartTime;
using platform::kCyclesPerSecond;

std::string Closing(int score) {
  return "ended=1 status=0 seconds=61.250000 phase=ClosingScreen score=" + std::to_string(score);
}

/// The start of run `run` of a day: `run` minutes after 08:00 on 2025-03-14.
StartTime RunStart(int run) {
  return {2025, 3, 14, 8 + run / 60, run % 60, 0};
}

/// Game `game` of run `run`, taken off `game` seconds into the run.
LogbookEntry Flown(int run, int score, int game = 1) {
  GameResult result;
  result.number = game;
  result.tookOff = game * kCyclesPerSecond;
  result.at = result.tookOff + 100;
  result.score = score;
  return hosts::flight::EntryOfGame(hosts::flight::FlightName(RunStart(run)), RunStart(run),
                                    result);
}

/// "run.game" of each entry, the run read back from its flight's minute.
std::vector<std::string> Games(const std::vector<LogbookEntry>& entries) {
  std::vector<std::string> games;
  for (const LogbookEntry& e : entries) {
    const auto named = hosts::flight::ReadFlightName(e.file);
    games.push_back(std::to_string((named->started.hour - 8) * 60 + named->started.minute) + "." +
                    std::to_string(e.game));
  }
  return games;
}

TEST(LogbookRules, KeepsTheTenBestAndTheTwentyLastGamesOfAllRuns) {
  // Run 0: 2000, then 50; run 1: 1500, 0, 25; then 20 runs of one game, 75 ... 1500.
  std::vector<LogbookEntry> games = {Flown(0, 2000, 1), Flown(0, 50, 2), Flown(1, 1500, 1),
                                     Flown(1, 0, 2), Flown(1, 25, 3)};
  for (int n = 2; n < 22; ++n) games.push_back(Flown(n, 75 * (n - 1)));
  std::reverse(games.begin(), games.end());  // the order they come in does not matter

  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(games);

  // Of the older runs' games, 2000 and 1500 are among the ten best; 50, 0 and 25 go, and with
  // them no flight: each of the two still has a game kept.
  EXPECT_EQ(Games(kept.removed), (std::vector<std::string>{"0.2", "1.3", "1.2"}));
  EXPECT_TRUE(kept.flightsRemoved.empty());
  ASSERT_EQ(kept.kept.size(), 22u);
  // Best first; the two 1500s in the order they were flown.
  EXPECT_EQ(Games({kept.kept[0], kept.kept[1], kept.kept[2], kept.kept[21]}),
            (std::vector<std::string>{"0.1", "1.1", "21.1", "2.1"}));
  EXPECT_TRUE(std::is_sorted(kept.kept.begin(), kept.kept.end(), hosts::flight::RanksAbove));
}

TEST(LogbookRules, AFlightGoesOnlyWithTheLastOfItsGames) {
  // 30 better games of later runs; run 0's two games are neither among the best nor recent, run
  // 1's second game is the tenth best.
  std::vector<LogbookEntry> games = {Flown(0, 25, 1), Flown(0, 50, 2), Flown(1, 0, 1),
                                     Flown(1, 2000, 2)};
  for (int n = 2; n < 11; ++n) games.push_back(Flown(n, 2025 + 25 * n));  // the 9 best
  for (int n = 11; n < 31; ++n) games.push_back(Flown(n, 100 + n));       // the 20 last
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(games);
  EXPECT_EQ(Games(kept.removed), (std::vector<std::string>{"0.2", "0.1", "1.1"}));
  EXPECT_EQ(kept.flightsRemoved, std::vector<std::string>{Flown(0, 0).file})
      << "run 1's flight stays for its second game";
  EXPECT_EQ(kept.kept.size(), static_cast<std::size_t>(hosts::flight::kMostKept));
}

TEST(LogbookRules, AtMostThirtyGamesAreKept) {
  // Every game worse than the one before, two a run: the ten best are the oldest.
  std::vector<LogbookEntry> games;
  for (int n = 0; n < 40; ++n) games.push_back(Flown(n / 2, 2000 - 25 * n, 1 + n % 2));
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(games);
  EXPECT_EQ(kept.kept.size(), static_cast<std::size_t>(hosts::flight::kMostKept));
  ASSERT_EQ(kept.removed.size(), 10u);
  EXPECT_EQ(Games({kept.removed.front(), kept.removed.back()}),
            (std::vector<std::string>{"5.1", "9.2"}));  // the 11th best to the 20th
  EXPECT_EQ(kept.flightsRemoved.size(), 5u) << "runs 5 to 9 keep no game";
}

TEST(LogbookRules, TheRunBeingKeptIsTheMostRecentWhateverItsStartSays) {
  // 20 games of runs that started later than the one being kept (the clock was set back), all
  // better; the run's own two games.
  std::vector<LogbookEntry> games;
  for (int n = 10; n < 30; ++n) games.push_back(Flown(n, 1000 + 25 * n));
  games.push_back(Flown(0, 0, 1));
  games.push_back(Flown(0, 25, 2));
  EXPECT_EQ(Games(hosts::flight::KeepBestAndLast(games).removed),
            (std::vector<std::string>{"0.2", "0.1"}));
  // Counted as the most recent, they take the place of the two oldest of the 20, which are not
  // among the ten best either.
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(games, Flown(0, 0).file);
  EXPECT_EQ(kept.kept.size(), 20u);
  EXPECT_EQ(Games(kept.removed), (std::vector<std::string>{"11.1", "10.1"}));
  EXPECT_EQ(kept.flightsRemoved.size(), 2u);
}

TEST(LogbookRules, EqualScoresRankByWhenTheyWereFlown) {
  const StartTime at{2025, 3, 14, 8, 0, 0};
  const auto game = [&](int number, int nameNumber, int tookOff) {
    GameResult result;
    result.number = number;
    result.tookOff = tookOff * kCyclesPerSecond;
    result.score = 500;
    return hosts::flight::EntryOfGame(hosts::flight::FlightName(at, nameNumber), at, result);
  };
  const LogbookEntry first = game(1, 1, 5);
  const LogbookEntry second = game(1, 2, 5);    // a run started in the same second
  const LogbookEntry tenth = game(1, 10, 5);    // 2 before 10, not by the letters
  const LogbookEntry later = game(2, 1, 5);     // the first run's next game in the same second
  const LogbookEntry earlier = game(1, 10, 2);  // taken off sooner, whatever its name
  EXPECT_TRUE(hosts::flight::FlownBefore(first, second));
  EXPECT_TRUE(hosts::flight::FlownBefore(second, tenth));
  EXPECT_FALSE(hosts::flight::FlownBefore(second, first));
  EXPECT_TRUE(hosts::flight::FlownBefore(first, later));
  EXPECT_TRUE(hosts::flight::FlownBefore(earlier, first));
  const std::vector<LogbookEntry> ranked =
      hosts::flight::ByRank({tenth, later, second, first, earlier});
  EXPECT_EQ(ranked[0].file, earlier.file);
  EXPECT_EQ(ranked[1].file, first.file);
  EXPECT_EQ(ranked[1].game, 1);
  EXPECT_EQ(ranked[2].game, 2);
  EXPECT_EQ(ranked[3].file, second.file);
  EXPECT_EQ(hosts::flight::MostRecent({second, tenth, first})->file, tenth.file);
}

TEST(LogbookRules, AGameWhoseReplayDiffersRanksBelowEveryOtherWhateverItClaims) {
  LogbookEntry boasted = Flown(1, 2125);
  boasted.check = Check::Otherwise;
  LogbookEntry differs = Flown(2, 9000);
  differs.check = Check::Otherwise;
  LogbookEntry real = Flown(3, 75);
  real.check = Check::AsStored;
  const LogbookEntry unchecked = Flown(4, 0);
  EXPECT_EQ(Games(hosts::flight::ByRank({boasted, differs, real, unchecked})),
            (std::vector<std::string>{"3.1", "4.1", "2.1", "1.1"}))
      << "the real ones first, then those whose replay differs by what they claim";
  // Not among the best kept: of 30 real games, the older the better, and an older one still
  // that differs, the one that differs goes.
  std::vector<LogbookEntry> many{boasted};
  for (int run = 10; run < 10 + hosts::flight::kMostKept; ++run)
    many.push_back(Flown(run, 100 - run));
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(many);
  ASSERT_EQ(kept.removed.size(), 1u);
  EXPECT_EQ(kept.removed[0].file, boasted.file);
}

TEST(LogbookRules, OrdinalsAndTheRankText) {
  const struct {
    int n;
    const char* ordinal;
  } cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
               {10, "10th"},   {11, "11th"},   {12, "12th"},   {13, "13th"},
               {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {100, "100th"},
               {101, "101st"}, {111, "111th"}, {112, "112th"}, {1013, "1013th"}};
  for (const auto& c : cases) EXPECT_EQ(hosts::flight::Ordinal(c.n), c.ordinal) << c.n;
  EXPECT_EQ(hosts::flight::RankText(3, 14), "3rd best of 14 games");
  EXPECT_EQ(hosts::flight::RankText(1, 1), "1st best of 1 game");
  EXPECT_EQ(hosts::flight::ThisGameLine(1300, 1, 12),
            "this game: 1300 points, 1st best of 12 games");
}

TEST(LogbookRules, AGamesWordsAreTheRatingsOwnOrEndedEarly) {
  const struct {
    int score;
    GameEnd end;
    const char* words;
  } cases[] = {
      {0, GameEnd::Rated, "GET YOUR EYES CHECKED ROOKIE!"},
      {125, GameEnd::Rated, "GET YOUR EYES CHECKED ROOKIE!"},
      {150, GameEnd::Rated, "NOT BAD ROOKIE"},
      {499, GameEnd::Rated, "NOT BAD ROOKIE"},
      {500, GameEnd::Rated, "GOOD SHOOTING LEIUTENANT"},
      {1000, GameEnd::Rated, "LOOKING SHARP CAPTAIN"},
      {1999, GameEnd::Rated, "OUTSTANDING MAJOR"},
      {2125, GameEnd::Rated, "AWESOME SHOOTING COLONEL"},
      {2125, GameEnd::Early, "ended early"},
      {0, GameEnd::Early, "ended early"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hosts::flight::GameWords(c.score, c.end), c.words) << c.score;
}

TEST(LogbookRules, TopLinesShowDateGameScoreAndWordsAndMarkTheRunsGames) {
  std::vector<LogbookEntry> games;
  for (int n = 0; n < 5; ++n) games.push_back(Flown(n, 125 * n));
  games.push_back(Flown(5, 625, 1));
  games.push_back(Flown(5, 750, 12));
  games[4].check = Check::Otherwise;
  games[3].end = GameEnd::Early;
  games[3].verdict = "ended early";
  const std::vector<LogbookEntry> ranked = hosts::flight::ByRank(games);
  EXPECT_EQ(hosts::flight::TopLines(ranked, games[5].file),
            (std::vector<std::string>{
                ">   1  2025-03-14 08:05  game 12     750  GOOD SHOOTING LEIUTENANT",
                ">   2  2025-03-14 08:05  game 1      625  GOOD SHOOTING LEIUTENANT",
                "    3  2025-03-14 08:03  game 1      375  ended early",
                "    4  2025-03-14 08:02  game 1      250  NOT BAD ROOKIE",
                "    5  2025-03-14 08:01  game 1      125  GET YOUR EYES CHECKED ROOKIE!",
            }));
  // The 500 points its replay did not give rank last, and show no score.
  EXPECT_EQ(hosts::flight::RankOf(ranked, games[4].file, 1), 7);
  EXPECT_EQ(hosts::flight::RankedLine(7, games[4], false),
            "    7  2025-03-14 08:04  game 1   (replay differs)");
  EXPECT_EQ(hosts::flight::RankOf(ranked, games[5].file, 1), 2);
  EXPECT_EQ(hosts::flight::RankOf(ranked, games[5].file, 2), 0);
  EXPECT_EQ(hosts::flight::RankOf(ranked, "korvelin-20250314-235959.flight", 1), 0);
  // The longest line fits the 79 columns of the window's overlay.
  EXPECT_LE(hosts::flight::RankedLine(30, Flown(0, -32768, 99999), true).size(), 79u);
}

TEST(LogbookRules, NamesByStartReadBack) {
  const StartTime at{2025, 1, 31, 14, 5, 9};
  EXPECT_EQ(hosts::flight::FlightName(at), "korvelin-20250131-140509.flight");
  EXPECT_EQ(hosts::flight::FlightName(at, 2), "korvelin-20250131-140509-2.flight");
  const auto named = hosts::flight::ReadFlightName("korvelin-20250131-140509-12.flight");
  ASSERT_TRUE(named);
  EXPECT_EQ(hosts::flight::StartText(named->started), "2025-01-31 14:05:09");
  EXPECT_EQ(named->number, 12);
  for (const char* name :
       {"korvelin-20250131-140509.flight.tmp", ".korvelin-20250131-140509.flight",
        "korvelin-20251331-140509.flight",  // month 13
        "korvelin-20250131-250509.flight",  // hour 25
        "korvelin-20250131-140509-1.flight", "korvelin-20250131-140509-02.flight",
        "korvelin-20250131-140509-.flight", "korvelin-2025013-140509.flight",
        "korvelin-20250131x140509.flight", "korvelin-2025o131-140509.flight", "index", "best"}) {
    EXPECT_FALSE(hosts::flight::ReadFlightName(name)) << name;
  }
  EXPECT_FALSE(hosts::flight::StartOfText("2025-01-31 14:05"));
  EXPECT_EQ(hosts::flight::StartText(*hosts::flight::StartOfText("2025-01-31 14:05:09")),
            "2025-01-31 14:05:09");
}

TEST(LogbookRules, AGameIsFlownAtItsFlightsStartAndItsTakeOff) {
  const struct {
    StartTime at;
    long long seconds;
    const char* later;
  } cases[] = {
      {{2025, 1, 31, 14, 5, 9}, 0, "2025-01-31 14:05:09"},
      {{2025, 1, 31, 14, 5, 9}, 3600 + 51, "2025-01-31 15:06:00"},
      {{2025, 1, 31, 23, 59, 59}, 1, "2025-02-01 00:00:00"},
      {{2024, 2, 28, 23, 0, 0}, 3600, "2024-02-29 00:00:00"},  // a leap year
      {{2025, 2, 28, 23, 0, 0}, 3600, "2025-03-01 00:00:00"},
      {{2025, 12, 31, 23, 30, 0}, 86400, "2026-01-01 23:30:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::flight::StartText(hosts::flight::Later(c.at, c.seconds)), c.later)
        << c.seconds;
  }
  EXPECT_EQ(hosts::flight::StartText(Flown(0, 0, 3).flown), "2025-03-14 08:00:03");
}

TEST(LogbookRules, TheScoreOfAClosingLine) {
  const struct {
    const char* line;
    std::optional<int> score;
  } cases[] = {
      {"ended=1 status=0 seconds=257.457380 phase=ClosingScreen score=2125", 2125},
      {"ended=0 status=0 seconds=3600.000000 phase=- score=0", 0},
      {"ended=1 status=0 seconds=9.5 phase=Rating score=-25", -25},
      {"ended=1 status=0 seconds=9.5 phase=Rating score=40000", std::nullopt},
      {"ended=1 status=0 seconds=9.5 phase=Nowhere score=25", std::nullopt},
      {"ended=1 status=0 seconds=9.5 phase=Rating", std::nullopt},
      {"ended=1 status=0 seconds=9.5 phase=Rating score=25 more", std::nullopt},
      {"ended=1  status=0 seconds=9.5 phase=Rating score=25", std::nullopt},
      {"ended=2 status=0 seconds=9.5 phase=Rating score=25", std::nullopt},
      {"ended=1 status=0 seconds=9.5 phase=Rating score=2x", std::nullopt},
      {"ended=1 status=0 seconds=-9 phase=Rating score=25", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hosts::flight::ScoreOfClosingLine(c.line), c.score) << c.line;
}

hosts::flight::ParsedScript Parsed(const std::string& text) {
  std::istringstream in(text);
  return hosts::flight::ParseScript(in);
}

TEST(LogbookRules, AFlightsGamesComeFromItsResultLines) {
  const StartTime at{2025, 1, 31, 14, 5, 9};
  const std::string head = "korvelin-script 3\nstart 14:05:09.25\nmouse on\n1.5 move 10 20\n";
  const std::string two = head + "61.25 game 1 from 2 score 575 rated\n" +
                          "130 game 2 from 70.5 score 25 early\n130 end  # " + Closing(25) + "\n";
  const struct {
    std::string text;
    std::size_t games;
    bool needsReplay;
    const char* why;
  } cases[] = {
      {two, 2, false, ""},
      {two.substr(0, two.find("130 game")), 1, false, ""},  // cut after the first rating
      {head, 0, false, "the flight has no end line"},
      // Version 3 before result lines were written: an older flight.
      {head + "9 end  # " + Closing(0) + "\n", 0, true, ""},
      {"korvelin-script 2\n1.5 move 10 20\n61.25 end  # " + Closing(575) + "\n", 0, true, ""},
      {"1.5 move 10 20\n9 end  # " + Closing(0) + "\n", 0, true, ""},  // version 1
      {"korvelin-script 2\n1.5 move 10 20\n", 0, false, "the flight has no end line"},
      {head + "2 fly away\n", 0, false, "script line 5: unknown command 'fly'"},
  };
  for (const auto& c : cases) {
    const hosts::flight::FlightGames games =
        hosts::flight::GamesOfFlight(Parsed(c.text), "korvelin-20250131-140509.flight", at);
    EXPECT_EQ(games.why, c.why) << c.text;
    EXPECT_EQ(games.needsReplay, c.needsReplay) << c.text;
    ASSERT_EQ(games.entries.size(), c.games) << c.text;
    if (c.games == 0) continue;
    const LogbookEntry& first = games.entries[0];
    EXPECT_EQ(first.game, 1);
    EXPECT_EQ(first.score, 575);
    EXPECT_EQ(first.verdict, "GOOD SHOOTING LEIUTENANT");
    EXPECT_EQ(first.tookOff, 2 * kCyclesPerSecond);
    EXPECT_EQ(hosts::flight::StartText(first.flown), "2025-01-31 14:05:11");
    EXPECT_EQ(first.check, Check::Unchecked);
    if (c.games < 2) continue;
    EXPECT_EQ(games.entries[1].end, GameEnd::Early);
    EXPECT_EQ(games.entries[1].verdict, "ended early");
  }
}

TEST(LogbookRules, AnOlderFlightsGamesAreItsReplays) {
  const StartTime at{2025, 1, 31, 14, 5, 9};
  const std::string file = "korvelin-20250131-140509.flight";
  const std::string older = "korvelin-script 2\n1.5 move 10 20\n200 end  # " + Closing(1275) + "\n";
  GameResult first{1, 2 * kCyclesPerSecond, 90 * kCyclesPerSecond, 1300, GameEnd::Rated};
  GameResult second{2, 95 * kCyclesPerSecond, 200 * kCyclesPerSecond, 1275, GameEnd::Rated};
  const struct {
    std::string text;
    hosts::flight::Replayed replayed;
    std::vector<int> scores;
    Check check;
    const char* why;
  } cases[] = {
      // Both games of a run the older logbook kept as its last one's 1275.
      {older, {{first, second}, Closing(1275)}, {1300, 1275}, Check::AsStored, ""},
      // Replayed otherwise: its games as they replay, each marked.
      {older, {{first}, Closing(1300)}, {1300}, Check::Otherwise, ""},
      // No game in the replay: nothing lost, the game its end line scored.
      {older, {{}, Closing(0)}, {1275}, Check::Otherwise, ""},
      {"korvelin-script 2\n1.5 move 10 20\n",
       {{first}, Closing(1300)},
       {},
       Check::Unchecked,
       "the flight has no end line"},
      {"1.5 move 10 20\n9 end\n",
       {{first}, Closing(1300)},
       {},
       Check::Unchecked,
       "the end line holds no closing line"},
  };
  for (const auto& c : cases) {
    const hosts::flight::FlightGames games =
        hosts::flight::GamesOfReplay(Parsed(c.text), file, at, c.replayed);
    EXPECT_EQ(games.why, c.why) << c.text;
    std::vector<int> scores;
    for (const LogbookEntry& e : games.entries) {
      scores.push_back(e.score);
      EXPECT_EQ(e.check, c.check) << c.text;
      EXPECT_EQ(e.file, file);
    }
    EXPECT_EQ(scores, c.scores) << c.text;
  }
}

TEST(LogbookRules, AReplayChecksTheGamesOfItsFlightAlone) {
  std::vector<LogbookEntry> games = {Flown(0, 1300, 1), Flown(0, 1275, 2), Flown(0, 50, 3),
                                     Flown(1, 75, 1)};
  GameResult same{1, 1 * kCyclesPerSecond, 0, 1300, GameEnd::Rated};
  GameResult otherScore{2, 2 * kCyclesPerSecond, 0, 150, GameEnd::Rated};
  hosts::flight::CheckGames(games, games[0].file, {same, otherScore});
  EXPECT_EQ(games[0].check, Check::AsStored);
  EXPECT_EQ(games[1].check, Check::Otherwise);
  EXPECT_EQ(games[2].check, Check::Otherwise) << "not in the replay";
  EXPECT_EQ(games[3].check, Check::Unchecked) << "another flight's";
}

TEST(LogbookRules, TheIndexReadsBackWhatWasWritten) {
  std::vector<LogbookEntry> games = {Flown(0, 75, 1), Flown(0, 2000, 2), Flown(2, 0)};
  games[0].check = Check::AsStored;
  games[2].check = Check::Otherwise;
  games[2].end = GameEnd::Early;
  games[2].verdict = "ended early";
  games[1].tookOff = 123 * kCyclesPerSecond + 7;  // a cycle past the second
  games[1].flown = hosts::flight::Later(RunStart(0), 123);
  const std::string text = hosts::flight::IndexText(games);
  EXPECT_TRUE(text.starts_with("korvelin-logbook 2\n")) << text;
  EXPECT_NE(text.find("\n" + games[1].file + " 2 unchecked 2000 rated 123.000000146\n"),
            std::string::npos)
      << text;
  const auto read = hosts::flight::ReadIndex(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 3u);
  const std::vector<LogbookEntry> ranked = hosts::flight::ByRank(games);
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    EXPECT_EQ((*read)[i].file, ranked[i].file);
    EXPECT_EQ((*read)[i].game, ranked[i].game);
    EXPECT_EQ(hosts::flight::StartText((*read)[i].flown),
              hosts::flight::StartText(ranked[i].flown));
    EXPECT_EQ((*read)[i].tookOff, ranked[i].tookOff);
    EXPECT_EQ((*read)[i].score, ranked[i].score);
    EXPECT_EQ((*read)[i].end, ranked[i].end);
    EXPECT_EQ((*read)[i].verdict, ranked[i].verdict);
    EXPECT_EQ((*read)[i].check, ranked[i].check);
  }
  EXPECT_TRUE(hosts::flight::ReadIndex("korvelin-logbook 2\n"));  // an empty logbook
}

TEST(LogbookRules, ADamagedOrOlderIndexIsFoundOut) {
  const std::string good = hosts::flight::IndexText({Flown(0, 75), Flown(1, 2000)});
  const std::string line = Flown(2, 50).file + " 1 unchecked 50 rated 1\n";
  const std::string cases[] = {
      "",
      "korvelin-logbook 1\n" + Flown(2, 50).file + " unchecked " + Closing(50) + "\n",
      "korvelin-logbook 3\n" + line,
      "korvelin-logbook 2" + line,
      good.substr(0, good.size() - 1),                         // cut short: no last newline
      good.substr(0, good.size() - 20),                        // cut in the middle of a line
      good + Flown(0, 75).file + " 1 unchecked 75 rated 1\n",  // a game twice
      good + Flown(2, 50).file + " 1 maybe 50 rated 1\n",
      good + Flown(2, 50).file + " 0 unchecked 50 rated 1\n",
      good + Flown(2, 50).file + " 1 unchecked 50 rated\n",
      good + Flown(2, 50).file + " 1 unchecked 50 won 1\n",
      good + Flown(2, 50).file + " 1 unchecked 40000 rated 1\n",
      good + Flown(2, 50).file + " 1 unchecked 50 rated 1.0000000001\n",
      good + "korvelin-2025.flight 1 unchecked 50 rated 1\n",
      good + Flown(2, 50).file + "  1 unchecked 50 rated 1\n",
      good + "\n",
      good + std::string("\0garbage\n", 9),
  };
  for (const std::string& text : cases) EXPECT_FALSE(hosts::flight::ReadIndex(text)) << text;
  EXPECT_TRUE(hosts::flight::ReadIndex(good + line));
}

}  // namespace
