// Paint: a 4-connected scanline fill over every pixel not of the border colour, on an explicit
// stack of seeds so that no area, however large or winding, can exhaust the call stack.
#include <algorithm>
#include <vector>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

using display_internal::State;

void Paint(Point p, int colour, int border) {
  ScanBeforeChange();
  State().lastPoint = p;
  if (!display_internal::OnScreen(p.x, p.y)) return;
  Page& page = display_internal::ActivePage();
  const auto fill = display_internal::Colour4(colour);
  const auto edge = display_internal::Colour4(border < 0 ? colour : border);
  if (page[p.y][p.x] == edge) return;

  // Filled pixels first take a mark no colour number has: the fill colour need not be the border
  // colour, so a pixel already of the fill colour may still lie inside the area.
  constexpr std::uint8_t kFilled = 0x10;
  auto open = [&](int x, int y) { return page[y][x] != edge && page[y][x] != kFilled; };
  std::vector<Point> seeds{p};
  Cycles filled = 0;
  int top = p.y, bottom = p.y, leftmost = p.x, rightmost = p.x;
  while (!seeds.empty()) {
    const Point seed = seeds.back();
    seeds.pop_back();
    if (!open(seed.x, seed.y)) continue;
    int left = seed.x;
    while (left > 0 && open(left - 1, seed.y)) --left;
    int right = seed.x;
    while (right < kScreenWidth - 1 && open(right + 1, seed.y)) ++right;
    std::fill(&page[seed.y][left], &page[seed.y][right] + 1, kFilled);
    filled += right - left + 1;
    top = std::min(top, seed.y);
    bottom = std::max(bottom, seed.y);
    leftmost = std::min(leftmost, left);
    rightmost = std::max(rightmost, right);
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
  for (int y = top; y <= bottom; ++y) {
    for (int x = leftmost; x <= rightmost; ++x) {
      if (page[y][x] == kFilled) page[y][x] = fill;
    }
  }
  Charge(filled * kCost.drawPixel);
}

}  // namespace platform
