// The window's notices over the picture: each kind replaced by its next notice, gone two seconds
// after it came unless held, top to bottom in the order of their kinds; drawn white on black in
// the 8x8 font at the top left (or the bottom), cut at the picture's edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/window/overlay.h"

namespace {

using hosts::window::Overlay;
using Kind = Overlay::Kind;
using Lines = std::vector<std::string>;

TEST(WindowOverlayTest, NoticesStayTwoSecondsOrWhileHeld) {
  const Overlay::Clock::time_point t0{};
  const auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
  Overlay overlay;
  overlay.Show(Kind::Sound, "Sound off", t0);
  overlay.Show(Kind::Speed, "Speed 75%", ms(500));
  overlay.Show(Kind::Speed, "Speed 50%", ms(900));  // replaces the one before
  overlay.Show(Kind::Pause, "Paused: P resumes", ms(1000), true);
  EXPECT_EQ(overlay.Lines(ms(1999)), (Lines{"Speed 50%", "Paused: P resumes", "Sound off"}));
  EXPECT_EQ(overlay.Lines(ms(2000)), (Lines{"Speed 50%", "Paused: P resumes"}));
  EXPECT_EQ(overlay.Lines(ms(60000)), (Lines{"Paused: P resumes"}));
  overlay.Clear(Kind::Pause);
  EXPECT_EQ(overlay.Lines(ms(60000)), Lines{});
}

TEST(WindowOverlayTest, TextIsDrawnOverTheTopLeftOrTheBottomAndCutAtTheEdge) {
  struct {
    bool bottom;
    int inkRow;  // a row the letters' ink is on
  } cases[] = {{false, 3}, {true, 189}};
  for (const auto& c : cases) {
    platform::Page picture{};
    for (auto& row : picture) row.fill(9);
    Overlay::Draw({"H", std::string(100, 'W')}, picture, c.bottom);
    int ink = 0;
    for (int x = 4; x < 12; ++x) ink += picture[c.inkRow + 1][x] == 15;
    EXPECT_GT(ink, 0) << (c.bottom ? "bottom" : "top");
    EXPECT_EQ(picture[c.inkRow + 2][2], 0) << "black around the text";
    EXPECT_EQ(picture[100][320], 9) << "the rest of the picture stays";
  }
  // 79 letters fit between the margins; the rest of a longer line is not drawn.
  platform::Page picture{};
  for (auto& row : picture) row.fill(9);
  Overlay::Draw({std::string(100, 'W')}, picture);
  EXPECT_EQ(picture[5][637], 0) << "the margin after the 79th letter";
  EXPECT_EQ(picture[5][638], 9);
  EXPECT_EQ(picture[5][639], 9);
}

}  // namespace
