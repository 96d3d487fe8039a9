// What the display's source files share: the writable state and the pixel plotter.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/machine.h"

namespace platform::display_internal {

/// The one display state, writable; Display() hands out the same object read-only.
DisplayState& State();

/// The page drawing goes to.
inline Page& ActivePage() {
  return State().pages[State().activePage];
}

/// A colour number as the page holds it: four bits.
inline std::uint8_t Colour4(int colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

inline bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

/// Plots one pixel of a line, circle, fill or turtle stroke on the active page and charges it;
/// pixels off the screen are dropped uncharged.
inline void Plot(Page& page, int x, int y, std::uint8_t colour) {
  if (!OnScreen(x, y)) return;
  page[y][x] = colour;
  Charge(kCost.drawPixel);
}

/// Draws the line p1-p2 without touching the last point (DrawLine and TurtleDraw share it).
void RasterLine(Point p1, Point p2, std::uint8_t colour, std::uint16_t style);

/// Resets the text cursor to row 1, column 1.
void HomeCursor();

}  // namespace platform::display_internal
