// The menu cursor: bits to words, packing, and what the driver draws from the packed record.
#include "game/mouse/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/game_state.h"
#include "game/mouse/mouse_calls.h"
#include "one_colour_page.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "test_host.h"

namespace {

using flow::game;

// The jet as the menu shows it: screen-mask word, cursor-mask word and the picture each cursor row
// must give. '.' leaves the pixel, 'o' colour 0, '#' colour 15, 'x' the pixel XOR 15.
struct ShapeRow {
  // ANDed with the pixel first, so a 1 bit keeps it and a 0 bit blackens it. Bit 15 is the
  // leftmost column.
  std::uint16_t screenMask;
  // XORed in after the AND, so a 1 bit gives colour 15 over a cleared pixel and inverts a kept
  // one.
  std::uint16_t cursorMask;
  const char* looks;
};

// In row 6, 0xF01F keeps columns 0-3 and 11-15. The bits of 0x27C8 at columns 2 and 12 fall on
// kept pixels and give 'x', those at 5-9 fall on cleared ones and give '#', and columns 4 and 10
// stay 'o'.
constexpr ShapeRow kShape[16] = {
    {0xFFFF, 0x0100, ".......x........"}, {0xFEFF, 0x0100, ".......#........"},
    {0xFC7F, 0x0380, "......###......."}, {0xF83F, 0x0380, ".....o###o......"},
    {0xF83F, 0x0380, ".....o###o......"}, {0xF83F, 0x07C0, ".....#####......"},
    {0xF01F, 0x27C8, "..x.o#####o.x..."}, {0xE00F, 0x2FE8, "..xo#######ox..."},
    {0xC007, 0x3FF8, "..###########..."}, {0x8003, 0x7FFC, ".#############.."},
    {0x8003, 0xE38E, "x##ooo###ooo##x."}, {0xF83F, 0x8382, "x....o###o....x."},
    {0xF83F, 0x0380, ".....o###o......"}, {0xF01F, 0x07C0, "....o#####o....."},
    {0xE00F, 0x0FE0, "...o#######o...."}, {0xFFFF, 0x1830, "...xx.....xx...."},
};

// Skips the two hot spot bytes, then reads words low byte first: index 1 joins bytes 4 and 5, 0xFF
// and 0xFE, into 0xFEFF. Indexes 0-15 are screen masks, 16-31 cursor masks.
std::uint16_t RecordWord(const platform::CursorRecord& record, int index) {
  return static_cast<std::uint16_t>(record[2 + 2 * index] | (record[3 + 2 * index] << 8));
}

TEST(CursorBits, BitsToWordTable) {
  struct Case {
    std::string text;
    // Signed, so a text with bit 15 set expects a negative number: 0xFEFF is -257.
    std::int16_t expected;
  };
  // The last character is bit 0, so short texts are right-aligned. A character other than '1'
  // counts as 0 but still holds its place: "1x1" is 4 + 1.
  const std::vector<Case> cases = {
      {"1", 1},
      {"", 0},
      {"1" + std::string(15, '0'), -32768},
      {std::string(15, '0') + "1", 1},
      {"1" + std::string(15, '0') + "1", 1},  // 17 characters: the first does not count
      {"0" + std::string(16, '1'), -1},
      {"2" + std::string(15, '1'), 0x7FFF},
      {"1x1", 5},
      {"1111111011111111", static_cast<std::int16_t>(0xFEFF)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mouse::BitsToWord(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CursorPack, BuildsTheJetWithItsHotSpot) {
  // Starts non-empty to prove that the build replaces the text instead of appending to it.
  std::string rows = "left over";
  std::int16_t hotX = 0, hotY = 0;
  mouse::BuildCursor(rows, hotX, hotY);
  // Two masks of 16 rows by 16 columns, one character per bit.
  EXPECT_EQ(rows.size(), 512u);
  EXPECT_EQ(rows.find_first_not_of("01"), std::string::npos);
  EXPECT_EQ(hotX, 7);
  EXPECT_EQ(hotY, 1);

  platform::CursorRecord record{};
  mouse::PackCursor(rows, hotX, hotY, record);
  const std::vector<std::uint8_t> start(record.begin(), record.begin() + 8);
  EXPECT_EQ(start, (std::vector<std::uint8_t>{7, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFC}));
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(RecordWord(record, row), kShape[row].screenMask) << "screen mask row " << row;
    EXPECT_EQ(RecordWord(record, 16 + row), kShape[row].cursorMask) << "cursor mask row " << row;
  }
}

TEST(CursorPack, BuildingAgainGivesTheSameRecord) {
  std::string rows;
  std::int16_t hotX = 0, hotY = 0;
  platform::CursorRecord first{}, second{};
  mouse::BuildCursor(rows, hotX, hotY);
  mouse::PackCursor(rows, hotX, hotY, first);
  mouse::BuildCursor(rows, hotX, hotY);
  mouse::PackCursor(rows, hotX, hotY, second);
  // Appended rows would make 1024 characters here, a length that packs to zero masks.
  EXPECT_EQ(rows.size(), 512u);
  EXPECT_EQ(first, second);
}

TEST(CursorPack, WrongLengthLeavesZeroMasks) {
  std::string rows;
  std::int16_t hotX = 0, hotY = 0;
  mouse::BuildCursor(rows, hotX, hotY);
  for (const std::string& text : {rows.substr(0, 511), rows + "1"}) {
    platform::CursorRecord record;
    // A non-zero fill shows that the zeros found below were written by the packing.
    record.fill(0xAA);
    mouse::PackCursor(text, hotX, hotY, record);
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(record[1], 1);
    for (std::size_t i = 2; i < record.size(); ++i) {
      ASSERT_EQ(record[i], 0) << text.size() << " characters, byte " << i;
    }
  }
}

// Renders the menu cursor through the driver, the way the menu sets it up, onto a page of one
// colour.
class CursorPicture : public ::testing::Test {
 protected:
  static constexpr int kX = 300;  // where the hot spot stands
  static constexpr int kY = 95;

  void SetUp() override {
    static testing_support::TestHost host;
    platform::StartMachine(host, platform::MachineConfig{});
  }

  // The reset must come first, since a mouse driver reset hides the cursor and restores the
  // default shape. The hot spot is fixed at (7, 1), so malformed rows can be drawn too.
  void SetUpCursor(const std::string& rows) {
    std::int16_t status = 0;
    mouse::MouseReset(status);
    mouse::PackCursor(rows, 7, 1, game.cursorRecord);
    mouse::MouseSetCursor(game.cursorRecord);
    mouse::MouseShow();
    mouse::MouseMoveTo(kX, kY);
  }
};

TEST_F(CursorPicture, LooksAsTheShapeTableSays) {
  std::string rows;
  mouse::BuildCursor(rows, game.cursorHotX, game.cursorHotY);
  SetUpCursor(rows);
  std::int16_t left = 0, right = 0, x = 0, y = 0;
  mouse::MouseRead(left, right, x, y);
  ASSERT_EQ(x, kX);
  ASSERT_EQ(y, kY);

  // On colour 0 an 'o' looks like '.' and an 'x' like '#'. Colour 6 tells all four apart, as 6 XOR
  // 15 is 9.
  for (std::uint8_t colour : {std::uint8_t{0}, std::uint8_t{6}}) {
    platform::Page page = testing_support::OneColourPage(colour);
    platform::DrawMouseCursor(page);
    EXPECT_EQ(page[kY][kX], 15) << "the hot spot is the white nose tip";
    for (int row = 0; row < 16; ++row) {
      std::string seen(16, '?');
      for (int column = 0; column < 16; ++column) {
        // The block's top left corner is the hot spot's place less (7, 1), here (293, 94).
        const int pixel = page[kY - 1 + row][kX - 7 + column];
        const char expected = kShape[row].looks[column];
        const int want = expected == 'o'   ? 0
                         : expected == '#' ? 15
                         : expected == 'x' ? (colour ^ 15)
                                           : colour;
        // A wrong pixel becomes '?', so a failure prints the row with its bad columns marked.
        seen[column] = pixel == want ? expected : '?';
      }
      EXPECT_EQ(seen, kShape[row].looks) << "colour " << int{colour} << ", row " << row;
    }
    int changed = 0;
    for (const auto& line : page) {
      for (std::uint8_t pixel : line) changed += pixel != colour;
    }
    int marked = 0;
    for (const ShapeRow& row : kShape) {
      for (int column = 0; column < 16; ++column) {
        const char c = row.looks[column];
        // An 'o' on colour 0 changes nothing and must not be counted.
        marked += c == '#' || c == 'x' || (c == 'o' && colour != 0);
      }
    }
    EXPECT_EQ(changed, marked) << "nothing outside the 16 x 16 block changes";
  }
}

TEST_F(CursorPicture, ZeroMasksDrawASolidBlackBlock) {
  // One character short, so both masks pack to zero: the AND clears the pixel and the XOR leaves
  // it at 0.
  SetUpCursor(std::string(511, '1'));
  platform::Page page = testing_support::OneColourPage(9);
  platform::DrawMouseCursor(page);
  int wrong = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      // Covers x 293 to 308 and y 94 to 109.
      const bool inside = x >= kX - 7 && x < kX + 9 && y >= kY - 1 && y < kY + 15;
      wrong += page[y][x] != (inside ? 0 : 9);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ from a black 16 x 16 block at (293, 94) on colour 9";
}

}  // namespace
