// Captured images: taking a rectangle off the active page and putting it back by Pset, Or or Xor.
// PutImage runs three times a frame in flight, so its inner loops are plain row loops.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

using display_internal::State;

int ImageStoreWords(int width, int height) {
  constexpr int kPlanes = 4;
  const int rowBytes = (width + 7) / 8;
  return 2 + (kPlanes * rowBytes * height + 1) / 2;
}

void CaptureImage(Point p1, Point p2, Image& into) {
  const int left = std::min(p1.x, p2.x);
  const int top = std::min(p1.y, p2.y);
  const int right = std::max(p1.x, p2.x);
  const int bottom = std::max(p1.y, p2.y);
  assert(left >= 0 && top >= 0 && right < kScreenWidth && bottom < kScreenHeight);
  into.width = right - left + 1;
  into.height = bottom - top + 1;
  const int needed = ImageStoreWords(into.width, into.height);
  if (into.storeWords == 0) into.storeWords = needed;
  assert(needed <= into.storeWords && "capture larger than its store");
  into.pixels.resize(static_cast<size_t>(into.width) * into.height);
  const Page& page = display_internal::ActivePage();
  for (int y = 0; y < into.height; ++y) {
    std::memcpy(&into.pixels[static_cast<size_t>(y) * into.width], &page[top + y][left],
                static_cast<size_t>(into.width));
  }
  Charge(static_cast<Cycles>(into.width) * into.height * kCost.putPixel);
  State().lastPoint = p2;
}

void PutImage(Point p, const Image& image, PutMode mode) {
  // Clip to the screen; a put that does not fit is counted.
  const int x0 = std::max(p.x, 0);
  const int y0 = std::max(p.y, 0);
  const int x1 = std::min(p.x + image.width, kScreenWidth);
  const int y1 = std::min(p.y + image.height, kScreenHeight);
  DisplayState& s = State();
  s.lastPoint = p;
  if (x0 != p.x || y0 != p.y || x1 != p.x + image.width || y1 != p.y + image.height) {
    ++s.offscreenPuts;
  }
  if (x0 >= x1 || y0 >= y1) return;
  const auto span = static_cast<size_t>(x1 - x0);
  Page& page = s.pages[s.activePage];
  // Row by row, each charged as it is put, so the display's scan sees a large put under way.
  for (int y = y0; y < y1; ++y) {
    ScanBeforeChange();
    const std::uint8_t* from =
        &image.pixels[static_cast<size_t>(y - p.y) * image.width + static_cast<size_t>(x0 - p.x)];
    std::uint8_t* to = &page[y][x0];
    switch (mode) {
      case PutMode::Pset:
        std::memcpy(to, from, span);
        break;
      case PutMode::Or:
        for (size_t i = 0; i < span; ++i) to[i] |= from[i];
        break;
      case PutMode::Xor:
        for (size_t i = 0; i < span; ++i) to[i] ^= from[i];
        break;
    }
    Charge(static_cast<Cycles>(span) * kCost.putPixel);
  }
}

}  // namespace platform
