// The logbook's rules, as every real-time host keeps flights by them: the 10 best and the 20 most
// recent kept and the order of equal scores, the rank text's ordinals, the lines shown, the names
// by start, a flight's entry from its end line, and the index read back or found damaged.
#include "hosts/flight/logbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosts::flight::Check;
using hosts::flight::LogbookEntry;
using hosts::flight::StartTime;

std::string Closing(int score) {
  return "ended=1 status=0 seconds=61.250000 phase=ClosingScreen score=" + std::to_string(score);
}

/// Flight `n` of a day: started n minutes after 08:00 on 2025-03-14.
LogbookEntry Flown(int n, int score) {
  const StartTime started{2025, 3, 14, 8 + n / 60, n % 60, 0};
  return {hosts::flight::FlightName(started), started, score, Closing(score),
          hosts::flight::VerdictWords(score)};
}

std::vector<std::string> Files(const std::vector<LogbookEntry>& entries) {
  std::vector<std::string> files;
  for (const LogbookEntry& e : entries) files.push_back(e.file);
  return files;
}

TEST(LogbookRules, KeepsTheTenBestAndTheTwentyLastAndRemovesTheRest) {
  // 25 flights: the five oldest 2000, 50, 1500, 0, 25; then 75, 150, ... 1500 (the last 20).
  std::vector<LogbookEntry> flights;
  const int oldest[] = {2000, 50, 1500, 0, 25};
  for (int n = 0; n < 5; ++n) flights.push_back(Flown(n, oldest[n]));
  for (int n = 5; n < 25; ++n) flights.push_back(Flown(n, 75 * (n - 4)));
  std::reverse(flights.begin(), flights.end());  // the order they come in does not matter

  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(flights);

  // Of the five oldest, 2000 and 1500 are among the ten best; 50, 0 and 25 go.
  EXPECT_EQ(Files(kept.removed),
            (std::vector<std::string>{Flown(1, 50).file, Flown(4, 25).file, Flown(3, 0).file}));
  ASSERT_EQ(kept.kept.size(), 22u);
  // Best first; the two 1500s in the order they were flown.
  EXPECT_EQ(kept.kept[0].file, Flown(0, 2000).file);
  EXPECT_EQ(kept.kept[1].file, Flown(2, 1500).file);
  EXPECT_EQ(kept.kept[2].file, Flown(24, 1500).file);
  EXPECT_EQ(kept.kept[21].file, Flown(5, 75).file);
  EXPECT_TRUE(std::is_sorted(kept.kept.begin(), kept.kept.end(), hosts::flight::RanksAbove));
}

TEST(LogbookRules, AtMostThirtyAreKept) {
  // Every flight worse than the one before: the ten best are the oldest, none of them recent.
  std::vector<LogbookEntry> flights;
  for (int n = 0; n < 40; ++n) flights.push_back(Flown(n, 2000 - 25 * n));
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(flights);
  EXPECT_EQ(kept.kept.size(), static_cast<std::size_t>(hosts::flight::kMostKept));
  ASSERT_EQ(kept.removed.size(), 10u);
  EXPECT_EQ(kept.removed.front().file, Flown(10, 1750).file);  // the 11th best, not recent
  EXPECT_EQ(kept.removed.back().file, Flown(19, 1525).file);
}

TEST(LogbookRules, TheFlightJustFlownIsKeptWhateverItsStartSays) {
  // 20 flights that started later than the one just flown (the clock was set back), all better.
  std::vector<LogbookEntry> flights;
  for (int n = 10; n < 30; ++n) flights.push_back(Flown(n, 1000 + 25 * n));
  const LogbookEntry flown = Flown(0, 0);
  flights.push_back(flown);
  EXPECT_EQ(Files(hosts::flight::KeepBestAndLast(flights).removed),
            std::vector<std::string>{flown.file});
  // Counted as the most recent, it takes the place of the oldest of the 20, which is not among
  // the ten best either.
  const hosts::flight::Kept kept = hosts::flight::KeepBestAndLast(flights, flown.file);
  EXPECT_EQ(kept.kept.size(), 20u);
  EXPECT_EQ(kept.kept.back().file, flown.file);
  EXPECT_EQ(Files(kept.removed), std::vector<std::string>{Flown(10, 1250).file});
}

TEST(LogbookRules, AFlightStartedInTheSameSecondComesAfterTheOneWithoutNumber) {
  const StartTime at{2025, 3, 14, 8, 0, 0};
  const LogbookEntry first{hosts::flight::FlightName(at), at, 500, Closing(500), ""};
  const LogbookEntry second{hosts::flight::FlightName(at, 2), at, 500, Closing(500), ""};
  const LogbookEntry tenth{hosts::flight::FlightName(at, 10), at, 500, Closing(500), ""};
  EXPECT_TRUE(hosts::flight::StartedBefore(first, second));
  EXPECT_TRUE(hosts::flight::StartedBefore(second, tenth));  // 2 before 10, not by the letters
  EXPECT_FALSE(hosts::flight::StartedBefore(second, first));
  EXPECT_EQ(Files(hosts::flight::ByRank({tenth, second, first})),
            (std::vector<std::string>{first.file, second.file, tenth.file}));
  EXPECT_EQ(hosts::flight::MostRecent({second, tenth, first})->file, tenth.file);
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
  EXPECT_EQ(hosts::flight::RankText(3, 14), "3rd best of 14 flights");
  EXPECT_EQ(hosts::flight::RankText(1, 1), "1st best of 1 flight");
  EXPECT_EQ(hosts::flight::LastFlightLine(0, 1, 1), "Last flight: 0 points, 1st best of 1 flight");
}

TEST(LogbookRules, VerdictWordsAreTheRatingsOwn) {
  const struct {
    int score;
    const char* words;
  } cases[] = {
      {0, "GET YOUR EYES CHECKED ROOKIE!"},
      {125, "GET YOUR EYES CHECKED ROOKIE!"},
      {150, "NOT BAD ROOKIE"},
      {499, "NOT BAD ROOKIE"},
      {500, "GOOD SHOOTING LEIUTENANT"},
      {1000, "LOOKING SHARP CAPTAIN"},
      {1999, "OUTSTANDING MAJOR"},
      {2125, "AWESOME SHOOTING COLONEL"},
  };
  for (const auto& c : cases) EXPECT_EQ(hosts::flight::VerdictWords(c.score), c.words) << c.score;
}

TEST(LogbookRules, TopLinesShowDateScoreAndVerdictAndMarkThisFlight) {
  std::vector<LogbookEntry> flights;
  for (int n = 0; n < 7; ++n) flights.push_back(Flown(n, 125 * n));
  flights[4].check = Check::Otherwise;
  const std::vector<LogbookEntry> ranked = hosts::flight::ByRank(flights);
  const std::vector<std::string> lines = hosts::flight::TopLines(ranked, flights[5].file);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "    1  2025-03-14 08:06     750  GOOD SHOOTING LEIUTENANT",
                       ">   2  2025-03-14 08:05     625  GOOD SHOOTING LEIUTENANT",
                       "    3  2025-03-14 08:04     500  GOOD SHOOTING LEIUTENANT (replay differs)",
                       "    4  2025-03-14 08:03     375  NOT BAD ROOKIE",
                       "    5  2025-03-14 08:02     250  NOT BAD ROOKIE",
                   }));
  EXPECT_EQ(hosts::flight::RankOf(ranked, flights[5].file), 2);
  EXPECT_EQ(hosts::flight::RankOf(ranked, "korvelin-20250314-235959.flight"), 0);
  // The longest line fits the 79 columns of the window's overlay.
  LogbookEntry longest = Flown(0, 0);
  longest.check = Check::Otherwise;
  EXPECT_LE(hosts::flight::RankedLine(30, longest, true).size(), 79u);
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

TEST(LogbookRules, AFlightsEntryComesFromItsEndLine) {
  const StartTime at{2025, 1, 31, 14, 5, 9};
  const std::string head = "korvelin-script 2\nstart 14:05:09.25\nmouse on\n1.5 move 10 20\n";
  const struct {
    std::string text;
    const char* why;  // "" for an entry
  } cases[] = {
      {head + "61.25 end  # " + Closing(575) + "\n", ""},
      {head + "61.25 end\n", "the end line holds no closing line"},
      {head + "61.25 end  # the flight ended\n", "the end line holds no closing line"},
      {head, "the flight has no end line"},
      {head + "2 fly away\n", "script line 5: unknown command 'fly'"},
      {"", "the flight has no end line"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const auto reading = hosts::flight::ReadFlight(in, "korvelin-20250131-140509.flight", at);
    EXPECT_EQ(reading.why, c.why) << c.text;
    if (*c.why != '\0') continue;
    ASSERT_TRUE(reading.entry);
    EXPECT_EQ(reading.entry->score, 575);
    EXPECT_EQ(reading.entry->closingLine, Closing(575));
    EXPECT_EQ(reading.entry->verdict, "GOOD SHOOTING LEIUTENANT");
    EXPECT_EQ(reading.entry->check, Check::Unchecked);
  }
}

TEST(LogbookRules, TheIndexReadsBackWhatWasWritten) {
  std::vector<LogbookEntry> flights = {Flown(0, 75), Flown(1, 2000), Flown(2, 0)};
  flights[0].check = Check::AsStored;
  flights[2].check = Check::Otherwise;
  const std::string text = hosts::flight::IndexText(flights);
  EXPECT_TRUE(text.starts_with("korvelin-logbook 1\n")) << text;
  const auto read = hosts::flight::ReadIndex(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 3u);
  const std::vector<LogbookEntry> ranked = hosts::flight::ByRank(flights);
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    EXPECT_EQ((*read)[i].file, ranked[i].file);
    EXPECT_EQ(hosts::flight::StartText((*read)[i].started),
              hosts::flight::StartText(ranked[i].started));
    EXPECT_EQ((*read)[i].score, ranked[i].score);
    EXPECT_EQ((*read)[i].closingLine, ranked[i].closingLine);
    EXPECT_EQ((*read)[i].verdict, ranked[i].verdict);
    EXPECT_EQ((*read)[i].check, ranked[i].check);
  }
  EXPECT_TRUE(hosts::flight::ReadIndex("korvelin-logbook 1\n"));  // an empty logbook
}

TEST(LogbookRules, ADamagedIndexIsFoundOut) {
  const std::string good = hosts::flight::IndexText({Flown(0, 75), Flown(1, 2000)});
  const std::string line = Flown(2, 50).file + " unchecked " + Closing(50) + "\n";
  const std::string cases[] = {
      "",
      "korvelin-logbook 2\n" + line,
      "korvelin-logbook 1" + line,
      good.substr(0, good.size() - 1),                                // cut short: no last newline
      good.substr(0, good.size() - 20),                               // cut in the middle of a line
      good + Flown(0, 75).file + " unchecked " + Closing(75) + "\n",  // a flight twice
      good + Flown(2, 50).file + " maybe " + Closing(50) + "\n",
      good + "korvelin-2025.flight unchecked " + Closing(50) + "\n",
      good + Flown(2, 50).file + " unchecked ended=1 score=50\n",
      good + Flown(2, 50).file + "  unchecked " + Closing(50) + "\n",
      good + "\n",
      good + std::string("\0garbage\n", 9),
  };
  for (const std::string& text : cases) EXPECT_FALSE(hosts::flight::ReadIndex(text)) << text;
}

}  // namespace
