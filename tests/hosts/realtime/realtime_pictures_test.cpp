// Which part of a picture a real-time host shows again: the smallest rectangle of the pixels
// that changed, the whole screen when the colours or the screen changed, nothing for the same
// picture.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hosts/realtime/picture_changes.h"

namespace {

using hosts::realtime::ChangedRect;
using hosts::realtime::kWholeScreen;
using hosts::realtime::Palette;
using hosts::realtime::PictureChanges;
using hosts::realtime::Rect;
using hosts::realtime::StandardPalette;
using platform::Page;

// Each row starts from two blank pages and sets its listed pixels in the second one only, so the
// expected rectangle follows from the list alone. An empty list must give an empty rectangle.
TEST(ChangedRectTest, HoldsEveryChangedPixelAndNoMore) {
  struct {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // x, y
    // Left, top, width and height, with both edges counted in: changes at x 100, 300 and 500 on
    // rows 20 to 40 give a width of 500 - 100 + 1 = 401 and a height of 21.
    Rect rect;
  } cases[] = {
      {"nothing", {}, {}},
      {"the top left pixel", {{0, 0}}, {0, 0, 1, 1}},
      {"the bottom right pixel", {{639, 199}}, {639, 199, 1, 1}},
      {"two corners", {{0, 199}, {639, 0}}, kWholeScreen},
      {"a pixel apart on one row", {{10, 5}, {12, 5}}, {10, 5, 3, 1}},
      {"left on one row, right on another", {{300, 20}, {100, 40}, {500, 30}}, {100, 20, 401, 21}},
  };
  for (const auto& c : cases) {
    Page before{}, after{};
    // A page is indexed row first, the other way round from the pairs in the table.
    for (const auto& [x, y] : c.changed) after[y][x] = 7;
    EXPECT_EQ(ChangedRect(before, after), c.rect) << c.what;
  }
}

// The calls build on one another, because Next compares with what the call before it was given.
// Moving or dropping one changes what the later ones should return.
TEST(PictureChangesTest, ShowsAPictureOnceAndThenOnlyWhatChanged) {
  PictureChanges shown;
  Page picture{};
  const Palette standard = StandardPalette();
  EXPECT_EQ(shown.Next(picture, standard, false), kWholeScreen) << "the first picture";
  EXPECT_TRUE(shown.Next(picture, standard, false).empty()) << "the same picture again";
  picture[50][60] = 4;
  EXPECT_EQ(shown.Next(picture, standard, false), (Rect{60, 50, 1, 1}));
  EXPECT_TRUE(shown.Next(picture, standard, false).empty()) << "remembered as shown";
  EXPECT_EQ(shown.Next(picture, standard, true), kWholeScreen) << "the text screen";
  EXPECT_TRUE(shown.Next(picture, standard, true).empty());
  Palette other = standard;
  other[0] = 0xFFFFFF;
  EXPECT_EQ(shown.Next(picture, other, true), kWholeScreen) << "other colours";
  // Nothing differs from the call before, so only the fourth argument can bring the whole screen
  // back.
  EXPECT_EQ(shown.Next(picture, other, true, true), kWholeScreen) << "always";
}

}  // namespace
