// The program's mouse vocabulary over the driver's register protocol.
#pragma once

#include <cstdint>

#include "platform/mouse_driver.h"

namespace mouse {

/// One driver call: AX the function on entry and the main result on return; all four in/out.
void MouseCall(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);
/// Function 0: status 0 when no driver answered, anything else when one did.
void MouseReset(std::int16_t& status);
/// Function 1: the cursor becomes visible.
void MouseShow();
/// Function 2: the cursor is hidden.
void MouseHide();
/// Function 3: buttons (-1 held, 0 not) and position.
void MouseRead(std::int16_t& leftDown, std::int16_t& rightDown, std::int16_t& x, std::int16_t& y);
/// Function 4: moves the cursor to (x, y).
void MouseMoveTo(std::int16_t x, std::int16_t y);
/// Functions 7 and 8: the range of positions, minima first.
void MouseLimit(std::int16_t xMin, std::int16_t yMin, std::int16_t xMax, std::int16_t yMax);
/// Function 9: the cursor's shape and hot spot.
void MouseSetCursor(const platform::CursorRecord& record);

}  // namespace mouse
