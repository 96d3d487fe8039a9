// The emulated mouse driver's register protocol, its host side, and the program's mouse routines.
//
//   1. The test host playing the physical mouse, and the fixture
//   2. The driver: functions 0-4, 7-9, others, no driver, host side, drawing
//   3. The program's routines over it
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/flow/game_state.h"
#include "game/mouse/cursor.h"
#include "game/mouse/mouse_calls.h"
#include "one_colour_page.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "test_host.h"

namespace {

using flow::game;
using platform::MouseDriver;
using platform::MouseInterrupt;

// ---- 1. Host and fixture ---------------------------------------------------------------------

/// Lives as long as the test program, since the machine keeps a pointer to its host.
testing_support::TestHost& TheHand() {
  static testing_support::TestHost host;
  return host;
}

/// Mouse reads of the program since the machine was started.
int Reads() {
  return static_cast<int>(TheHand().readTimes.size());
}

// The zero defaults let a test name only the registers that matter, so Call({3}) is function 3
// with BX, CX and DX at 0. The defaulted equality compares all four, so each expectation also
// proves which registers were left alone.
struct Registers {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  friend bool operator==(const Registers&, const Registers&) = default;
};

// Lets a failed EXPECT_EQ print the registers by name.
std::ostream& operator<<(std::ostream& out, const Registers& r) {
  return out << "AX " << r.ax << " BX " << r.bx << " CX " << r.cx << " DX " << r.dx;
}

// MouseInterrupt changes its arguments in place. Working on a by-value copy keeps the caller's
// input intact, so a test can compare the answer with what it passed in.
Registers Call(Registers r, const std::uint8_t* dataSegment = nullptr) {
  MouseInterrupt(r.ax, r.bx, r.cx, r.dx, dataSegment);
  return r;
}

// Each test begins on a freshly started machine with the driver installed. A test that needs it
// absent calls Start(false) in its body, which starts the machine again. The host is shared by all
// the tests, so it is made to forget both before a start and after a test.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  void TearDown() override { TheHand().Forget(); }

  static void Start(bool installed) {
    TheHand().Forget();
    platform::MachineConfig config;
    config.mouseInstalled = installed;
    platform::StartMachine(TheHand(), config);
  }
};

// ---- 2. The driver ---------------------------------------------------------------------------

using MouseDriverTest = MouseTest;

// The cursor, both ranges and the position are first moved off their defaults, so each value
// checked afterwards must come from function 0 itself.
TEST_F(MouseDriverTest, ResetAnswersAndRestoresHiddenCentredFullScreen) {
  Call({1, 0, 0, 0});
  Call({7, 0, 100, 200});
  Call({8, 0, 10, 20});
  Call({4, 0, 150, 15});
  ASSERT_TRUE(platform::MouseCursorShown());

  // Reset answers in AX and BX only; the odd values in CX and DX must come through unchanged.
  EXPECT_EQ(Call({0, 0, 123, -45}), (Registers{-1, 2, 123, -45}));
  const platform::MouseDriverState& d = MouseDriver();
  EXPECT_EQ(d.shown, -1);
  EXPECT_FALSE(platform::MouseCursorShown());
  EXPECT_EQ(d.x, 320);
  EXPECT_EQ(d.y, 100);
  EXPECT_EQ(d.xMin, 0);
  EXPECT_EQ(d.xMax, 639);
  EXPECT_EQ(d.yMin, 0);
  EXPECT_EQ(d.yMax, 199);
}

// The flag starts at -1, and the cursor shows only at 0. Showing adds 1 but stops at 0, while
// hiding subtracts 1 with no floor in these steps: -1, 0, 0, -1, -2, -1, 0. The rows depend on
// each other, so their order matters.
TEST_F(MouseDriverTest, ShowAndHideCountTheCursorFlag) {
  struct Step {
    std::int16_t function;
    int flag;
    bool shown;
  };
  const std::vector<Step> steps = {
      {1, 0, true},   {1, 0, true},    // showing twice stays at 0
      {2, -1, false}, {2, -2, false},  // hiding twice needs two shows
      {1, -1, false}, {1, 0, true},
  };
  EXPECT_EQ(MouseDriver().shown, -1);
  for (const Step& step : steps) {
    EXPECT_EQ(Call({step.function, 5, 6, 7}), (Registers{step.function, 5, 6, 7}));
    EXPECT_EQ(MouseDriver().shown, step.flag);
    EXPECT_EQ(platform::MouseCursorShown(), step.shown);
  }
}

// The position and buttons change inside the host's read callback. They can appear in the answer
// only if the driver calls the host before it fills the registers. BX 6 is right (2) plus middle
// (4).
TEST_F(MouseDriverTest, ReadAsksTheHostFirstThenReportsButtonsAndPosition) {
  TheHand().onRead = [](std::string_view) {
    platform::MouseMovedTo(17, 33);
    platform::MouseButton(platform::button::kRight, true);
    platform::MouseButton(platform::button::kMiddle, true);
  };
  const Registers r = Call({3, 0, 500, 150});
  EXPECT_EQ(Reads(), 1);
  EXPECT_EQ(r, (Registers{3, 6, 17, 33}));
}

// Function 4 clamps the stored position but hands the registers back as given, so the caller isn't
// told of the clamping. The cases step one past each limit, then use the 16-bit extremes.
TEST_F(MouseDriverTest, MoveToIsClampedToTheRange) {
  struct Case {
    std::int16_t x, y;
    int expectX, expectY;
  };
  const std::vector<Case> cases = {
      {300, 80, 300, 80}, {99, 80, 100, 80},    {501, 80, 500, 80},
      {300, 9, 300, 10},  {300, 121, 300, 120}, {-32768, 32767, 100, 120},
  };
  Call({7, 0, 100, 500});
  Call({8, 0, 10, 120});
  for (const Case& c : cases) {
    EXPECT_EQ(Call({4, 0, c.x, c.y}), (Registers{4, 0, c.x, c.y}));
    EXPECT_EQ(MouseDriver().x, c.expectX) << c.x;
    EXPECT_EQ(MouseDriver().y, c.expectY) << c.y;
  }
}

// Setting a range also clamps the current position at once. From the start at 320, 100, x already
// lies in 215 to 420 and stays, while y drops to 99. Later 400 to 420 lifts x to 400, and 5 to 9
// lowers y to 9.
TEST_F(MouseDriverTest, RangesAreOrderedAndPullThePositionIn) {
  Call({7, 0, 420, 215});  // the wrong way round
  EXPECT_EQ(MouseDriver().xMin, 215);
  EXPECT_EQ(MouseDriver().xMax, 420);
  EXPECT_EQ(MouseDriver().x, 320);
  Call({8, 0, 99, 90});
  EXPECT_EQ(MouseDriver().yMin, 90);
  EXPECT_EQ(MouseDriver().yMax, 99);
  EXPECT_EQ(MouseDriver().y, 99);
  Call({7, 0, 400, 420});
  EXPECT_EQ(MouseDriver().x, 400);
  Call({8, 0, 5, 9});
  EXPECT_EQ(MouseDriver().y, 9);
  EXPECT_EQ(Call({3}), (Registers{3, 0, 400, 9}));
}

TEST_F(MouseDriverTest, CursorShapeIsReadLittleEndianAtTheUnsignedOffset) {
  // DX 0x9000 is negative as a signed value; the driver still reads 36864 bytes in.
  std::vector<std::uint8_t> segment(0x10000, 0xEE);
  // Row i is stored as the bytes i and 0x80 + i, which make the word 0x8000 + 0x101 * i. For i =
  // 17 the bytes 0x11 and 0x91 give 0x9111. The 0xEE filler can't produce any expected word, so a
  // read from elsewhere fails.
  const std::size_t offset = 0x9000;
  for (int i = 0; i < 32; ++i) {
    segment[offset + 2 * i] = static_cast<std::uint8_t>(i);             // low byte first
    segment[offset + 2 * i + 1] = static_cast<std::uint8_t>(0x80 + i);  // then high
  }
  const Registers in{9, 3, 12, static_cast<std::int16_t>(0x9000)};
  EXPECT_EQ(Call(in, segment.data()), in);
  const platform::MouseDriverState& d = MouseDriver();
  EXPECT_EQ(d.hotX, 3);
  EXPECT_EQ(d.hotY, 12);
  // The 32 words are two masks in a row: 0 to 15 are the screen mask, 16 to 31 the cursor mask.
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(d.screenMask[row], 0x8000 + 0x101 * row) << row;
    EXPECT_EQ(d.cursorMask[row], 0x8000 + 0x101 * (16 + row)) << row;
  }
}

TEST_F(MouseDriverTest, OtherFunctionsDoNothing) {
  Call({4, 0, 50, 60});
  // This must be a copy, not a reference, or it could follow the driver's live state and the
  // comparisons below would prove nothing.
  const platform::MouseDriverState before = MouseDriver();
  // 0x100 has a zero low byte, so it would act as a reset if only that byte chose the function.
  // The position set above is off centre so that a reset would show.
  for (std::int16_t function : {5, 6, 10, 36, -1, 0x100}) {
    const Registers in{function, 11, 22, 33};
    EXPECT_EQ(Call(in), in);
  }
  const platform::MouseDriverState& after = MouseDriver();
  EXPECT_EQ(after.shown, before.shown);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.xMin, before.xMin);
  EXPECT_EQ(after.yMax, before.yMax);
  EXPECT_EQ(after.hotX, before.hotX);
}

// A caller can tell that the driver is absent because function 0 leaves AX at 0 instead of -1.
// Function 3 must not ask the host either, hence the count of 0 reads.
TEST_F(MouseDriverTest, WithoutADriverEveryCallLeavesTheRegisters) {
  Start(false);
  std::vector<std::uint8_t> segment(0x10000, 0xFF);
  for (std::int16_t function : {0, 1, 2, 3, 4, 7, 8, 9}) {
    const Registers in{function, 4, 5, 6};
    EXPECT_EQ(Call(in, segment.data()), in) << "function " << function;
  }
  EXPECT_EQ(Reads(), 0);
  EXPECT_FALSE(platform::MouseCursorShown());
}

// Movement from the host is clamped like function 4, and relative moves start from the clamped
// position. After 100 + 150 stops at 200, moving by -30 gives 170, not 220.
TEST_F(MouseDriverTest, TheHandMovesWithinTheRangeAndHoldsButtons) {
  Call({7, 0, 100, 200});
  Call({8, 0, 50, 60});
  platform::MouseMovedTo(0, 1000);
  EXPECT_EQ(Call({3}), (Registers{3, 0, 100, 60}));
  platform::MouseMovedBy(150, -5);
  EXPECT_EQ(Call({3}), (Registers{3, 0, 200, 55}));
  platform::MouseMovedBy(-30, -30);
  EXPECT_EQ(Call({3}), (Registers{3, 0, 170, 50}));

  struct Press {
    int bit;
    bool down;
    std::int16_t held;
  };
  // BX is a running set of held bits: left 1, right 2, middle 4. Pressing right again while it is
  // held leaves 2, so a press sets its bit and neither adds nor toggles.
  const std::vector<Press> presses = {
      {platform::button::kLeft, true, 1},    {platform::button::kMiddle, true, 5},
      {platform::button::kRight, true, 7},   {platform::button::kLeft, false, 6},
      {platform::button::kMiddle, false, 2}, {platform::button::kRight, true, 2},
      {platform::button::kRight, false, 0},
  };
  for (const Press& p : presses) {
    platform::MouseButton(p.bit, p.down);
    EXPECT_EQ(Call({3}).bx, p.held) << "bit " << p.bit << (p.down ? " down" : " up");
  }
}

TEST_F(MouseDriverTest, DrawsOnlyWhenShown) {
  // With both masks all 0, each covered pixel becomes colour 0, which stands out from the page's
  // 9. The hot spot 0, 0 puts the block's upper left corner on the starting position 320, 100.
  std::vector<std::uint8_t> segment(64, 0);
  Call({9, 0, 0, 0}, segment.data());
  platform::Page page = testing_support::OneColourPage(9);
  platform::DrawMouseCursor(page);
  EXPECT_EQ(page[100][320], 9);
  Call({1});
  platform::DrawMouseCursor(page);
  EXPECT_EQ(page[100][320], 0);
  Call({2});
  page[100][320] = 9;
  platform::DrawMouseCursor(page);
  EXPECT_EQ(page[100][320], 9);
}

TEST_F(MouseDriverTest, ClipsTheCursorAtTheScreenEdges) {
  // Screen mask all 0 and only the left column in the cursor mask: the block turns 0 with a
  // white left edge, so every pixel of it that lands on the screen changes.
  std::vector<std::uint8_t> segment(64, 0);
  // The cursor mask starts at byte 32 and words are low byte first, so 0x80 in the odd byte sets
  // bit 15, the leftmost column.
  for (int i = 0; i < 16; ++i) segment[32 + 2 * i + 1] = 0x80;
  struct Case {
    std::int16_t hotX, hotY;
    int x, y;
    int visibleColumns, visibleRows;
    bool leftEdgeVisible;
  };
  // The block's upper left corner is the position minus the hot spot. In the second case that is 3
  // - 7 = -4 and 0 - 1 = -1, leaving 12 columns and 15 rows with the left edge cut off. In the
  // last it is 619, 179, so the whole block fits.
  const std::vector<Case> cases = {
      {0, 0, 0, 190, 16, 10, true},      // bottom edge
      {7, 1, 3, 0, 12, 15, false},       // left and top edges
      {0, 0, 635, 100, 5, 16, true},     // right edge
      {20, 20, 639, 0, 0, 0, false},     // wholly above the screen
      {20, 20, 639, 199, 16, 16, true},  // hot spot outside the block: all to the upper left
  };
  Call({1});
  for (const Case& c : cases) {
    Call({9, c.hotX, c.hotY, 0}, segment.data());
    platform::MouseMovedTo(c.x, c.y);
    // The page drawn on lies between two others, which must stay as they are.
    std::vector<platform::Page> pages(3, testing_support::OneColourPage(9));
    platform::DrawMouseCursor(pages[1]);
    int changed = 0, white = 0;
    for (const auto& line : pages[1]) {
      for (std::uint8_t pixel : line) {
        changed += pixel != 9;
        white += pixel == 15;
      }
    }
    EXPECT_EQ(changed, c.visibleColumns * c.visibleRows) << c.x << "," << c.y;
    EXPECT_EQ(white, c.leftEdgeVisible ? c.visibleRows : 0) << c.x << "," << c.y;
    // A stray pixel in an outer page makes it differ from the other, or makes one of its lines
    // differ from the first line.
    EXPECT_EQ(pages[0], pages[2]) << c.x << "," << c.y;
    for (const auto& line : pages[0]) {
      ASSERT_EQ(line, pages[0][0]) << "the page before was written at " << c.x << "," << c.y;
    }
    for (const auto& line : pages[2]) {
      ASSERT_EQ(line, pages[0][0]) << "the page after was written at " << c.x << "," << c.y;
    }
  }
}

// ---- 3. The program's routines ---------------------------------------------------------------

using MouseCallsTest = MouseTest;

TEST_F(MouseCallsTest, ResetReportsTheDriver) {
  // Cleared first, so a nonzero status can only come from the reset.
  game.mouseStatus = 0;
  mouse::MouseReset(game.mouseStatus);
  EXPECT_NE(game.mouseStatus, 0);
  EXPECT_EQ(MouseDriver().shown, -1);
}

TEST_F(MouseCallsTest, ResetWithoutADriverYieldsZero) {
  Start(false);
  game.mouseStatus = 77;
  mouse::MouseReset(game.mouseStatus);
  EXPECT_EQ(game.mouseStatus, 0);

  // The other routines leave the caller's values alone as well.
  game.leftDown = -1;
  game.rightDown = 0;
  game.mouseX = 123;
  game.mouseY = 45;
  mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
  EXPECT_EQ(game.mouseX, 123);
  EXPECT_EQ(game.mouseY, 45);
}

TEST_F(MouseCallsTest, ShowAndHidePairUp) {
  mouse::MouseReset(game.mouseStatus);
  mouse::MouseShow();
  EXPECT_TRUE(platform::MouseCursorShown());
  mouse::MouseHide();
  EXPECT_FALSE(platform::MouseCursorShown());
  mouse::MouseShow();
  EXPECT_TRUE(platform::MouseCursorShown());
}

// The routine turns bits 1 and 2 into -1 for down and 0 for up. The middle button has no variable
// and must not leak into the others: 4 reads as neither, 5 as left alone.
TEST_F(MouseCallsTest, ReadTurnsButtonBitsIntoTruthValues) {
  struct Case {
    int held;
    std::int16_t left, right;
  };
  const std::vector<Case> cases = {
      {0, 0, 0}, {1, -1, 0}, {2, 0, -1}, {3, -1, -1},
      {4, 0, 0}, {5, -1, 0}, {6, 0, -1}, {7, -1, -1},
  };
  for (const Case& c : cases) {
    // The held value is copied into the callback, which outlives this turn of the loop. Each
    // callback sets all three buttons up or down, so nothing carries over from the case before.
    TheHand().onRead = [held = c.held](std::string_view) {
      for (int bit : {1, 2, 4}) platform::MouseButton(bit, (held & bit) != 0);
    };
    mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
    EXPECT_EQ(game.leftDown, c.left) << "buttons " << c.held;
    EXPECT_EQ(game.rightDown, c.right) << "buttons " << c.held;
  }
}

TEST_F(MouseCallsTest, ReadGivesBackThePositionInTheSameVariables) {
  platform::MouseMovedTo(77, 188);
  std::int16_t left = 5, right = 5, x = -1, y = -1;
  mouse::MouseRead(left, right, x, y);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, 188);
  EXPECT_EQ(Reads(), 1);
}

TEST_F(MouseCallsTest, LimitTakesMinimaFirstAndReadsStayInTheMenuStrip) {
  mouse::MouseReset(game.mouseStatus);
  // The arguments run x minimum, y minimum, x maximum, y maximum, unlike functions 7 and 8, which
  // take both limits of one axis together.
  mouse::MouseLimit(215, 90, 420, 99);
  const platform::MouseDriverState& d = MouseDriver();
  EXPECT_EQ(d.xMin, 215);
  EXPECT_EQ(d.xMax, 420);
  EXPECT_EQ(d.yMin, 90);
  EXPECT_EQ(d.yMax, 99);
  mouse::MouseMoveTo(310, 97);
  mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
  EXPECT_EQ(game.mouseX, 310);
  EXPECT_EQ(game.mouseY, 97);

  // A wild hand: jumps anywhere, large and small slides, at every read.
  std::uint32_t seed = 12345;
  // Yields -2000 to 2000 from a fixed seed, so the run repeats. The seed is captured by reference
  // so the sequence goes on from read to read. Multiplication wraps harmlessly because the type is
  // unsigned.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % 4001) - 2000;
  };
  TheHand().onRead = [&next](std::string_view) {
    // Masking gives 0 to 3 even for negative values. Kind 0 is the jump, which also keeps it out
    // of the division below; kinds 1 to 3 slide by at most 200, 100 and 66.
    const int kind = next() & 3;
    if (kind == 0) {
      platform::MouseMovedTo(next(), next());
    } else {
      platform::MouseMovedBy(next() / (kind * 10), next() / (kind * 10));
    }
  };
  for (int i = 0; i < 2000; ++i) {
    mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
    ASSERT_GE(game.mouseX, 215) << i;
    ASSERT_LE(game.mouseX, 420) << i;
    ASSERT_GE(game.mouseY, 90) << i;
    ASSERT_LE(game.mouseY, 99) << i;
  }
}

TEST_F(MouseCallsTest, MoveToIsKeptInTheFlightRange) {
  mouse::MouseLimit(88, 8, 542, 127);
  mouse::MouseMoveTo(600, 3);
  mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
  EXPECT_EQ(game.mouseX, 542);
  EXPECT_EQ(game.mouseY, 8);
}

// The record is all that MouseSetCursor receives, so the hot spot has to travel in it along with
// the masks. BuildCursor must run before PackCursor, which packs the rows and hot spot it made.
TEST_F(MouseCallsTest, SetCursorHandsTheRecordToTheDriver) {
  mouse::BuildCursor(game.cursorRows, game.cursorHotX, game.cursorHotY);
  mouse::PackCursor(game.cursorRows, game.cursorHotX, game.cursorHotY, game.cursorRecord);
  mouse::MouseSetCursor(game.cursorRecord);
  const platform::MouseDriverState& d = MouseDriver();
  EXPECT_EQ(d.hotX, 7);
  EXPECT_EQ(d.hotY, 1);
  for (int row = 0; row < 16; ++row) {
    // The mask words begin at byte 2 of the record, low byte first, so word 31 ends at byte 65.
    const auto word = [](int i) {
      return static_cast<std::uint16_t>(game.cursorRecord[2 + 2 * i] |
                                        (game.cursorRecord[3 + 2 * i] << 8));
    };
    EXPECT_EQ(d.screenMask[row], word(row)) << row;
    EXPECT_EQ(d.cursorMask[row], word(16 + row)) << row;
  }
  // These fixed words check the shape itself, which the loop can't, as it only compares the driver
  // with the record. 0xFEFF clears bit 8, which is column 7 from the left; in row 1 that is the
  // hot spot.
  EXPECT_EQ(d.screenMask[1], 0xFEFF);
  EXPECT_EQ(d.cursorMask[15], 0x1830);
}

}  // namespace
