// Event traps: how the Esc key, the one-second clock and the music queue reach the program.
// Occurrences are only marked here; handlers run inside PollEvents, between two steps.
#pragma once

#include <cstdint>

namespace platform {

enum class TrapState : std::uint8_t { Off, On, Stop };

/// Name of a trap state as traced and snapshotted: "On", "Off", "Stop".
const char* TrapStateName(TrapState state);

using TrapHandler = void (*)();

class EventTrap {
 public:
  explicit EventTrap(const char* name) : name_(name) {}

  /// Watch the event and run the handler at the next PollEvents after an occurrence.
  void On();
  /// Stop watching; a remembered occurrence is dropped.
  void Off();
  /// Watch and remember, but do not run the handler.
  void Stop();
  /// Binds the handler and the event's parameter: the period in seconds for secondTrap (the first
  /// event comes one period later), the queue threshold in notes for musicTrap, unused for
  /// escapeTrap (its key is set by SetKey). Binding does not change the state.
  void Bind(TrapHandler handler, const char* handlerName, int parameter = 0);
  /// escapeTrap's key: a scan code and the shift-state byte that must be in force.
  void SetKey(std::uint8_t scanCode, std::uint8_t shiftState);

  /// Called by the detecting device when the event happens.
  void Occur();
  /// Runs the handler if On and pending; called from PollEvents only.
  void Dispatch();

  /// Back to power-on: Off, nothing pending, no handler.
  void Reset();

  const char* name() const { return name_; }
  TrapState state() const { return state_; }
  bool pending() const { return pending_; }
  bool runnable() const { return state_ == TrapState::On && pending_ && handler_ != nullptr; }
  int parameter() const { return parameter_; }
  std::uint8_t keyScanCode() const { return keyScan_; }
  std::uint8_t keyShiftState() const { return keyShift_; }
  const char* handlerName() const { return handlerName_; }

 private:
  void Change(TrapState to);

  const char* name_;
  TrapState state_ = TrapState::Off;
  bool pending_ = false;
  TrapHandler handler_ = nullptr;
  const char* handlerName_ = "";
  int parameter_ = 0;
  std::uint8_t keyScan_ = 0;
  std::uint8_t keyShift_ = 0;
};

/// A press of the trap key (Esc) with the right shift state.
extern EventTrap escapeTrap;
/// One second has passed.
extern EventTrap secondTrap;
/// The music queue runs low.
extern EventTrap musicTrap;

/// Whether any trap has a handler ready to run.
inline bool AnyTrapRunnable() {
  return escapeTrap.runnable() || secondTrap.runnable() || musicTrap.runnable();
}

/// Runs every runnable handler once; the order between traps is not part of the game.
void DispatchTraps();

/// The next emulated time at which secondTrap's clock fires (kNever when unbound).
std::int64_t NextSecondEvent();
/// Called by the machine when the one-second clock reaches its next event.
void SecondClockFired();

/// Resets all three traps and the one-second clock.
void ResetTraps();

}  // namespace platform
