// Paint: a 4-connected scanline fill over every pixel not of the border colour, on an explicit
// stack of seeds so that no area, however large or winding, can exhaust the call stack.
#include <vector>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/machine.h"

namespace platform {

using display_internal::State;

void Paint(Point p, int colour, int border) {
  State().lastPoint = p;
  if (!display_internal::OnScreen(p.x, p.y)) return;
  Page& page = display_internal::ActivePage();
  const auto fill = display_internal::Colour4(colour);
  const auto edge = display_internal::Colour4(border < 0 ? colour : border);
  if (page[p.y][p.x] == edge) return;

  // Filled pixels keep their own mark: the fill colour need not be the border colour, so a pixel
  // already of the fill colour may still lie inside the area.
  std::vector<std::uint8_t> done(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  auto open = [&](int x, int y) {
    return page[y][x] != edge && done[static_cast<size_t>(y) * kScreenWidth + x] == 0;
  };
  std::vector<Point> seeds{p};
  Cycles filled = 0;
  while (!seeds.empty()) {
    const Point seed = seeds.back();
    seeds.pop_back();
    if (!open(seed.x, seed.y)) continue;
    int left = seed.x;
    while (left > 0 && open(left - 1, seed.y)) --left;
    int right = seed.x;
    while (right < kScreenWidth - 1 && open(right + 1, seed.y)) ++right;
    for (int x = left; x <= right; ++x) {
      page[seed.y][x] = fill;
      done[static_cast<size_t>(seed.y) * kScreenWidth + x] = 1;
    }
    filled += right - left + 1;
    // One seed per open run in the rows above and below the span.
    for (const int y : {seed.y - 1, seed.y + 1}) {
      if (y < 0 || y >= kScreenHeight) continue;
      bool inRun = false;
      for (int x = left; x <= right; ++x) {
        const bool o = open(x, y);
        if (o && !inRun) seeds.push_back({x, y});
        inRun = o;
      }
    }
  }
  Charge(filled * kCost.drawPixel);
}

}  // namespace platform
