/*
 * Dispatches one script event to the mouse, keyboard or close request of the machine. The shift
 * state lives with the caller, who passes the same variable for each event of a script, since hold
 * and lock only change it and a later key press reads it.
 */
#include "hosts/flight/input.h"

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

bool ApplyInput(const ScriptEvent& e, std::uint8_t& shiftState) {
  switch (e.command) {
    case Command::Move:
      MouseMovedTo(e.x, e.y);
      return true;
    case Command::Press:
      MouseButton(e.bit, true);
      return true;
    case Command::Release:
      MouseButton(e.bit, false);
      return true;
    case Command::Key:
      KeyPress(kScanEsc, shiftState);
      return true;
    case Command::Hold:
    case Command::Lock:
      // Sets or clears only the event's bits: state 3 with bit 1 turned off leaves 2.
      shiftState = static_cast<std::uint8_t>(e.on ? (shiftState | e.bit) : (shiftState & ~e.bit));
      return true;
    case Command::WindowClosed:
      RequestClose();
      return true;
    case Command::Snap:
    case Command::Shot:
    case Command::OnPhase:
    case Command::End:
      return false;
  }
  return false;
}

}  // namespace hosts::flight
