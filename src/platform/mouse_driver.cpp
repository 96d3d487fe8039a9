// The emulated mouse driver.
//
//   1. Driver state and power-on
//   2. The register interface (functions 0-4, 7-9)
//   3. Host side: motion, buttons, drawing the cursor
#include "platform/mouse_driver.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

// ---- 1. Driver state and power-on ------------------------------------------------------------

namespace {

constexpr int kButtonCount = 2;  // what function 0 reports in BX
constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
constexpr int kCursorSize = 16;  // the cursor block is 16 x 16 pixels
constexpr int kAllButtons = button::kLeft | button::kRight | button::kMiddle;

MouseDriverState driver;

/// Function 0's work: hidden cursor, centred, full-screen range. Buttons held stay held.
void ResetPositionAndRange() {
  driver.shown = -1;
  driver.xMin = 0;
  driver.xMax = kScreenWidth - 1;
  driver.yMin = 0;
  driver.yMax = kScreenHeight - 1;
  driver.x = kCentreX;
  driver.y = kCentreY;
}

// Needs each minimum to be no greater than its maximum, or std::clamp is undefined; SetRange keeps
// that by ordering its two values.
void ClampPosition() {
  driver.x = std::clamp(driver.x, driver.xMin, driver.xMax);
  driver.y = std::clamp(driver.y, driver.yMin, driver.yMax);
}

/// Sets one axis range, the smaller value as the minimum, and pulls the position into it.
void SetRange(int a, int b, int& low, int& high) {
  low = std::min(a, b);
  high = std::max(a, b);
  ClampPosition();
}

// Joins the bytes low first, so 0x34, 0x12 gives 0x1234 whatever the host's byte order or the
// alignment of the address.
std::uint16_t WordAt(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

const MouseDriverState& MouseDriver() {
  return driver;
}

// Unlike function 0, this also clears the held buttons, hot spot, masks and call count.
void ResetMouseDriver(bool installed) {
  driver = MouseDriverState{};
  driver.installed = installed;
  ResetPositionAndRange();
}

// ---- 2. The register interface ---------------------------------------------------------------

void MouseInterrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx,
                    const std::uint8_t* dataSegment) {
  // Counted before the installed check, so calls that go unanswered count too.
  ++driver.calls;
  if (!driver.installed) return;
  // Rows already due must be scanned with the old cursor before it changes. Function 3 only reads,
  // so it skips this.
  if (ax != 3) ScanBeforeChange();  // the cursor may change
  switch (ax) {
    case 0:
      ResetPositionAndRange();
      ax = -1;
      bx = kButtonCount;
      break;
    case 1:
      // Capped at 0, while hides accumulate: from 0, two hides give -2, and it takes two shows to
      // bring the cursor back.
      driver.shown = std::min(driver.shown + 1, 0);
      break;
    case 2:
      --driver.shown;
      break;
    case 3:
      // The host hook runs before the registers are loaded, so motion or buttons it delivers
      // appear in this same read.
      CurrentHost().BeforeMouseRead();
      bx = static_cast<std::int16_t>(driver.buttons);
      cx = static_cast<std::int16_t>(driver.x);
      dx = static_cast<std::int16_t>(driver.y);
      break;
    case 4:
      driver.x = cx;
      driver.y = dx;
      ClampPosition();
      break;
    case 7:
      SetRange(cx, dx, driver.xMin, driver.xMax);
      break;
    case 8:
      SetRange(cx, dx, driver.yMin, driver.yMax);
      break;
    case 9: {
      assert(dataSegment != nullptr);
      driver.hotX = bx;
      driver.hotY = cx;
      // DX is taken as unsigned, so -32768 means offset 32768 rather than an address before the
      // segment. Screen masks fill bytes 0-31 from there, cursor masks bytes 32-63.
      const std::uint8_t* masks = dataSegment + static_cast<std::uint16_t>(dx);
      for (int row = 0; row < kCursorSize; ++row) {
        driver.screenMask[row] = WordAt(masks + 2 * row);
        driver.cursorMask[row] = WordAt(masks + 2 * (kCursorSize + row));
      }
      break;
    }
    default:
      break;
  }
}

// ---- 3. Host side ----------------------------------------------------------------------------

void MouseMovedTo(int x, int y) {
  ScanBeforeChange();
  driver.x = x;
  driver.y = y;
  ClampPosition();
}

void MouseMovedBy(int dx, int dy) {
  MouseMovedTo(driver.x + dx, driver.y + dy);
}

void MouseButton(int buttonBit, bool down) {
  // Bits other than the three buttons are dropped. No scan is needed first, because buttons do not
  // affect the drawn cursor.
  const int bits = buttonBit & kAllButtons;
  driver.buttons = down ? (driver.buttons | bits) : (driver.buttons & ~bits);
}

void DrawMouseCursorRow(int y, std::array<std::uint8_t, kScreenWidth>& line) {
  if (!MouseCursorShown()) return;
  const int row = y - (driver.y - driver.hotY);
  if (row < 0 || row >= kCursorSize) return;
  const int left = driver.x - driver.hotX;
  for (int column = 0; column < kCursorSize; ++column) {
    const int x = left + column;
    // Clipped pixel by pixel, so a cursor hanging over a side edge is still partly drawn.
    if (x < 0 || x >= kScreenWidth) continue;
    const int bit = 15 - column;  // bit 15 is the leftmost pixel
    const int keep = (driver.screenMask[row] >> bit) & 1 ? 0xF : 0;
    const int flip = (driver.cursorMask[row] >> bit) & 1 ? 0xF : 0;
    std::uint8_t& pixel = line[static_cast<std::size_t>(x)];
    // Screen and cursor bits 1,0 keep the pixel, 0,0 give 0, 0,1 give 15, and 1,1 invert it: 5
    // becomes 10.
    pixel = static_cast<std::uint8_t>((pixel & keep) ^ flip);
  }
}

void DrawMouseCursor(Page& shown) {
  if (!MouseCursorShown()) return;
  for (int y = 0; y < kScreenHeight; ++y) DrawMouseCursorRow(y, shown[static_cast<std::size_t>(y)]);
}

}  // namespace platform
