// Pixels, lines, boxes and ellipses. Every outline is 8-connected without gaps, so a 4-connected
// Paint inside it stays inside.
//
//   1. Points and lines - SetPixel, DrawLine, DrawLineTo
//   2. Boxes            - DrawBox, FillBox
//   3. Ellipses         - DrawCircle
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

using display_internal::ActivePage;
using display_internal::Colour4;
using display_internal::Plot;
using display_internal::State;

// ---- 1. Points and lines ---------------------------------------------------------------------

void SetPixel(Point p, int colour) {
  ScanBeforeChange();
  Plot(ActivePage(), p.x, p.y, Colour4(colour < 0 ? State().foreground : colour));
  State().lastPoint = p;
}

void display_internal::RasterLine(Point p1, Point p2, std::uint8_t colour, std::uint16_t style) {
  ScanBeforeChange();
  // The style runs from the end with the smaller x, so a line looks the same drawn either way.
  Point from = p1;
  Point to = p2;
  if (p2.x < p1.x) std::swap(from, to);
  const int dx = to.x - from.x;  // >= 0
  const int dy = std::abs(to.y - from.y);
  const int stepY = to.y >= from.y ? 1 : -1;
  const int count = std::max(dx, dy) + 1;
  Page& page = ActivePage();
  int x = from.x;
  int y = from.y;
  int error = dx - dy;
  unsigned bit = 15;
  for (int i = 0; i < count; ++i) {
    if ((style >> bit) & 1U) Plot(page, x, y, colour);
    bit = (bit + 15) & 15U;
    const int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      ++x;
    }
    if (twice < dx) {
      error += dx;
      y += stepY;
    }
  }
}

void DrawLine(Point p1, Point p2, int colour, std::uint16_t style) {
  display_internal::RasterLine(p1, p2, Colour4(colour), style);
  State().lastPoint = p2;
}

void DrawLineTo(Point p, int colour) {
  DrawLine(State().lastPoint, p, colour);
}

// ---- 2. Boxes --------------------------------------------------------------------------------

namespace {

struct Rect {
  int left, top, right, bottom;
};

Rect Normalised(Point p1, Point p2) {
  return {std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
}

}  // namespace

void DrawBox(Point p1, Point p2, int colour) {
  ScanBeforeChange();
  const Rect r = Normalised(p1, p2);
  const auto c = Colour4(colour);
  Page& page = ActivePage();
  for (int x = r.left; x <= r.right; ++x) {
    Plot(page, x, r.top, c);
    if (r.bottom != r.top) Plot(page, x, r.bottom, c);
  }
  for (int y = r.top + 1; y < r.bottom; ++y) {
    Plot(page, r.left, y, c);
    if (r.right != r.left) Plot(page, r.right, y, c);
  }
  State().lastPoint = p2;
}

void FillBox(Point p1, Point p2, int colour) {
  ScanBeforeChange();
  Rect r = Normalised(p1, p2);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, kScreenWidth - 1);
  r.bottom = std::min(r.bottom, kScreenHeight - 1);
  State().lastPoint = p2;
  if (r.left > r.right || r.top > r.bottom) return;
  const auto c = Colour4(colour);
  Page& page = ActivePage();
  for (int y = r.top; y <= r.bottom; ++y) {
    std::fill(&page[y][r.left], &page[y][r.right] + 1, c);
  }
  Charge(static_cast<Cycles>(r.right - r.left + 1) * (r.bottom - r.top + 1) * kCost.fillPixel);
}

// ---- 3. Ellipses -----------------------------------------------------------------------------

namespace {

/// One quarter of the outline, from the top (0, ry) to the side (rx, 0): each pixel is the step
/// right, down or diagonal that stays closest to the ellipse, so neighbours always touch.
std::vector<Point> QuarterOutline(int rx, double ry) {
  const int top = static_cast<int>(std::lround(ry));
  std::vector<Point> quarter;
  if (top == 0) {
    for (int x = 0; x <= rx; ++x) quarter.push_back({x, 0});
    return quarter;
  }
  const double ax = 1.0 / (static_cast<double>(rx) * rx);
  const double ay = 1.0 / (ry * ry);
  auto off = [&](int x, int y) { return std::abs(x * x * ax + y * y * ay - 1.0); };
  Point p{0, top};
  quarter.push_back(p);
  while (p.x < rx || p.y > 0) {
    Point best{p.x + 1, p.y - 1};
    if (p.x == rx) {
      best = {p.x, p.y - 1};
    } else if (p.y == 0) {
      best = {p.x + 1, p.y};
    } else {
      double bestOff = off(best.x, best.y);
      if (const double o = off(p.x + 1, p.y); o < bestOff) {
        best = {p.x + 1, p.y};
        bestOff = o;
      }
      if (off(p.x, p.y - 1) < bestOff) best = {p.x, p.y - 1};
    }
    p = best;
    quarter.push_back(p);
  }
  return quarter;
}

}  // namespace

void DrawCircle(Point centre, int radius, int colour, double aspect) {
  ScanBeforeChange();
  assert(radius >= 0);
  const auto c = Colour4(colour);
  Page& page = ActivePage();
  State().lastPoint = centre;
  if (radius == 0) {
    Plot(page, centre.x, centre.y, c);
    return;
  }
  for (const Point q : QuarterOutline(radius, radius * aspect)) {
    // Mirror into the four quarters, plotting the pixels on the axes once.
    Plot(page, centre.x + q.x, centre.y - q.y, c);
    if (q.x != 0) Plot(page, centre.x - q.x, centre.y - q.y, c);
    if (q.y != 0) Plot(page, centre.x + q.x, centre.y + q.y, c);
    if (q.x != 0 && q.y != 0) Plot(page, centre.x - q.x, centre.y + q.y, c);
  }
}

}  // namespace platform
