// The picture's place. Implements: fit (the 4:3 letterbox) and the whole-pixel scales.
#include "hosts/window/picture_box.h"

#include <algorithm>

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

/// The largest 4:3 rectangle centred in width x height.
realtime::Rect Fit(int width, int height) {
  realtime::Rect r{0, 0, width, height};
  if (width * 3 > height * 4) {
    r.w = height * 4 / 3;
    r.x = (width - r.w) / 2;
  } else {
    r.h = width * 3 / 4;
    r.y = (height - r.h) / 2;
  }
  return r;
}

}  // namespace

ScreenPixel ScreenPixelAt(int scale) {
  // 2.4 = (640 / 4) / (200 / 3): a screen pixel's height over its width at 4:3.
  return {scale, (scale * 12 + 2) / 5};
}

int ScaleShown(int width, int height, int scale) {
  for (int s = std::min(scale, kMostScale); s >= 1; --s) {
    const ScreenPixel p = ScreenPixelAt(s);
    if (p.w * kScreenWidth <= width && p.h * kScreenHeight <= height) return s;
  }
  return 0;
}

realtime::Rect PictureBox(int width, int height, int scale) {
  const int s = ScaleShown(width, height, scale);
  if (s == 0) return Fit(width, height);
  const ScreenPixel p = ScreenPixelAt(s);
  const int w = p.w * kScreenWidth, h = p.h * kScreenHeight;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace hosts::window
