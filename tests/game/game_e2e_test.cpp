// Whole games on the headless machine, flown by the test pilot: one game through korvelin-sim to
// the closing notice, two games in process; checked on the trace, the snapshots and the closing
// line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/closing.h"
#include "game/flow/game.h"
#include "hosts/flight/reader.h"
#include "hosts/sim/sim_host.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "sim_folder.h"
#include "test_host.h"

namespace {

using testing_support::PhaseLine;

namespace fs = std::filesystem;

using testing_support::Lines;
using testing_support::ReadFile;

/// The trace without its time stamps.
std::vector<std::string> TraceEvents(const fs::path& path) {
  std::vector<std::string> events;
  for (const std::string& line : Lines(ReadFile(path)))
    events.push_back(line.substr(line.find(' ') + 1));
  return events;
}

size_t Count(const std::vector<std::string>& events, const std::string& prefix, size_t from = 0,
             size_t to = std::string::npos) {
  size_t n = 0;
  for (size_t i = from; i < events.size() && i < to; ++i) n += events[i].starts_with(prefix);
  return n;
}

/// Index of the n-th (0-based) event with this prefix, or npos.
size_t Nth(const std::vector<std::string>& events, const std::string& prefix, int n) {
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].starts_with(prefix) && n-- == 0) return i;
  return std::string::npos;
}

/// The verdict's two lines for a score, from the rating's table.
std::pair<std::string, std::string> VerdictFor(int score) {
  if (score < 126) return {"   GET YOUR EYES   ", "  CHECKED ROOKIE!  "};
  if (score < 500) return {"     NOT BAD       ", "     ROOKIE        "};
  if (score < 1000) return {"   GOOD SHOOTING   ", "     LEIUTENANT    "};
  if (score < 1500) return {"   LOOKING SHARP   ", "      CAPTAIN      "};
  if (score < 2000) return {"    OUTSTANDING    ", "      MAJOR        "};
  return {" AWESOME SHOOTING  ", "      COLONEL      "};
}

/// One game of the trace, from its take-off to its rating's panel.
struct Game {
  int sorties = 0;
  int shotDown = 0;
  int killSum = 0;    // the sum of the points of the traced kills
  int lastScore = 0;  // the score traced with the last kill
  bool runningSum = true;
  std::string verdict1, verdict2;
};

Game GameBetween(const std::vector<std::string>& events, size_t from, size_t to) {
  Game g;
  g.sorties = static_cast<int>(Count(events, PhaseLine(flow::phase::kEndOfSortie), from, to));
  g.shotDown = static_cast<int>(Count(events, "shotdown", from, to));
  for (size_t i = from; i < to && i < events.size(); ++i) {
    int points = 0, score = 0;
    if (std::sscanf(events[i].c_str(), "kill %d %d", &points, &score) == 2) {
      g.killSum += points;
      g.runningSum = g.runningSum && score == g.killSum;
      g.lastScore = score;
    }
    if (events[i].starts_with("text 8 31 ")) g.verdict1 = events[i].substr(10);
    if (events[i].starts_with("text 10 31 ")) g.verdict2 = events[i].substr(11);
  }
  return g;
}

std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}

/// A game the pilot is not shot down in has 17 sorties; one it is shot down in ends there.
void ExpectSortiesAndScore(const Game& g, int gameNumber) {
  SCOPED_TRACE("game " + std::to_string(gameNumber));
  if (g.shotDown == 0) {
    EXPECT_EQ(g.sorties, 17);
  } else {
    EXPECT_EQ(g.shotDown, 1);
    EXPECT_LE(g.sorties, 17);
  }
  EXPECT_TRUE(g.runningSum) << "each kill line carries the score so far";
  EXPECT_EQ(g.lastScore, g.killSum);
  EXPECT_GT(g.killSum, 0) << "the pilot hits something";
  const auto [line1, line2] = VerdictFor(g.killSum);
  EXPECT_EQ(g.verdict1, Quote(line1));
  EXPECT_EQ(g.verdict2, Quote(line2));
}

/// Whether the 8x8 cells from (row, column) of a snapshot's pixels show `text` in colour 8.
bool CellsShow(const std::vector<std::string>& pix, int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = platform::Glyph(text[i]);
    const int left = (column - 1 + static_cast<int>(i)) * 8, top = (row - 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (pix[top + y][left + x] != ((glyph[y] >> (7 - x)) & 1 ? '8' : '0')) return false;
  }
  return true;
}

class GameE2eTest : public testing_support::SimFolderTest {};

TEST_F(GameE2eTest, ThePilotPlaysOneGameToTheRatingAndLeavesThroughTheClosingNotice) {
  const auto run = Sim("--pilot 1 --trace " + (dir / "trace").string(),
                       "0 on TitleMenu snap title\n0 on Rating snap rating\n");
  ASSERT_EQ(run.status, 0) << run.err;

  std::smatch m;
  const std::string& out = run.out;
  ASSERT_TRUE(std::regex_match(
      out, m, std::regex("ended=1 status=0 seconds=[0-9.]+ phase=ClosingScreen score=([0-9]+)\n")))
      << out;
  const int score = std::stoi(m[1]);

  const auto events = TraceEvents(dir / "trace");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "exit 0");
  EXPECT_EQ(Count(events, PhaseLine(flow::phase::kTakeOff)), 1u);
  EXPECT_EQ(Count(events, PhaseLine(flow::phase::kRating)), 1u);
  const Game game =
      GameBetween(events, Nth(events, PhaseLine(flow::phase::kTakeOff), 0), events.size());
  ExpectSortiesAndScore(game, 1);
  EXPECT_EQ(game.killSum, score);
  EXPECT_EQ(Count(events, PhaseLine(flow::phase::kEvaderPass)), static_cast<size_t>(game.sorties));

  // The closing notice on the text screen.
  const auto rows = Lines(ReadFile(dir / "final.txt"));
  ASSERT_GE(rows.size(), flow::kClosingNotice.size());
  for (size_t i = 0; i < flow::kClosingNotice.size(); ++i) {
    std::string expected(flow::kClosingNotice[i]);
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(rows[i], expected) << "line " << i + 1;
  }

  // The two panels as the player saw them, cursor shown between the labels.
  for (const char* name : {"title-1", "rating-1"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(dir / (std::string(name) + ".png")));
    const auto state = Json(name);
    EXPECT_EQ(state["phase"], flow::phase::kAwaitPanelChoice);
    EXPECT_EQ(state["cursorShown"], true);
    EXPECT_EQ(state["mouse"]["x"], 310);
    EXPECT_EQ(state["mouse"]["y"], 97);
    EXPECT_EQ(state["mouse"]["limits"], nlohmann::json({215, 90, 420, 99}));
    EXPECT_EQ(state["traps"]["musicTrap"]["state"], "Off");
  }
  const auto title = Lines(ReadFile(dir / "title-1.pix"));
  const auto rating = Lines(ReadFile(dir / "rating-1.pix"));
  ASSERT_EQ(title.size(), 200u);
  ASSERT_EQ(rating.size(), 200u);
  EXPECT_TRUE(CellsShow(title, 8, 33, "   KORVELIN   "));
  EXPECT_TRUE(CellsShow(title, 7, 33, std::string(14, ' ')));
  EXPECT_TRUE(CellsShow(rating, 8, 31, VerdictFor(score).first));
  EXPECT_TRUE(CellsShow(rating, 10, 31, VerdictFor(score).second));
  EXPECT_EQ(Json("rating-1")["state"]["score"], score);
}

TEST_F(GameE2eTest, ASecondGameAfterBeginOnTheRatingStartsAfreshAt20SecondPasses) {
  std::istringstream script("0 on EvaderPass snap evader\n");
  const auto parsed = hosts::flight::ParseScript(script);
  ASSERT_FALSE(parsed.error);
  hosts::sim::SimOptions options;
  options.outDir = dir.string();
  options.tracePath = (dir / "trace").string();
  options.pilotGames = 2;
  const auto result = hosts::sim::RunSim(options, parsed);
  platform::SetSoundRendering(true);  // RunSim without a sound file leaves rendering off
  ASSERT_TRUE(result.error.empty()) << result.error;
  ASSERT_TRUE(result.run.ended);
  EXPECT_EQ(result.run.exitStatus, 0);
  EXPECT_EQ(result.phase, flow::phase::kClosingScreen);

  const auto events = TraceEvents(dir / "trace");
  const size_t takeOff1 = Nth(events, PhaseLine(flow::phase::kTakeOff), 0);
  const size_t rating1 = Nth(events, PhaseLine(flow::phase::kRating), 0);
  const size_t takeOff2 = Nth(events, PhaseLine(flow::phase::kTakeOff), 1);
  const size_t rating2 = Nth(events, PhaseLine(flow::phase::kRating), 1);
  ASSERT_TRUE(takeOff1 < rating1 && rating1 < takeOff2 && takeOff2 < rating2);
  EXPECT_EQ(Count(events, PhaseLine(flow::phase::kTakeOff)), 2u);
  const Game first = GameBetween(events, takeOff1, takeOff2);
  const Game second = GameBetween(events, takeOff2, events.size());
  ExpectSortiesAndScore(first, 1);
  ExpectSortiesAndScore(second, 2);
  EXPECT_EQ(second.killSum, result.score);

  // From the rating's BEGIN the title panel opens; only its BEGIN leads to the take-off.
  std::vector<std::string> between;
  for (size_t i = rating1; i <= takeOff2; ++i)
    if (events[i].starts_with("phase ")) between.push_back(events[i]);
  EXPECT_EQ(between,
            (std::vector<std::string>{
                PhaseLine(flow::phase::kRating), PhaseLine(flow::phase::kOpenPanel),
                PhaseLine(flow::phase::kAwaitPanelChoice), PhaseLine(flow::phase::kTitleMenu),
                PhaseLine(flow::phase::kOpenPanel), PhaseLine(flow::phase::kAwaitPanelChoice),
                PhaseLine(flow::phase::kTakeOff)}));
  const size_t idle2 = Nth(events, "music \"MB MN T180 XidleTune;\"", 1);
  ASSERT_LT(idle2, takeOff2);
  EXPECT_EQ(Count(events, "note ", rating1, idle2), 0u) << "silent from the rating to BEGIN";

  // Each game's first evader comes at y 75 with 20 s passes; the next at 35; the last pass 4 s.
  const int perGame = first.sorties;
  const struct {
    int snapshot;
    int enemyY;
    double passSeconds;
  } evaders[] = {{1, 75, 20},
                 {2, 35, 19},
                 {perGame, -1, 20.0 - (perGame - 1)},
                 {perGame + 1, 75, 20},
                 {perGame + 2, 35, 19}};
  for (const auto& e : evaders) {
    const auto state = Json("evader-" + std::to_string(e.snapshot))["state"];
    if (e.enemyY >= 0) {
      EXPECT_EQ(state["enemyY"], e.enemyY) << "evader " << e.snapshot;
    }
    EXPECT_EQ(state["passSeconds"], e.passSeconds) << "evader " << e.snapshot;
  }
  EXPECT_EQ(Json("evader-" + std::to_string(perGame + 1))["state"]["score"], 0);
}

}  // namespace
