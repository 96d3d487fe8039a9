// The ignored Esc. Implements: the lock or key named by the bits of the shift-state byte that the
// game's Esc rule looks at, locks before keys (a lock stays on unnoticed, a key is in the hand).
#include "hosts/realtime/ignored_esc.h"

#include "platform/keyboard.h"

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

std::string IgnoredEscNotice(std::uint8_t shiftState) {
  if (ShiftStateMatches(shiftState, 0)) return "";
  struct Reason {
    std::uint8_t bits;
    const char* name;
    const char* state;
  };
  static constexpr Reason kReasons[] = {
      {shift::kNumLock, "Num Lock", "is on"},
      {shift::kCapsLock, "Caps Lock", "is on"},
      {shift::kLeftShift | shift::kRightShift, "Shift", "is held"},
      {shift::kCtrl, "Ctrl", "is held"},
      {shift::kAlt, "Alt", "is held"},
  };
  for (const Reason& r : kReasons) {
    if (shiftState & r.bits) return std::string("Esc is ignored while ") + r.name + " " + r.state;
  }
  return "Esc is ignored with this keyboard state";
}

}  // namespace hosts::realtime
