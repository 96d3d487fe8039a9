// What the real-time hosts tell a new player: the help card laid out in two columns with what an
// input does wrapped beside it, the window's card fitting its picture, and the notice for an Esc
// the game ignores, naming the lock or key exactly when the game's rule refuses the press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/realtime/help_card.h"
#include "hosts/realtime/ignored_esc.h"
#include "platform/keyboard.h"

namespace {

using hosts::realtime::CardLines;
using hosts::realtime::HelpRow;
using hosts::realtime::IgnoredEscNotice;
using hosts::realtime::WrapWords;
using Lines = std::vector<std::string>;
namespace shift = platform::shift;

TEST(RealtimeHelpTest, WordsWrapAtSpacesAndALongWordInPieces) {
  struct {
    const char* text;
    std::size_t most;
    Lines lines;
  } cases[] = {
      {"", 10, {}},
      {"one two three", 13, {"one two three"}},
      {"one two three", 12, {"one two", "three"}},
      {"one  two", 3, {"one", "two"}},
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
      {"a abcdefgh", 4, {"a", "abcd", "efgh"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWords(c.text, c.most), c.lines) << c.text;
}

TEST(RealtimeHelpTest, TheCardHasHeadingsAndTwoColumns) {
  const HelpRow rows[] = {
      {"FIRST", ""}, {"A", "does one thing"}, {"Long", "x"}, {"NEXT", ""}, {"B", "y z"}};
  EXPECT_EQ(CardLines(rows, 14),
            (Lines{"FIRST", "A     does one", "      thing", "Long  x", "", "NEXT", "B     y z"}));
}

TEST(RealtimeHelpTest, EachPageOfTheWindowsCardFitsItsPicture) {
  struct {
    bool controllerPage;
    std::vector<const char*> said;
  } pages[] = {
      {false,
       {"Left button", "Right button", "Esc", "Space, Enter", "arrow keys", "F1 or ?", "Ctrl+F10",
        "50 points", "75 points", "17 sorties", "logbook", "Enter watches", "800%", "+ and -",
        "skips ahead"}},
      {true, {"CONTROLLER", "Left stick", "D-pad", "A or RT", "Start", "Back, held", "Y again"}},
  };
  for (const auto& page : pages) {
    const Lines lines = CardLines(hosts::realtime::WindowCard(page.controllerPage), 76);
    // 8x8 letters, a line every 10 rows, inside a frame of 5 pixels: 19 lines of 78 letters.
    EXPECT_LE(lines.size(), 19u);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 76u) << l;
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    for (const char* said : page.said) EXPECT_NE(all.find(said), std::string::npos) << said;
  }
}

TEST(RealtimeHelpTest, AnIgnoredEscNamesWhatStoodInTheWay) {
  struct {
    std::uint8_t state;
    const char* notice;
  } cases[] = {
      {0, ""},
      {shift::kScrollLock | shift::kInsert, ""},
      {shift::kNumLock, "Esc is ignored while Num Lock is on"},
      {shift::kCapsLock, "Esc is ignored while Caps Lock is on"},
      {shift::kLeftShift, "Esc is ignored while Shift is held"},
      {shift::kRightShift, "Esc is ignored while Shift is held"},
      {shift::kCtrl, "Esc is ignored while Ctrl is held"},
      {shift::kAlt | shift::kScrollLock, "Esc is ignored while Alt is held"},
      {shift::kCtrl | shift::kCapsLock, "Esc is ignored while Caps Lock is on"},
      {shift::kNumLock | shift::kCapsLock | shift::kAlt, "Esc is ignored while Num Lock is on"},
  };
  for (const auto& c : cases) EXPECT_EQ(IgnoredEscNotice(c.state), c.notice) << int{c.state};
  // A notice exactly when the game's rule refuses the press.
  for (int state = 0; state < 256; ++state) {
    const auto s = static_cast<std::uint8_t>(state);
    EXPECT_EQ(IgnoredEscNotice(s).empty(), platform::ShiftStateMatches(s, 0)) << state;
  }
}

}  // namespace
