/*
 * Moves emulated time forward and services sound, the one-second clock and the host as they fall
 * due. Once the clock reaches the deadline, PollEvents enters PollEventsSlow, which catches the
 * devices up, answers a close request, dispatches the traps and sets a new deadline. EndProgram
 * and StopMachine unwind by throwing private types that RunProgram catches, so they must be called
 * beneath it.
 */
#include "platform/machine.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/mouse_driver.h"
#include "platform/random.h"
#include "platform/scan.h"
#include "platform/sound.h"

namespace platform {

Clock gClock;

namespace {

class NullHost final : public Host {
 public:
  Cycles Service(Cycles) override { return kNever; }
};

struct ProgramEnded {
  int status;
};
struct MachineStopped {};

NullHost nullHost;
Host* host = &nullHost;
MachineConfig config;
Cycles hostNext = kNever;
bool closeRequested = false;
bool closeHandled = false;
void (*closeHandler)() = nullptr;
const char* phase = "";
bool inCatchUp = false;

bool ClosePending() {
  return closeRequested && !closeHandled;
}

}  // namespace

void Reschedule() {
  if (AnyTrapRunnable() || ClosePending()) {
    // The clock is never below zero, so the next PollEvents takes the slow path.
    gClock.deadline = 0;
    return;
  }
  gClock.deadline = std::min({hostNext, SoundNextEvent(), NextSecondEvent()});
}

void RequestPoll() {
  gClock.deadline = 0;
}

void CatchUp() {
  // A call made from inside a device or host service returns here; the outer loop rereads the due
  // times.
  if (inCatchUp) return;
  inCatchUp = true;
  struct Guard {
    // Clears the flag even when the host's Service throws through StopMachine.
    ~Guard() { inCatchUp = false; }
  } guard;
  for (;;) {
    const Cycles sound = SoundNextEvent();
    const Cycles second = NextSecondEvent();
    const Cycles first = std::min({sound, second, hostNext});
    if (first > gClock.now) break;
    // On a tie sound goes first, then the second clock, so the host is called last.
    if (sound == first) {
      SoundAdvance(first);
    } else if (second == first) {
      SecondClockFired();
    } else {
      // At least one cycle ahead, or a host returning a past time would keep this loop running
      // forever.
      hostNext = std::max(host->Service(gClock.now), gClock.now + 1);
    }
  }
  Reschedule();
}

void PollEventsSlow() {
  CatchUp();
  if (ClosePending()) {
    // Set before the handler runs, so polls inside it do not start it again.
    closeHandled = true;
    if (closeHandler == nullptr) EndProgram(0);
    closeHandler();
  }
  DispatchTraps();
  Reschedule();
}

void WaitUntil(Cycles when) {
  while (gClock.now < when) {
    const Cycles step = std::min({when, hostNext, SoundNextEvent(), NextSecondEvent()});
    // An overdue event must not turn time back: at 100 with an event due at 90, the clock stays at
    // 100.
    gClock.now = std::max(gClock.now, step);
    CatchUp();
  }
}

void StartMachine(Host& newHost, const MachineConfig& newConfig) {
  host = &newHost;
  config = newConfig;
  gClock = Clock{};
  // Makes the CatchUp in RunProgram call the host once before the program starts.
  hostNext = 0;
  closeRequested = false;
  closeHandled = false;
  closeHandler = nullptr;
  phase = "";
  inCatchUp = false;
  ResetDisplay();
  ResetScan();
  ResetSound();
  ResetMouseDriver(config.mouseInstalled);
  ResetTraps();
  ResetRandom();
  // Comes last because it reads the due times the resets have just set.
  Reschedule();
}

RunResult RunProgram(const std::function<void()>& program) {
  RunResult result;
  try {
    CatchUp();
    program();
    result.ended = true;
  } catch (const ProgramEnded& end) {
    result.ended = true;
    result.exitStatus = end.status;
  } catch (const MachineStopped&) {
    result.ended = false;
  }
  if (result.ended && Tracing()) Trace("exit " + std::to_string(result.exitStatus));
  return result;
}

void EndProgram(int status) {
  throw ProgramEnded{status};
}

void StopMachine() {
  throw MachineStopped{};
}

void RequestClose() {
  closeRequested = true;
  Reschedule();
}

void SetCloseHandler(void (*handler)()) {
  closeHandler = handler;
}

void CloseHandlerBegun() {
  closeHandled = true;
}

void EnterPhase(const char* name) {
  phase = name;
  if (Tracing()) Trace(std::string("phase ") + name);
  host->PhaseEntered(name);
}

const char* CurrentPhase() {
  return phase;
}

bool Tracing() {
  return config.trace;
}

void Trace(std::string_view line) {
  TraceAt(gClock.now, line);
}

void TraceAt(Cycles when, std::string_view line) {
  if (config.trace) host->TraceLine(when, line);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

const MachineConfig& Config() {
  return config;
}

Host& CurrentHost() {
  return *host;
}

}  // namespace platform
