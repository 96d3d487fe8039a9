// The window's notices and its help card: one notice at a time, the newest still showing, gone
// two seconds after it came unless held; its place in the window for every size (below the
// picture, beside it, or over the cockpit panel, never over the top 40 rows where the attacker
// comes in); its letters as blocks of whole pixels; the card drawn over the middle of the picture;
// the logbook screen with its chosen row lit, each row where the player's rules find it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/realtime/logbook_screen.h"
#include "hosts/window/overlay.h"
#include "hosts/window/picture_box.h"
#include "one_colour_page.h"

namespace {

using hosts::realtime::Rect;
using hosts::window::DrawCard;
using hosts::window::DrawLogbook;
using hosts::window::DrawUnderText;
using hosts::window::NoticeInk;
using hosts::window::NoticeLayout;
using hosts::window::Overlay;
using hosts::window::PictureBox;
using hosts::window::PlaceNotice;
using Kind = Overlay::Kind;

TEST(WindowOverlayTest, TheNewestNoticeShowsUntilItsTimeIsUpOrWhileHeld) {
  const Overlay::Clock::time_point t0{};
  const auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
  Overlay overlay;
  EXPECT_EQ(overlay.Newest(t0), "");
  overlay.Show(Kind::Sound, "Sound off", t0);
  overlay.Hold(Kind::Pause, "Paused: P resumes");
  overlay.Show(Kind::Speed, "Speed 75%", ms(500));
  EXPECT_EQ(overlay.Newest(ms(600)), "Speed 75%");
  overlay.Show(Kind::Speed, "Speed 50%", ms(900));  // replaces the one before
  EXPECT_EQ(overlay.Newest(ms(2899)), "Speed 50%");
  EXPECT_EQ(overlay.Newest(ms(2900)), "Paused: P resumes") << "the held one, once newer went";
  overlay.Show(Kind::Hint, "F1: how to fly", ms(3000), std::chrono::seconds(5));
  EXPECT_EQ(overlay.Newest(ms(7999)), "F1: how to fly");
  EXPECT_EQ(overlay.Newest(ms(8000)), "Paused: P resumes");
  overlay.Clear(Kind::Pause);
  EXPECT_EQ(overlay.Newest(ms(8000)), "");
}

// 1280x960 is the default window, 1920x1080 a desktop's fullscreen; scale 2 is 1280x1000.
TEST(WindowOverlayTest, ANoticeStandsBelowBesideOrOverTheBottomOfThePicture) {
  const std::string shortText = "Sound on";  // 8 letters
  const std::string longText = "Ctrl+F10 or a middle click releases the mouse";
  struct {
    int width, height, scale;
    const std::string& text;
    Rect paper;
    std::size_t lines;
  } cases[] = {
      {1280, 960, 0, shortText, {572, 890, 136, 60}, 1},    // over the cockpit panel
      {1280, 1200, 0, shortText, {572, 1080, 136, 60}, 1},  // in the bar below
      {800, 1000, 0, shortText, {366, 800, 68, 36}, 1},     // smaller letters, below
      {320, 240, 0, shortText, {126, 226, 68, 12}, 1},      // the smallest window
      {1920, 1080, 0, shortText, {104, 1020, 136, 60}, 1},  // beside, against the picture
      {1920, 1080, 0, longText, {24, 870, 216, 210}, 4},    // beside, wrapped at 14 letters
      {1280, 1024, 2, shortText, {572, 942, 136, 60}, 1},   // bars too thin: over the panel
      {1920, 1080, 2, shortText, {184, 980, 136, 60}, 1},   // beside the scaled picture
      {1280, 960, 0, std::string(100, 'W'), {4, 890, 1272, 60}, 1},  // cut at 79 letters
  };
  for (const auto& c : cases) {
    const NoticeLayout layout =
        PlaceNotice(c.text, c.height, PictureBox(c.width, c.height, c.scale));
    const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " +
                           std::to_string(c.scale) + " '" + c.text + "'";
    EXPECT_EQ(layout.paper, c.paper) << at << ": " << layout.paper.x << "," << layout.paper.y << " "
                                     << layout.paper.w << "x" << layout.paper.h;
    EXPECT_EQ(layout.lines.size(), c.lines) << at;
  }
  EXPECT_TRUE(PlaceNotice("", 960, PictureBox(1280, 960, 0)).paper.empty());
}

TEST(WindowOverlayTest, NoNoticeCoversTheTopFortyRowsOrLeavesTheWindow) {
  const std::string text = "Saved /home/somebody/Pictures/korvelin-20260101-120000-2.png";
  for (int scale = 0; scale <= hosts::window::kMostScale; ++scale) {
    for (int width = 320; width <= 4000; width += 37) {
      for (int height = 240; height <= 3000; height += 41) {
        const Rect box = PictureBox(width, height, scale);
        const Rect paper = PlaceNotice(text, height, box).paper;
        const std::string at = std::to_string(width) + "x" + std::to_string(height) + " scale " +
                               std::to_string(scale);
        ASSERT_FALSE(paper.empty()) << at;
        ASSERT_TRUE(paper.x >= 0 && paper.y >= 0 && paper.x + paper.w <= width &&
                    paper.y + paper.h <= height)
            << at;
        const bool beside = paper.x + paper.w <= box.x || paper.x >= box.x + box.w;
        const bool clearOfTop = paper.y >= box.y + 40 * box.h / 200;
        ASSERT_TRUE(beside || clearOfTop) << at << ": the paper's top at " << paper.y;
      }
    }
  }
}

TEST(WindowOverlayTest, LettersAreBlocksOfWholePixelsInsideAMargin) {
  NoticeLayout layout;
  layout.dot = {2, 3};
  layout.lines = {"H"};
  layout.paper = {10, 20, (8 + 4) * 2, (8 + 4) * 3};
  const std::vector<std::uint8_t> ink = NoticeInk(layout);
  ASSERT_EQ(ink.size(), static_cast<std::size_t>(layout.paper.w * layout.paper.h));
  const auto& glyph = platform::Glyph('H');
  int glyphBits = 0, inked = 0;
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const bool on = glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx);
      glyphBits += on;
      // Every output pixel of this letter pixel's block, two dots in from the paper's corner.
      for (int y = (2 + gy) * 3; y < (3 + gy) * 3; ++y) {
        for (int x = (2 + gx) * 2; x < (3 + gx) * 2; ++x) {
          EXPECT_EQ(ink[static_cast<std::size_t>(y * layout.paper.w + x)], on ? 1 : 0)
              << gx << "," << gy;
        }
      }
    }
  }
  for (const std::uint8_t i : ink) inked += i;
  EXPECT_GT(glyphBits, 0);
  EXPECT_EQ(inked, glyphBits * 2 * 3) << "no ink in the margin";
}

TEST(WindowOverlayTest, TheCardStandsFramedInTheMiddleOfThePicture) {
  platform::Page picture = testing_support::OneColourPage(9);
  const std::vector<std::string> lines = {"HOW TO FLY", "", std::string(100, 'W')};
  DrawCard(lines, picture);
  // 78 letters wide at most (624 pixels), 3 lines: the frame 634x38 in the middle.
  const int left = (640 - 634) / 2, top = (200 - 38) / 2;
  EXPECT_EQ(picture[top][left], 7) << "the frame's corner";
  EXPECT_EQ(picture[top + 37][left + 633], 7);
  EXPECT_EQ(picture[top - 1][left], 9) << "above the card";
  EXPECT_EQ(picture[top][left - 1], 9) << "left of it";
  EXPECT_EQ(picture[top + 38][left + 633], 9) << "below it";
  EXPECT_EQ(picture[top][left + 634], 9) << "right of it";
  int white = 0, black = 0;
  for (int y = top + 1; y < top + 37; ++y) {
    for (int x = left + 1; x < left + 633; ++x) {
      white += picture[y][x] == 15;
      black += picture[y][x] == 0;
    }
  }
  EXPECT_EQ(white + black, 632 * 36) << "white text on black inside the frame";
  EXPECT_GT(white, 0);
}

/// The rows of `picture` that hold white, as runs "FIRST-LAST".
std::vector<std::string> WhiteRuns(const platform::Page& picture) {
  std::vector<std::string> runs;
  int first = -1;
  for (int y = 0; y <= 200; ++y) {
    const bool white =
        y < 200 && std::find(picture[y].begin(), picture[y].end(), 15) != picture[y].end();
    if (white && first < 0) first = y;
    if (!white && first >= 0) {
      runs.push_back(std::to_string(first) + "-" + std::to_string(y - 1));
      first = -1;
    }
  }
  return runs;
}

TEST(WindowOverlayTest, LinesUnderTheClosingNoticeStandAboveTheBottomNotice) {
  // The closing notice's last line of text ends at row 111 (its 14th text row), in grey.
  platform::Page picture{};
  picture[111][40] = 7;
  const platform::Page notice = picture;
  const std::vector<std::string> lines(8, std::string(90, 'H'));
  DrawUnderText(lines, picture);
  // One text row free, then a line every 10 rows from 124; six fit above row 186, where a notice
  // over the picture's bottom stands.
  EXPECT_EQ(WhiteRuns(picture), (std::vector<std::string>{"124-130", "134-140", "144-150",
                                                          "154-160", "164-170", "174-180"}));
  for (int y = 0; y < 122; ++y) EXPECT_EQ(picture[y], notice[y]) << "row " << y;
  // 79 letters from x 2: the last one in x 626-633, none after it.
  const auto whiteIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 124; y <= 130; ++y)
      for (int x = x0; x < x1; ++x) n += picture[y][x] == 15;
    return n;
  };
  EXPECT_GT(whiteIn(0, 2 + 8), 0);
  EXPECT_EQ(whiteIn(0, 2), 0) << "a margin at the left edge";
  EXPECT_GT(whiteIn(2 + 78 * 8, 2 + 79 * 8), 0) << "the 79th letter";
  EXPECT_EQ(whiteIn(2 + 79 * 8, 640), 0) << "no 80th";
  for (int y = 183; y < 200; ++y) EXPECT_EQ(picture[y], notice[y]) << "row " << y;
}

// The logbook screen over the picture: framed, its chosen row lit black on white across the box,
// the rows where the rules look for the pointer, nothing drawn outside the box.
TEST(WindowOverlayTest, TheLogbookScreenLightsItsChosenRowWhereThePointerChoosesIt) {
  platform::Page picture = testing_support::OneColourPage(9);
  const std::vector<std::string> rows = {"  1  2027-01-03 20:44  game 1    1300  ACE",
                                         "  2  2027-01-03 20:50  game 2     150  ROOKIE"};
  const std::vector<std::string> lines = hosts::realtime::LogbookScreenLines(rows);
  const int chosen = hosts::realtime::LogbookLineOf(1);
  DrawLogbook(lines, chosen, picture);
  const Rect box = hosts::realtime::LogbookBox();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (!inside) {
        ASSERT_EQ(picture[y][x], 9) << "outside the box at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(picture[box.y][box.x], 7) << "the frame";
  // Across each row's line: the chosen one mostly white, the other mostly black.
  const auto whiteAcross = [&](int row) {
    const int y = hosts::realtime::LogbookLineTop(hosts::realtime::LogbookLineOf(row)) + 3;
    return std::count(picture[y].begin() + box.x, picture[y].begin() + box.x + box.w, 15);
  };
  EXPECT_GT(whiteAcross(1), box.w / 2) << "the chosen row is lit";
  EXPECT_LT(whiteAcross(0), box.w / 4) << "the other is not";
  // The rules find each row where it is drawn: its line and the gap above and below it.
  for (int row = 0; row < 2; ++row) {
    const int top = hosts::realtime::LogbookLineTop(hosts::realtime::LogbookLineOf(row));
    EXPECT_EQ(hosts::realtime::LogbookRowAt(320, top - 1, 2), row);
    EXPECT_EQ(hosts::realtime::LogbookRowAt(320, top + 8.9, 2), row);
  }
  const int first = hosts::realtime::LogbookLineTop(hosts::realtime::LogbookLineOf(0));
  EXPECT_EQ(hosts::realtime::LogbookRowAt(320, first - 2, 2), -1) << "the heading's gap";
  EXPECT_EQ(hosts::realtime::LogbookRowAt(320, first + 25, 2), -1) << "below the last row";
  EXPECT_EQ(hosts::realtime::LogbookRowAt(box.x - 1, first + 3, 2), -1) << "left of the box";
  EXPECT_EQ(hosts::realtime::LogbookRowAt(box.x + box.w, first + 3, 2), -1) << "right of it";
  EXPECT_EQ(hosts::realtime::LogbookRowAt(320, first + 3, 0), -1) << "an empty logbook";
}

// Ten rows at most, the keys last; an empty logbook says so.
TEST(WindowOverlayTest, TheLogbookScreenListsTheTenBestAndSaysWhenItIsEmpty) {
  const std::vector<std::string> twelve(12, "row");
  const std::vector<std::string> lines = hosts::realtime::LogbookScreenLines(twelve);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "row"), 10);
  EXPECT_EQ(lines.back().rfind("Up/Down or the mouse choose", 0), 0u) << lines.back();
  const std::vector<std::string> none = hosts::realtime::LogbookScreenLines({});
  EXPECT_EQ(none[2], "No game is kept yet: each game you fly is kept here.");
  EXPECT_EQ(none.back(), "Esc or L closes it");
  EXPECT_EQ(none.size(), lines.size()) << "the box is as tall whatever it lists";
}

}  // namespace
