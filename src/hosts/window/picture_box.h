// Where the 640x200 picture stands in the window's pixels. By default it fits: the largest 4:3
// rectangle, centred. With a whole-pixel scale every screen pixel is the same block of whole
// device pixels, so every stroke of a letter is as thick as every other: n wide and 2.4n tall
// (the screen's pixels are 2.4 times as tall as wide at 4:3), the height to the nearest whole
// pixel. The shape is then within 4% of 4:3 from scale 2 on and exactly 4:3 at 5 (3200x2400),
// the size of a screenshot; scale 1 (640x400) is 1.6:1.
#pragma once

#include "hosts/realtime/picture_changes.h"

namespace hosts::window {

/// Scales --scale takes; 0 is "fit".
inline constexpr int kMostScale = 10;

/// Device pixels of one screen pixel at whole-pixel `scale` (1 to kMostScale).
struct ScreenPixel {
  int w = 1, h = 1;
  friend bool operator==(const ScreenPixel&, const ScreenPixel&) = default;
};
ScreenPixel ScreenPixelAt(int scale);

/// The picture's rectangle in an output of width x height device pixels, centred. `scale` 0:
/// fit (the largest 4:3 rectangle). Else the picture at `scale`, or at the largest smaller scale
/// that fits the output; where not even scale 1 fits, it fits.
realtime::Rect PictureBox(int width, int height, int scale);

/// The whole-pixel scale PictureBox shows the picture at for `scale` in that output: `scale`, a
/// smaller one, or 0 (it fits).
int ScaleShown(int width, int height, int scale);

}  // namespace hosts::window
