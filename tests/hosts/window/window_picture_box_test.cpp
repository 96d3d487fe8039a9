// Where the picture stands in the window: fit (the largest 4:3 rectangle, centred), or a
// whole-pixel scale (n x 2.4n device pixels a screen pixel), the largest smaller scale where the
// window is smaller, and fit where not even scale 1 fits.
#include <gtest/gtest.h>

#include "hosts/window/picture_box.h"

namespace {

using hosts::realtime::Rect;
using hosts::window::PictureBox;
using hosts::window::ScreenPixel;
using hosts::window::ScreenPixelAt;

TEST(WindowPictureBoxTest, AScreenPixelIsNWideAndTheNearestWholeTo2Point4NTall) {
  const ScreenPixel expected[] = {{1, 2},  {2, 5},  {3, 7},  {4, 10}, {5, 12},
                                  {6, 14}, {7, 17}, {8, 19}, {9, 22}, {10, 24}};
  for (int n = 1; n <= hosts::window::kMostScale; ++n) {
    EXPECT_EQ(ScreenPixelAt(n), expected[n - 1]) << n;
  }
}

TEST(WindowPictureBoxTest, FitOrWholePixelsCentred) {
  struct {
    int width, height, scale;
    Rect box;
  } cases[] = {
      {1280, 960, 0, {0, 0, 1280, 960}},
      {1920, 1080, 0, {240, 0, 1440, 1080}},  // bars beside
      {800, 1000, 0, {0, 200, 800, 600}},     // bars above and below
      {1281, 961, 0, {0, 0, 1281, 960}},
      {1280, 1000, 2, {0, 0, 1280, 1000}},
      {1920, 1080, 2, {320, 40, 1280, 1000}},
      {1920, 1400, 3, {0, 0, 1920, 1400}},
      {1919, 1400, 3, {319, 200, 1280, 1000}},  // scale 3 does not fit: 2
      {1280, 999, 2, {320, 299, 640, 400}},     // 1
      {639, 479, 1, {0, 0, 638, 479}},          // not even 1: fit
      {3200, 2400, 5, {0, 0, 3200, 2400}},
      {6400, 4800, 99, {0, 0, 6400, 4800}},  // at most the largest scale
  };
  for (const auto& c : cases) {
    const Rect box = PictureBox(c.width, c.height, c.scale);
    EXPECT_EQ(box, c.box) << c.width << "x" << c.height << " scale " << c.scale << ": " << box.x
                          << "," << box.y << " " << box.w << "x" << box.h;
  }
}

}  // namespace
