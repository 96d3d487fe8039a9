// Scaling without a graphics card. Implements: the sharp taps, and the drawing of the part of a
// picture that changed straight into 32-bit window pixels.
#include "hosts/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

/// Mixes two packed pixels, each of four 8-bit channels: w/256 of b.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  if (w == 0 || a == b) return a;
  const std::uint32_t v = 256 - w;
  const std::uint32_t even = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8;
  const std::uint32_t odd = ((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w;
  return (even & 0x00FF00FFu) | (odd & 0xFF00FF00u);
}

}  // namespace

// The source enlarged by the largest whole factor that does not pass the output, then sampled
// with linear weights: every edge between two source pixels blurs over at most one output pixel.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int outputs, int sources) {
  const int whole = std::max(1, outputs / sources);
  const int enlarged = sources * whole;
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputs, 0)));
  for (int o = 0; o < outputs; ++o) {
    const double u = std::max(0.0, (o + 0.5) * enlarged / outputs - 0.5);
    const int k = std::min(static_cast<int>(u), enlarged - 1);
    const int a = k / whole;
    const int b = std::min(k + 1, enlarged - 1) / whole;
    const int w = a == b ? 0 : static_cast<int>(std::lround((u - k) * 256));
    taps[static_cast<std::size_t>(o)] = {static_cast<std::uint16_t>(a),
                                         static_cast<std::uint16_t>(b),
                                         static_cast<std::uint16_t>(std::min(w, 255))};
  }
  return taps;
}

void SharpScaler::Resize(int width, int height) {
  if (width == this->width() && height == this->height()) return;
  columns_ = Taps(width, kScreenWidth);
  rows_ = Taps(height, kScreenHeight);
}

realtime::Rect SharpScaler::Draw(const Page& page, const std::uint32_t (&lut)[16],
                                 const realtime::Rect& box, std::uint8_t* out, int pitch) const {
  // The taps only grow from left to right and top to bottom, so the outputs that read the box
  // form one rectangle.
  auto span = [](const std::vector<Tap>& taps, int low, int high, int& first, int& last) {
    first = 0;
    while (first < static_cast<int>(taps.size()) && taps[static_cast<std::size_t>(first)].b < low)
      ++first;
    last = static_cast<int>(taps.size()) - 1;
    while (last >= 0 && taps[static_cast<std::size_t>(last)].a > high) --last;
  };
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  if (!box.empty()) {
    span(columns_, box.x, box.x + box.w - 1, x0, x1);
    span(rows_, box.y, box.y + box.h - 1, y0, y1);
  }
  for (int y = y0; y <= y1; ++y) {
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    const auto& upper = page[row.a];
    const auto& lower = page[row.b];
    auto* line = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = x0; x <= x1; ++x) {
      const Tap& column = columns_[static_cast<std::size_t>(x)];
      const std::uint32_t top = Mix(lut[upper[column.a] & 15], lut[upper[column.b] & 15], column.w);
      const std::uint32_t bottom =
          row.w == 0 ? top : Mix(lut[lower[column.a] & 15], lut[lower[column.b] & 15], column.w);
      line[x] = Mix(top, bottom, row.w);
    }
  }
  return {x0, y0, std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1)};
}

}  // namespace hosts::window
