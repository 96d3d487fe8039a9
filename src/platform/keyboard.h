// The keyboard as the program sees it: key presses with the shift state at that moment.
#pragma once

#include <cstdint>

namespace platform {

/// Bits of the keyboard's shift-state byte.
namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
}  // namespace shift

/// Scan code of the Esc key.
inline constexpr std::uint8_t kScanEsc = 1;

/// Whether a press with this shift state matches a trap key defined with `keyShift`: Scroll Lock
/// and Insert are ignored, every other bit must be exactly as defined.
bool ShiftStateMatches(std::uint8_t pressed, std::uint8_t keyShift);

/// A host reports a key press (each repeat of a held key is a press too).
void KeyPress(std::uint8_t scanCode, std::uint8_t shiftState);

}  // namespace platform
