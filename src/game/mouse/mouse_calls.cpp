// The mouse routines: each sets up the driver's registers, makes the call and takes the results
// back, one step at a time, with PollEvents after every step as everywhere in the program.
#include "game/mouse/mouse_calls.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "game/flow/game_state.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace mouse {

namespace {

using platform::PollEvents;

// The program's data segment is the game record: the driver finds the cursor masks in it.
static_assert(sizeof(flow::GameState) <= 0x10000, "the data segment must be addressable by DX");

const std::uint8_t* DataSegment() {
  return reinterpret_cast<const std::uint8_t*>(&flow::game);
}

/// The offset of `byte` within the data segment, as DX carries it.
std::int16_t SegmentOffset(const std::uint8_t* byte, [[maybe_unused]] std::size_t length) {
  const auto base = reinterpret_cast<std::uintptr_t>(DataSegment());
  const auto at = reinterpret_cast<std::uintptr_t>(byte);
  assert(at >= base && at + length <= base + sizeof(flow::GameState));
  const std::uintptr_t offset = at - base;
  assert(offset <= 0xFFFF);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(offset));
}

/// -1 when the button's bit is set in the driver's BX, else 0.
std::int16_t Held(std::int16_t bx, int bit) {
  return (bx & bit) != 0 ? -1 : 0;
}

}  // namespace

void MouseCall(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
  platform::MouseInterrupt(ax, bx, cx, dx, DataSegment());
  PollEvents();
}

void MouseReset(std::int16_t& status) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  status = 0;
  PollEvents();
  ax = 0;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
  status = ax;
  PollEvents();
}

void MouseShow() {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 1;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
}

void MouseHide() {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 2;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
}

void MouseRead(std::int16_t& leftDown, std::int16_t& rightDown, std::int16_t& x, std::int16_t& y) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 3;
  PollEvents();
  cx = x;
  PollEvents();
  dx = y;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
  leftDown = Held(bx, platform::button::kLeft);
  PollEvents();
  rightDown = Held(bx, platform::button::kRight);
  PollEvents();
  x = cx;
  PollEvents();
  y = dx;
  PollEvents();
}

void MouseMoveTo(std::int16_t x, std::int16_t y) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 4;
  PollEvents();
  cx = x;
  PollEvents();
  dx = y;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
}

void MouseLimit(std::int16_t xMin, std::int16_t yMin, std::int16_t xMax, std::int16_t yMax) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 7;
  PollEvents();
  cx = xMin;
  PollEvents();
  dx = xMax;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
  ax = 8;
  PollEvents();
  cx = yMin;
  PollEvents();
  dx = yMax;
  PollEvents();
  MouseCall(ax, bx, cx, dx);
}

void MouseSetCursor(const platform::CursorRecord& record) {
  constexpr std::size_t kMaskBytes = 64;  // 16 screen-mask and 16 cursor-mask words
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  ax = 9;
  PollEvents();
  bx = record[0];
  PollEvents();
  cx = record[1];
  PollEvents();
  dx = SegmentOffset(&record[2], kMaskBytes);
  PollEvents();
  MouseCall(ax, bx, cx, dx);
}

}  // namespace mouse
