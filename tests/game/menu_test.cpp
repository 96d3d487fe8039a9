// The title panel and the BEGIN/EXIT choice: where a click counts, held buttons, the scene saved
// under the panel, the cursor set at every opening, and the title text as it stands on the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flow_fixture.h"
#include "game/flow/closing.h"
#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "game/flow/title_menu.h"
#include "game/scene/sprites.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using flow_testing::ChooseOnPanel;
using flow_testing::FlowTest;
using flow_testing::kOnBegin;
using flow_testing::TextLine;
using flow_testing::TracedLine;
using platform::button::kLeft;
using platform::button::kRight;
using testing_support::PhaseLine;

// Runs the whole program, or just two openings of the panel, on the emulated machine and checks
// the screen page, the mouse driver and the trace. Input comes from inside the run: host.onRead is
// called at each read with the current phase, so a click, key or pointer move lands while the
// panel is waiting. RunToChoice reduces a run to one Outcome, and the tests then look at the
// phases, reads and lines the host recorded. Hooks have to be in place before the run starts, and
// a test with several cases begins each one with a new host.
enum class Outcome { Begin, Exit, Nothing };

const char* Name(Outcome o) {
  switch (o) {
    case Outcome::Begin:
      return "BEGIN";
    case Outcome::Exit:
      return "EXIT";
    case Outcome::Nothing:
      return "nothing";
  }
  // Reached only by a value outside the enum; the switch has a case for every enumerator.
  return "?";
}

class MenuTest : public FlowTest {
 protected:
  // Runs the whole program until the take-off starts, the program ends or 8 emulated seconds
  // (the title menu opens at about 3.5 s).
  Outcome RunToChoice() {
    // There are two ways to stop from outside: the take-off phase after BEGIN, and the time limit
    // for a click that chooses nothing, which would otherwise leave the panel waiting for good.
    host.stopOnPhase = flow::phase::kTakeOff;
    host.stopAt = platform::kCyclesPerSecond * 8;
    const platform::RunResult result = Run(flow::Program);
    // Only a program that ended by itself counts as Exit. A run stopped by the host, at the
    // take-off or at the limit, comes back with ended false.
    if (result.ended) {
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(host.phases.back(), flow::phase::kClosingScreen);
      return Outcome::Exit;
    }
    // The last phase tells the two outside stops apart: take-off means BEGIN was chosen, anything
    // else means the time ran out.
    return host.phases.back() == flow::phase::kTakeOff ? Outcome::Begin : Outcome::Nothing;
  }
};

TEST_F(MenuTest, AClickCountsLeftOf288AndRightOf330WithEitherButton) {
  // The pairs 287/288 and 330/331 stand on both sides of the gap's edges, so 288 to 330 inclusive
  // choose nothing. 215 and 420 are the ends of the range the pointer is held to.
  const struct {
    int x;
    int button;
    Outcome expected;
  } cases[] = {
      {215, kLeft, Outcome::Begin},    {287, kLeft, Outcome::Begin},
      {288, kLeft, Outcome::Nothing},  {310, kLeft, Outcome::Nothing},
      {330, kLeft, Outcome::Nothing},  {331, kLeft, Outcome::Exit},
      {420, kLeft, Outcome::Exit},     {287, kRight, Outcome::Begin},
      {288, kRight, Outcome::Nothing}, {330, kRight, Outcome::Nothing},
      {331, kRight, Outcome::Exit},
  };
  for (const auto& c : cases) {
    // A new host drops the phases and read counts of the case before, which would otherwise spoil
    // phases.back() and the count of reads below.
    host = WithLimit();
    host.onRead = [&](std::string_view phase) {
      if (phase == flow::phase::kAwaitPanelChoice) ChooseOnPanel(c.x, c.button);
    };
    const Outcome got = RunToChoice();
    EXPECT_EQ(got, c.expected) << "x " << c.x << " button " << c.button << ": " << Name(got);
    // The cursor shows while the panel waits and is hidden once a label is chosen.
    if (c.expected == Outcome::Nothing) {
      EXPECT_TRUE(platform::MouseCursorShown());
      EXPECT_GT(host.reads[flow::phase::kAwaitPanelChoice], 1000)
          << "the held button was read all along";
    }
    if (c.expected == Outcome::Begin) {
      EXPECT_FALSE(platform::MouseCursorShown());
    }
  }
}

TEST_F(MenuTest, AButtonHeldAsThePanelOpensChoosesOnlyOnceSlidOntoALabel) {
  // Long enough to show that a button already down chooses nothing by itself while the pointer
  // rests between the labels.
  constexpr int kReadsInTheGap = 300;
  const struct {
    int button;
    int slideTo;
    Outcome expected;
  } cases[] = {
      {kLeft, 250, Outcome::Begin},
      {kLeft, 380, Outcome::Exit},
      {kRight, 287, Outcome::Begin},
      {kLeft | kRight, 331, Outcome::Exit},
  };
  for (const auto& c : cases) {
    host = WithLimit();
    // The button goes down once and is never released, so the choice has to come from its held
    // state and not from a new press.
    atStart = [&] { platform::MouseButton(c.button, true); };
    int reads = 0;
    host.onRead = [&](std::string_view phase) {
      if (phase != flow::phase::kAwaitPanelChoice) return;
      // The panel put the cursor at (310, 97) in the gap; the button has been down since start.
      if (reads == 0) {
        EXPECT_EQ(platform::MouseDriver().x, 310);
      }
      // Reads 1 to 300 leave the pointer in the gap; the 301st moves it onto the label before that
      // same read takes its values. The total of 301 checked below depends on this order.
      if (++reads > kReadsInTheGap) platform::MouseMovedTo(c.slideTo, 95);
    };
    EXPECT_EQ(RunToChoice(), c.expected) << "slide to " << c.slideTo;
    EXPECT_EQ(reads, kReadsInTheGap + 1) << "chosen at the first read on the label";
  }
}

TEST_F(MenuTest, EscOnThePanelEndsThroughTheClosingScreen) {
  host.onRead = [](std::string_view phase) {
    if (phase == flow::phase::kAwaitPanelChoice) platform::KeyPress(platform::kScanEsc, 0);
  };
  // RunToChoice has already checked the exit status and that the closing screen was the last
  // phase, so only the return to text mode is left to check.
  EXPECT_EQ(RunToChoice(), Outcome::Exit);
  EXPECT_FALSE(platform::Display().graphics);
}

TEST_F(MenuTest, ClosingTheWindowWhileTheClosingScreenRunsDoesNotRunItAgain) {
  const struct {
    const char* way;  // how the closing screen began
    std::function<void()> onThePanel;
  } ways[] = {
      {"EXIT", [] { flow_testing::ChooseOnPanel(flow_testing::kOnExit); }},
      {"Esc", [] { platform::KeyPress(platform::kScanEsc, 0); }},
      {"the window closed", [] { platform::RequestClose(); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    host = WithLimit();
    // Capturing w by reference holds because the run finishes within this pass of the loop.
    host.onRead = [&w](std::string_view phase) {
      if (phase == flow::phase::kAwaitPanelChoice) w.onThePanel();
    };
    // The close request arrives as the closing screen is entered, at the point where it could
    // start the same screen again.
    host.onPhase = [](std::string_view name) {
      if (name == flow::phase::kClosingScreen) platform::RequestClose();
    };
    EXPECT_EQ(RunToChoice(), Outcome::Exit);
    EXPECT_EQ(host.Entered(flow::phase::kClosingScreen), 1);
    const TracedLine* closing = host.First(PhaseLine(flow::phase::kClosingScreen));
    ASSERT_NE(closing, nullptr);
    int noticeLines = 0;
    // Each text line from the closing screen's start onwards adds 1, so a notice printed twice
    // would give 30 and one cut short fewer than 15.
    for (const TracedLine& line : host.lines)
      noticeLines += line.seconds >= closing->seconds && line.text.starts_with("text ");
    EXPECT_EQ(noticeLines, 15) << "the notice printed once, every line";
    EXPECT_FALSE(platform::Display().graphics);
  }
}

// ---- The scene under the panel and the cursor, at every opening -------------------------------

constexpr platform::Point kPanelAt{200, 40};
// On the screen this is x 200 to 445 and y 40 to 125; both marks painted by
// TwoOpeningsOverDifferentScenes lie within it.
constexpr int kPanelW = 246, kPanelH = 86;

using Rect = std::vector<std::uint8_t>;

// Reads row by row, in the same order as PanelImage, so the two results can be compared directly.
Rect PanelRect() {
  Rect r;
  const platform::Page& page = platform::Display().pages[0];
  for (int y = 0; y < kPanelH; ++y)
    for (int x = 0; x < kPanelW; ++x) r.push_back(page[kPanelAt.y + y][kPanelAt.x + x]);
  return r;
}

// Uses the sprite's own size, so a panel that is not 246 by 86 gives a different length and the
// comparison fails.
Rect PanelImage() {
  const platform::Image& panel = scene::sprites.panel;
  Rect r;
  for (int y = 0; y < panel.height; ++y)
    for (int x = 0; x < panel.width; ++x) r.push_back(panel.at(x, y));
  return r;
}

Rect beforeOpening[2], afterClosing[2];

void TwoOpeningsOverDifferentScenes() {
  flow_testing::CockpitShown();
  for (int i = 0; i < 2; ++i) {
    // Something new under the panel each time: a red mark, then a yellow one elsewhere.
    if (i == 0) platform::FillBox({205, 45}, {235, 60}, 4);
    // The red mark is still there, so the second scene has both. A scene saved only at the first
    // opening would come back without the yellow one.
    if (i == 1) platform::FillBox({400, 100}, {440, 122}, 14);
    // A shape left spoiled: the opening must build and pack it again.
    flow::game.cursorRows = "1";
    flow::game.cursorRecord = {};
    // Taken after the mark is painted and before the panel covers it; the copy after
    // AwaitPanelChoice must match it pixel for pixel.
    beforeOpening[i] = PanelRect();
    flow::OpenPanel();
    flow::AwaitPanelChoice();
    afterClosing[i] = PanelRect();
  }
  platform::EndProgram(0);
}

TEST_F(MenuTest, EveryOpeningSavesTheSceneAnewAndSetsTheCursorAgain) {
  int openReads = 0;
  host.onRead = [&](std::string_view phase) {
    if (phase != flow::phase::kAwaitPanelChoice) return;
    // Each opening is answered at its first read, so the total of 2 checked at the end stands for
    // two openings.
    ++openReads;
    EXPECT_EQ(PanelRect(), PanelImage()) << "the panel stands over the scene while it waits";
    const platform::MouseDriverState& mouse = platform::MouseDriver();
    EXPECT_EQ(mouse.hotX, 7);
    EXPECT_EQ(mouse.hotY, 1);
    EXPECT_EQ(mouse.screenMask[1], 0xFEFF);
    EXPECT_EQ(mouse.cursorMask[10], 0xE38E);
    // The program left a single character here and cleared the record, so these values can only
    // come from a shape built again at this opening.
    EXPECT_EQ(flow::game.cursorRows.size(), 512u);
    EXPECT_EQ((std::vector<int>{flow::game.cursorRecord[0], flow::game.cursorRecord[1],
                                flow::game.cursorRecord[2], flow::game.cursorRecord[5]}),
              (std::vector<int>{7, 1, 0xFF, 0xFE}));
    EXPECT_EQ(mouse.xMin, 215);
    EXPECT_EQ(mouse.xMax, 420);
    EXPECT_EQ(mouse.yMin, 90);
    EXPECT_EQ(mouse.yMax, 99);
    ChooseOnPanel(kOnBegin);
  };
  const platform::RunResult result = Run(TwoOpeningsOverDifferentScenes);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(openReads, 2);
  // If both scenes were alike, a stale saved copy would pass the comparison below.
  EXPECT_NE(beforeOpening[0], beforeOpening[1]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(afterClosing[i], beforeOpening[i]) << "opening " << i + 1;
}

// ---- The title text --------------------------------------------------------------------------

TEST_F(MenuTest, TheTitleStandsAtColumn33WithRows7And9PrintedBlank) {
  // The page is copied while the panel waits, because choosing a label puts the scene back.
  platform::Page shown{};
  host.onRead = [&](std::string_view phase) {
    if (phase != flow::phase::kAwaitPanelChoice) return;
    shown = platform::Display().pages[0];
    ChooseOnPanel(kOnBegin);
  };
  ASSERT_EQ(RunToChoice(), Outcome::Begin);

  // Rows 7 and 9, columns 33-46: blank cells, colour 0 where the panel's face was.
  const platform::Image& panel = scene::sprites.panel;
  // A row r covers y (r - 1) * 8 to r * 8 - 1, so row 7 is y 48 to 55; columns 33 to 46 are x 256
  // to 367.
  for (int row : {7, 9}) {
    int faceCovered = 0;
    for (int y = (row - 1) * 8; y < row * 8; ++y)
      for (int x = 32 * 8; x < 46 * 8; ++x) {
        ASSERT_EQ(shown[y][x], 0) << "row " << row << " pixel " << x << "," << y;
        if (panel.at(x - kPanelAt.x, y - kPanelAt.y) != 0) ++faceCovered;
      }
    // If the panel were already 0 throughout the row, the check for zeros would prove nothing.
    EXPECT_GT(faceCovered, 0) << "row " << row << " covers some of the panel";
  }

  // The five lines in order, each 14 characters at column 33; the two credit lines centred.
  std::vector<std::string> printed;
  for (const auto& line : host.All("text ")) {
    if (line.text.starts_with("text 7 33") || line.text.starts_with("text 8 33") ||
        line.text.starts_with("text 9 33") || line.text.starts_with("text 10 33") ||
        line.text.starts_with("text 11 33"))
      printed.push_back(line.text);
  }
  ASSERT_EQ(printed.size(), 5u);
  EXPECT_EQ(printed[0], TextLine(7, 33, std::string(14, ' ')));
  EXPECT_EQ(printed[1], TextLine(8, 33, "   KORVELIN   "));
  EXPECT_EQ(printed[2], TextLine(9, 33, std::string(14, ' ')));
  for (int i : {3, 4}) {
    const std::string row = std::to_string(7 + i);
    // Cuts off the prefix and the closing quote. For row 10 the prefix has 12 characters, so a
    // traced line of 27 leaves 27 - 12 - 1 = 14.
    const std::string credit =
        printed[i].substr(("text " + row + " 33 \"").size(),
                          printed[i].size() - ("text " + row + " 33 \"").size() - 1);
    ASSERT_EQ(credit.size(), 14u) << printed[i];
    EXPECT_TRUE(printed[i].starts_with("text " + row + " 33")) << printed[i];
    const size_t lead = credit.find_first_not_of(' ');
    ASSERT_NE(lead, std::string::npos) << "a credit line has text";
    const size_t trail = credit.size() - 1 - credit.find_last_not_of(' ');
    // The lengths are unsigned, so the smaller is taken from the larger to avoid wrapping. A
    // 9-character credit with 2 blanks before it and 3 after differs by 1 and passes.
    EXPECT_LE(lead > trail ? lead - trail : trail - lead, 1u) << "centred: " << credit;
    EXPECT_GE(lead, 1u);
  }
}

TEST_F(MenuTest, MusicTrapIsOffOnThePanelAndOnWithTheIdleTuneFromBegin) {
  host.onRead = [&](std::string_view phase) {
    if (phase != flow::phase::kAwaitPanelChoice) return;
    EXPECT_EQ(platform::musicTrap.state(), platform::TrapState::Off);
    ChooseOnPanel(kOnBegin);
  };
  ASSERT_EQ(RunToChoice(), Outcome::Begin);
  EXPECT_EQ(platform::musicTrap.state(), platform::TrapState::On);
  EXPECT_EQ(platform::musicTrap.parameter(), 3);
  const auto* on = host.First("trap musicTrap On");
  // This is the first music line of the whole run, so the check on its text also shows that no
  // other tune was started before BEGIN.
  const auto* music = host.First("music ");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->text, "music \"MB MN T180 XidleTune;\"");
  EXPECT_LE(on->seconds, music->seconds);
  // passStart is the moment of BEGIN: the cursor is hidden just before it.
  EXPECT_NEAR(flow::game.passStart - 43200.0, on->seconds, 0.01);
}

}  // namespace
