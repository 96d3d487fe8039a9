// The rating: the verdict each score selects, the panel put fresh, the score box reset, the
// silence that lasts until BEGIN on the title panel, and EXIT.
#include "game/flow/rating.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_fixture.h"
#include "game/combat/sortie.h"
#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "game/flow/title_menu.h"
#include "game/scene/sprites.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/sound.h"

namespace {

using testing_support::PhaseLine;

using flow_testing::ChooseAfter;
using flow_testing::ChooseOnPanel;
using flow_testing::FlowTest;
using flow_testing::kOnBegin;
using flow_testing::kOnExit;
using flow_testing::TextLine;
using flow_testing::TracedLine;

// Runs the rating over a cockpit scene as a small program of its own, then checks the trace and a
// copy of the page for what the player sees and hears. The rating waits in the same phase as the
// title panel, so every test has to answer it through host.onRead. After BEGIN, control returns
// from Rating to the caller; after EXIT it goes to the closing screen and does not come back.
// Tests that use RateThenEnd hand over the score in scoreToRate, which must be set before the run.
const std::string kBlank19(19, ' ');

class RatingTest : public FlowTest {};

std::int16_t scoreToRate = 0;

// EndProgram is reached only after BEGIN, since EXIT ends the program inside Rating.
void RateThenEnd() {
  flow_testing::CockpitShown();
  flow::game.score = scoreToRate;
  flow::Rating();
  platform::EndProgram(0);
}

TEST_F(RatingTest, EachScoreSelectsItsVerdictAndTheScoreBoxShowsZerosAgain) {
  // The scores sit on both sides of each step: 125 is the last of the first verdict and 126 the
  // first of the next, then 499/500, 999/1000, 1499/1500 and 1999/2000. Each line is 19 characters
  // wide, the same as the blank rows, and is compared with its spaces.
  const struct {
    std::int16_t score;
    const char* line1;
    const char* line2;
  } cases[] = {
      {0, "   GET YOUR EYES   ", "  CHECKED ROOKIE!  "},
      {125, "   GET YOUR EYES   ", "  CHECKED ROOKIE!  "},
      {126, "     NOT BAD       ", "     ROOKIE        "},
      {150, "     NOT BAD       ", "     ROOKIE        "},
      {499, "     NOT BAD       ", "     ROOKIE        "},
      {500, "   GOOD SHOOTING   ", "     LEIUTENANT    "},
      {999, "   GOOD SHOOTING   ", "     LEIUTENANT    "},
      {1000, "   LOOKING SHARP   ", "      CAPTAIN      "},
      {1499, "   LOOKING SHARP   ", "      CAPTAIN      "},
      {1500, "    OUTSTANDING    ", "      MAJOR        "},
      {1999, "    OUTSTANDING    ", "      MAJOR        "},
      {2000, " AWESOME SHOOTING  ", "      COLONEL      "},
      {2125, " AWESOME SHOOTING  ", "      COLONEL      "},
      {9999, " AWESOME SHOOTING  ", "      COLONEL      "},
  };
  for (const auto& c : cases) {
    host = WithLimit();
    scoreToRate = c.score;
    host.onRead = [](std::string_view phase) {
      if (phase == flow::phase::kAwaitPanelChoice) ChooseOnPanel(kOnBegin);
    };
    ASSERT_TRUE(Run(RateThenEnd).ended);
    const TracedLine* rating = host.First(PhaseLine(flow::phase::kRating));
    ASSERT_NE(rating, nullptr);
    std::vector<std::string> printed;
    // Only text from the rating's start onwards is collected, which keeps the cockpit's own
    // printing out. The whole list is compared, so an extra line or a different order fails as
    // well.
    for (const TracedLine& line : host.lines)
      if (line.seconds >= rating->seconds && line.text.starts_with("text ")) {
        printed.push_back(line.text);
      }
    EXPECT_EQ(printed,
              (std::vector<std::string>{TextLine(7, 31, kBlank19), TextLine(8, 31, c.line1),
                                        TextLine(9, 31, kBlank19), TextLine(10, 31, c.line2),
                                        TextLine(22, 35, "   0000000   ")}))
        << "score " << c.score;
    EXPECT_EQ(flow::game.score, c.score) << "the rating leaves the score to the next take-off";
  }
}

TEST_F(RatingTest, TheVerdictStandsOnAFreshPanelWithRow11AsThePanelDrewIt) {
  platform::Page shown{};
  host.onRead = [&](std::string_view phase) {
    if (phase != flow::phase::kAwaitPanelChoice) return;
    shown = platform::Display().pages[0];
    ChooseOnPanel(kOnBegin);
  };
  // The title panel comes first and prints a credit line in row 11. A rating that reused that
  // panel instead of putting it again would still show the credit there. Each read overwrites the
  // copied page, so the rating's panel is the one that remains.
  ASSERT_TRUE(Run([] {
                flow_testing::CockpitShown();
                flow::TitleMenu();
                // 700 falls in the band from 500 to 999, which gives the verdict line compared
                // below.
                flow::game.score = 700;
                flow::Rating();
                platform::EndProgram(0);
              }).ended);
  // The last panel read was the rating's: row 11 (y 80-87) across the panel is the panel's own.
  const platform::Image& panel = scene::sprites.panel;
  for (int y = 80; y < 88; ++y)
    for (int x = 200; x < 446; ++x)
      ASSERT_EQ(shown[y][x], panel.at(x - 200, y - 40)) << "pixel " << x << "," << y;
  // Rows 7 to 10 from column 31 (x 240-391) show text cells: glyphs over colour 0.
  const std::string line1 = "   GOOD SHOOTING   ";
  for (size_t i = 0; i < line1.size(); ++i) {
    const auto& glyph = platform::Glyph(line1[i]);
    // Columns and rows count from 1 and cells are 8 pixels wide and high: character 0 starts at x
    // 240, character 18 at x 384, and row 8 at y 56.
    const int left = (31 - 1 + static_cast<int>(i)) * 8, top = (8 - 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(shown[top + y][left + x], (glyph[y] >> (7 - x)) & 1 ? 8 : 0) << "character " << i;
  }
}

TEST_F(RatingTest, MusicIsSilentFromTheRatingUntilBeginOnTheTitlePanel) {
  // Counts the panel reads that find the sound queue empty. It is compared with the number of all
  // panel reads at the end, so a single read with something queued fails the test.
  int quietReads = 0;
  host.onRead = [&, choose = ChooseAfter(host, 10, kOnBegin)](std::string_view phase) {
    // Both panels of this run come after the rating's silence: nothing is queued meanwhile.
    if (phase == flow::phase::kAwaitPanelChoice && platform::SoundQueueEntries() == 0) ++quietReads;
    // Called after the queue is checked, so the state counted is the one before this read can
    // choose BEGIN.
    choose(phase);
  };
  host.stopAt = platform::kCyclesPerSecond * 60;
  ASSERT_TRUE(Run([] {
                flow_testing::CockpitShown();
                // A game's drone, as the take-off leaves it.
                platform::musicTrap.Bind(combat::DroneRefill, "DroneRefill", 3);
                // The drone has to be playing with its refill trap on, or the silence checked
                // later would hold without the rating doing anything.
                platform::musicTrap.On();
                platform::PlayMusic("MB MN T180 ML XdroneTune;");
                flow::Delay(4);
                flow::Rating();
                flow::TitleMenu();
                // Gives the idle tune time to sound, so that the last check can find a note after
                // BEGIN.
                flow::Delay(4);
                platform::EndProgram(0);
              }).ended);
  const TracedLine* rating = host.First(PhaseLine(flow::phase::kRating));
  ASSERT_NE(rating, nullptr);
  ASSERT_NE(host.First("note ", 0), nullptr);
  EXPECT_LT(host.First("note ")->seconds, rating->seconds) << "the drone played before";
  const TracedLine* silence = host.First("silence", rating->seconds);
  const TracedLine* off = host.First("trap musicTrap Off", rating->seconds);
  const TracedLine* idle = host.First("music \"MB MN T180 XidleTune;\"", rating->seconds);
  ASSERT_NE(silence, nullptr);
  ASSERT_NE(off, nullptr);
  ASSERT_NE(idle, nullptr);
  // The sound is cut before the trap goes off, and the loop below starts at the cut, so a refill
  // that ran between the two steps would be caught.
  EXPECT_LT(silence->seconds, off->seconds);
  EXPECT_GT(idle->seconds - rating->seconds, 20.0) << "two panels of 10 s each lie between";
  for (const TracedLine& line : host.lines) {
    // Both ends are left out: the first is the silence itself, the second the music line that
    // starts the idle tune.
    if (line.seconds <= silence->seconds || line.seconds >= idle->seconds) continue;
    EXPECT_FALSE(line.text.starts_with("note ") || line.text.starts_with("handler DroneRefill") ||
                 line.text.starts_with("handler IdleRefill") || line.text.starts_with("music "))
        << line.seconds << " " << line.text;
  }
  EXPECT_EQ(quietReads, host.reads[flow::phase::kAwaitPanelChoice]);
  // The clock hand went on moving while the verdict was shown.
  int ticks = 0;
  for (const TracedLine& line : host.All("handler ClockTick"))
    if (line.seconds > rating->seconds && line.seconds < idle->seconds) ++ticks;
  // The stretch counted was shown above to last more than 20 seconds.
  EXPECT_GE(ticks, 19);
  EXPECT_NE(host.First("note ", idle->seconds), nullptr) << "the idle tune starts at BEGIN";
}

TEST_F(RatingTest, ExitOnTheRatingPanelEndsThroughTheClosingNotice) {
  scoreToRate = 300;
  host.onRead = [](std::string_view phase) {
    if (phase == flow::phase::kAwaitPanelChoice) ChooseOnPanel(kOnExit);
  };
  const platform::RunResult result = Run(RateThenEnd);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.exitStatus, 0);
  // RateThenEnd would also end with status 0 after BEGIN, so the last phase and the text mode are
  // what show that EXIT was taken.
  EXPECT_EQ(host.phases.back(), flow::phase::kClosingScreen);
  EXPECT_FALSE(platform::Display().graphics);
  // The search starts at the rating's time, so a score box printed with the cockpit does not
  // count.
  EXPECT_EQ(host.First(TextLine(22, 35, "   0000000   "),
                       host.First(PhaseLine(flow::phase::kRating))->seconds),
            nullptr)
      << "EXIT does not come back to reset the score box";
}

}  // namespace
