// The game's icon: the evader sprite, cut to its drawn pixels and set square at the shape it has
// on the screen (each pixel 2.4 times as tall as wide). Shared by the window and the icon tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

/// Height of a screen pixel in widths: 640x200 shown at 4:3.
inline constexpr double kPixelAspect = (3.0 / 4.0) * kScreenWidth / kScreenHeight;

/// `size` x `size` pixels, 0xAARRGGBB row by row; colour 0 (the sky) is transparent and `rgb`
/// gives each other colour number's RGB.
inline std::vector<std::uint32_t> SpriteIcon(const Image& image, int size,
                                             const std::uint32_t (&rgb)[16]) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size, 0);
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return out;
  const double w = right - left + 1;
  const double h = (bottom - top + 1) * kPixelAspect;
  const double scale = size * 0.94 / std::max(w, h);  // output pixels per sprite pixel width
  const double offsetX = (size - w * scale) / 2;
  const double offsetY = (size - h * scale) / 2;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      const int sx = left + static_cast<int>((ox + 0.5 - offsetX) / scale);
      const int sy = top + static_cast<int>((oy + 0.5 - offsetY) / (scale * kPixelAspect));
      if (ox + 0.5 < offsetX || oy + 0.5 < offsetY || sx > right || sy > bottom) continue;
      const int c = image.at(sx, sy) & 15;
      if (c != 0) out[static_cast<std::size_t>(oy) * size + ox] = 0xFF000000u | rgb[c];
    }
  }
  return out;
}

}  // namespace hosts::window
