// Why a press of Esc did not end the game, in the words a real-time host shows the player. The
// game's own rule decides (platform::ShiftStateMatches against the Esc key's empty shift state);
// this only names the lock or key that stood in the way.
#pragma once

#include <cstdint>
#include <string>

namespace hosts::realtime {

/// The notice for an Esc pressed with `shiftState` (the keyboard's shift-state byte), such as
/// "Esc is ignored while Num Lock is on"; "" when the game takes that press. Of several locks
/// and keys the first of Num Lock, Caps Lock, Shift, Ctrl, Alt is named.
std::string IgnoredEscNotice(std::uint8_t shiftState);

}  // namespace hosts::realtime
