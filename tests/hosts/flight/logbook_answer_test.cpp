// The logbook's answer to a host that keeps its flights itself (the page): the flight just flown
// named by the first free name of its start and ranked among the stored ones, the flights listed
// without one, the lines that do not read, the flight the logbook no longer keeps, and a start
// whose every name is taken refused in one line, no stored flight named again.
#include "hosts/flight/logbook_answer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/flight/logbook.h"

namespace {

using Fields = std::vector<std::string>;

std::string Closing(int score) {
  return "ended=1 status=0 seconds=61.250000 phase=ClosingScreen score=" + std::to_string(score);
}

constexpr hosts::flight::StartTime kStart{2025, 3, 14, 8, 0, 0};

std::string Name(int number) {
  return hosts::flight::FlightName(kStart, number);
}

std::string Stored(const std::string& name, int score) {
  return "stored " + name + " " + Closing(score) + "\n";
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

TEST(LogbookAnswer, TheFlightJustFlownTakesTheFirstFreeNameOfItsStartAndIsRanked) {
  const std::string asked = "start 2025-03-14 08:00:00\n" + Stored(Name(1), 100) +
                            Stored(Name(3), 50);  // Name(2) is free: a flight removed since
  const auto lines = Lines(hosts::flight::LogbookAnswer(asked, Closing(200)));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], (Fields{"new", Name(2), "Last flight: 200 points, 1st best of 3 flights"}));
  const auto top = OfKind(lines, "top");
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0][0].rfind("> ", 0), 0u) << "the flight just flown marked: " << top[0][0];
  const auto kept = OfKind(lines, "kept");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], (Fields{Name(2), "2025-03-14 08:00:00", "200",
                             hosts::flight::VerdictWords(200), Closing(200)}));
  EXPECT_EQ(kept[1][0], Name(1));
  EXPECT_EQ(kept[2][0], Name(3));
  EXPECT_TRUE(OfKind(lines, "removed").empty());
}

TEST(LogbookAnswer, WithoutAFlightJustFlownTheStoredOnesAreListedAndTheUnreadNamed) {
  const std::string asked = Stored(Name(1), 75) + Stored(Name(2), 300) + "stored notes.txt " +
                            Closing(10) + "\n" + "stored " + Name(4) + " the machine stopped\n" +
                            "a line of another kind\n";
  for (const std::string& closing : {std::string(), Closing(500)}) {
    // A closing line without a start line names no flight either.
    const auto lines = Lines(hosts::flight::LogbookAnswer(asked, closing));
    EXPECT_TRUE(OfKind(lines, "new").empty()) << closing;
    EXPECT_TRUE(OfKind(lines, "top").empty()) << closing;
    const auto kept = OfKind(lines, "kept");
    ASSERT_EQ(kept.size(), 2u) << closing;
    EXPECT_EQ(kept[0][0], Name(2));
    EXPECT_EQ(kept[1][0], Name(1));
    EXPECT_EQ(OfKind(lines, "unread"),
              (std::vector<Fields>{{"notes.txt", "the name is not a flight's"},
                                   {Name(4), "no closing line"}}));
  }
}

TEST(LogbookAnswer, TheFlightTheLogbookNoLongerKeepsIsRemoved) {
  // Thirty flights of an earlier morning, a minute apart, the older the better: the ten best and,
  // with the flight just flown, the twenty most recent are kept; the one between them goes.
  std::string asked = "start 2025-03-14 08:00:00\n";
  const auto minute = [](int m) { return hosts::flight::FlightName({2025, 2, 1, 8, m, 0}); };
  for (int m = 1; m <= hosts::flight::kMostKept; ++m) asked += Stored(minute(m), 2000 - m);
  const auto lines = Lines(hosts::flight::LogbookAnswer(asked, Closing(5)));
  ASSERT_EQ(OfKind(lines, "new").size(), 1u);
  EXPECT_EQ(OfKind(lines, "kept").size(), static_cast<std::size_t>(hosts::flight::kMostKept));
  EXPECT_EQ(OfKind(lines, "removed"), (std::vector<Fields>{{minute(11)}}));
}

TEST(LogbookAnswer, AStartWhoseEveryNameIsTakenIsRefusedInOneLine) {
  std::string asked = "start 2025-03-14 08:00:00\n";
  for (int n = 1; n <= hosts::flight::kMostFlightNumber; ++n) asked += Stored(Name(n), 100);
  const auto lines = Lines(hosts::flight::LogbookAnswer(asked, Closing(200)));
  EXPECT_EQ(OfKind(lines, "unkept"),
            (std::vector<Fields>{{"every name of its start (2025-03-14 08:00:00) is taken"}}));
  EXPECT_TRUE(OfKind(lines, "new").empty()) << "no stored flight named again";
  for (const Fields& kept : OfKind(lines, "kept")) EXPECT_EQ(kept[2], "100") << kept[0];
}

}  // namespace
