// Picture changes. Implements: the changed rectangle, row by row (rows compared whole, then the
// first and last differing pixel of each), and the memory of the picture shown last.
#include "hosts/realtime/picture_changes.h"

#include <algorithm>
#include <cstring>

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

Palette StandardPalette() {
  Palette rgb{};
  for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = PaletteRgb(c);
  return rgb;
}

Rect ChangedRect(const Page& before, const Page& after) {
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto& a = before[static_cast<std::size_t>(y)];
    const auto& b = after[static_cast<std::size_t>(y)];
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(x)]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(x)]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

Rect PictureChanges::Next(const Page& pixels, const Palette& rgb, bool text, bool always) {
  Rect changed = kWholeScreen;
  if (shown_ && !always && rgb == lastRgb_ && text == lastText_) {
    changed = ChangedRect(last_, pixels);
    if (changed.empty()) return changed;
  }
  shown_ = true;
  last_ = pixels;
  lastRgb_ = rgb;
  lastText_ = text;
  return changed;
}

}  // namespace hosts::realtime
