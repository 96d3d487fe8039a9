/*
 * Turns key presses that match escapeTrap's scan code and shift state into occurrences of that
 * trap.
 */
#include "platform/keyboard.h"

#include "platform/event_trap.h"

namespace platform {

bool ShiftStateMatches(std::uint8_t pressed, std::uint8_t keyShift) {
  constexpr std::uint8_t kIgnored = shift::kScrollLock | shift::kInsert;
  // With keyShift 0, pressed 0x90 matches but 0x20 does not.
  return (pressed & ~kIgnored) == (keyShift & ~kIgnored);
}

void KeyPress(std::uint8_t scanCode, std::uint8_t shiftState) {
  if (scanCode == 0 || scanCode != escapeTrap.keyScanCode()) return;
  if (!ShiftStateMatches(shiftState, escapeTrap.keyShiftState())) return;
  escapeTrap.Occur();
}

}  // namespace platform
