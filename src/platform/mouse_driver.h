// The emulated mouse driver, spoken to by registers as the real one was through interrupt 0x33.
// Functions 0 (reset), 1 (show), 2 (hide), 3 (read), 4 (move to), 7 and 8 (limits), 9 (cursor).
#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"

namespace platform {

/// One driver call. `dataSegment` stands for the program's data segment: function 9 reads the 32
/// mask words at offset DX of it. Without a driver installed the registers come back unchanged.
void MouseInterrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx,
                    const std::uint8_t* dataSegment);

/// The packed cursor handed to the driver (function 9): hot-spot x and y bytes, then the 16
/// screen-mask and the 16 cursor-mask words, little-endian, bit 15 the leftmost pixel.
using CursorRecord = std::array<std::uint8_t, 66>;

/// Button bits as the driver reports them in BX.
namespace button {
inline constexpr int kLeft = 1;
inline constexpr int kRight = 2;
inline constexpr int kMiddle = 4;
}  // namespace button

// Host side: the physical mouse.

/// Moves the mouse so that the driver's position becomes (x, y), clamped to the driver's limits.
void MouseMovedTo(int x, int y);
/// Relative motion in screen pixels; the position is clamped to the limits.
void MouseMovedBy(int dx, int dy);
/// A button went down or up.
void MouseButton(int buttonBit, bool down);

struct MouseDriverState {
  bool installed = true;
  int shown = -1;  // the driver's cursor flag: the cursor is drawn when it is 0
  int x = 0;
  int y = 0;
  int xMin = 0, xMax = 639, yMin = 0, yMax = 199;
  int buttons = 0;  // button bits held now
  int hotX = 0, hotY = 0;
  std::array<std::uint16_t, 16> screenMask{};
  std::array<std::uint16_t, 16> cursorMask{};
  long calls = 0;
};

/// The driver's state, for hosts, snapshots and tests.
const MouseDriverState& MouseDriver();

/// Whether the driver draws its cursor now.
inline bool MouseCursorShown() {
  return MouseDriver().installed && MouseDriver().shown >= 0;
}

/// Draws the cursor, when shown, over the shown picture by the screen-mask and cursor-mask rule.
void DrawMouseCursor(Page& shown);
/// The same for row `y` of the picture alone (the display's scan draws it row by row).
void DrawMouseCursorRow(int y, std::array<std::uint8_t, kScreenWidth>& line);

/// Back to power-on; `installed` says whether a driver answers at all.
void ResetMouseDriver(bool installed);

}  // namespace platform
