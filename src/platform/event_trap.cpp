/*
 * Remembers events as pending marks and runs their handlers later, through DispatchTraps. Whenever
 * a mark, a state change or a binding makes a trap runnable, RequestPoll sends the next PollEvents
 * down its slow path. The one-second period and next due time live outside the traps and feed
 * secondTrap through SecondClockFired.
 */
#include "platform/event_trap.h"

#include <string>

#include "platform/machine.h"

namespace platform {

EventTrap escapeTrap("escapeTrap");
EventTrap secondTrap("secondTrap");
EventTrap musicTrap("musicTrap");

namespace {
Cycles secondPeriod = 0;
Cycles secondNext = kNever;
}  // namespace

const char* TrapStateName(TrapState state) {
  switch (state) {
    case TrapState::On:
      return "On";
    case TrapState::Stop:
      return "Stop";
    case TrapState::Off:
      break;
  }
  return "Off";
}

void EventTrap::Change(TrapState to) {
  if (state_ == to) return;
  state_ = to;
  // Stop keeps the mark, so a later On runs the remembered event.
  if (to == TrapState::Off) pending_ = false;
  if (Tracing()) Trace(std::string("trap ") + name_ + " " + TrapStateName(to));
  if (runnable()) RequestPoll();
}

void EventTrap::On() {
  Change(TrapState::On);
}
void EventTrap::Off() {
  Change(TrapState::Off);
}
void EventTrap::Stop() {
  Change(TrapState::Stop);
}

void EventTrap::Bind(TrapHandler handler, const char* handlerName, int parameter) {
  handler_ = handler;
  handlerName_ = handlerName;
  parameter_ = parameter;
  if (this == &secondTrap) {
    secondPeriod = static_cast<Cycles>(parameter) * kCyclesPerSecond;
    // A parameter of 2 fires first two seconds from now; zero or less turns the clock off.
    secondNext = secondPeriod > 0 ? Now() + secondPeriod : kNever;
    Reschedule();
  }
  if (runnable()) RequestPoll();
}

void EventTrap::SetKey(std::uint8_t scanCode, std::uint8_t shiftState) {
  keyScan_ = scanCode;
  keyShift_ = shiftState;
}

void EventTrap::Occur() {
  if (state_ == TrapState::Off) return;
  pending_ = true;
  if (runnable()) RequestPoll();
}

void EventTrap::Dispatch() {
  if (!runnable()) return;
  pending_ = false;
  // Holding the trap at Stop keeps the handler from being re-entered, while new occurrences are
  // still remembered.
  state_ = TrapState::Stop;
  if (Tracing()) Trace(std::string("handler ") + handlerName_);
  handler_();
  // A handler that called Off leaves its trap off.
  if (state_ == TrapState::Stop) state_ = TrapState::On;
  if (runnable()) RequestPoll();
}

void EventTrap::Reset() {
  *this = EventTrap(name_);
}

void DispatchTraps() {
  escapeTrap.Dispatch();
  secondTrap.Dispatch();
  musicTrap.Dispatch();
}

Cycles NextSecondEvent() {
  return secondNext;
}

void SecondClockFired() {
  // Counting from the due time, not from Now, keeps late servicing from drifting.
  secondNext += secondPeriod;
  secondTrap.Occur();
}

void ResetTraps() {
  escapeTrap.Reset();
  secondTrap.Reset();
  musicTrap.Reset();
  secondPeriod = 0;
  secondNext = kNever;
}

}  // namespace platform
