// The emulated machine: its clock, the host that drives it, the program's life, and the trace.
//
//   1. Clock and PollEvents      - the hot path every step of the program goes through
//   2. Host                      - what a host (window or headless) implements
//   3. Running a program         - start, end, stop, close request, phases, trace
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/costs.h"

namespace platform {

// ---- 1. Clock and PollEvents ----------------------------------------------------------------

/// The emulated clock. `now` is the time since program start; PollEvents takes its slow path once
/// `now` reaches `deadline`, the earliest moment anything outside the program can happen.
struct Clock {
  Cycles now = 0;
  Cycles deadline = 0;
};
extern Clock gClock;

/// The slow half of PollEvents: catches every device up to now, then runs pending handlers.
void PollEventsSlow();

/// Ends every step of the program: charges the step and, when something is due, runs handlers.
inline void PollEvents() {
  gClock.now += kCost.step;
  if (gClock.now >= gClock.deadline) [[unlikely]]
    PollEventsSlow();
}

/// Adds the cost of work done inside a step (pixels drawn) to the clock.
inline void Charge(Cycles cycles) {
  gClock.now += cycles;
}

/// Current emulated time since program start.
inline Cycles Now() {
  return gClock.now;
}

/// Converts emulated cycles to seconds.
inline double SecondsOf(Cycles c) {
  return static_cast<double>(c) / kCyclesPerSecond;
}

/// Brings every device (sound queue, one-second clock, host) up to now, without running handlers.
void CatchUp();

/// Lets emulated time pass until `when`, servicing devices and the host on the way, without
/// running handlers. Used by steps that wait inside themselves (a full sound queue).
void WaitUntil(Cycles when);

/// Asks for the slow path of PollEvents at the next step (a handler became runnable).
void RequestPoll();

/// Tells the machine that a device's next event time changed; recomputes the deadline.
void Reschedule();

// ---- 2. Host ---------------------------------------------------------------------------------

struct ScannedPicture;  // scan.h

/// What a host implements. The machine calls it; it feeds input in through the device functions
/// (keyboard.h, mouse_driver.h, RequestClose) and reads pages, sound and state out.
class Host {
 public:
  virtual ~Host() = default;
  /// Called whenever emulated time reaches the time the host last asked for (and once at start).
  /// Feed input, present, play; return the next emulated time to be called at (> now).
  virtual Cycles Service(Cycles now) = 0;
  /// The program is about to read the mouse position and buttons (driver function 3).
  virtual void BeforeMouseRead() {}
  /// The program has entered the named phase or routine.
  virtual void PhaseEntered(std::string_view /*name*/) {}
  /// One event of the trace, stamped with its emulated time; called only while tracing is on.
  virtual void TraceLine(Cycles /*when*/, std::string_view /*line*/) {}
  /// The display's scan (scan.h, while on) completed a picture. Called from inside whatever
  /// caught the scan up: read the picture, change nothing of the machine.
  virtual void ScanCompleted(const ScannedPicture& /*picture*/) {}
};

// ---- 3. Running a program --------------------------------------------------------------------

struct MachineConfig {
  int startSecondOfDay = 12 * 3600;  // time of day at program start, seconds since midnight
  Cycles startCyclesIntoSecond = 0;  // and this much more, below kCyclesPerSecond
  bool mouseInstalled = true;        // whether a mouse driver answers
  bool trace = false;                // whether TraceLine is called
};

/// How a run ended.
struct RunResult {
  bool ended = false;  // the program ended by itself (else the host stopped it)
  int exitStatus = 0;  // the program's exit status when it ended
};

/// Resets every device to its power-on state and connects the host.
void StartMachine(Host& host, const MachineConfig& config);

/// Runs a program (any callable: the game's Program, or a test's routine) on the started machine
/// until it ends or the host stops it.
RunResult RunProgram(const std::function<void()>& program);

/// Ends the program with an exit status; unwinds to RunProgram.
[[noreturn]] void EndProgram(int status);

/// Stops the run from the host (a time limit); unwinds to RunProgram with ended = false.
[[noreturn]] void StopMachine();

/// The user closed the window: the close handler runs at the program's next step.
void RequestClose();

/// The routine run once when the user closes the window (the program's closing screen).
void SetCloseHandler(void (*handler)());

/// Called by the close handler as it begins, whatever started it (Esc, a menu choice, a close
/// request): a close request from then on is already answered and does not run it again.
void CloseHandlerBegun();

/// Records that the program entered a phase or routine; traced and passed to the host.
void EnterPhase(const char* name);

/// The last phase or routine entered ("" before the first).
const char* CurrentPhase();

/// Whether trace lines are wanted; check before formatting one.
bool Tracing();

/// Sends one trace line (without its time stamp) to the host when tracing, stamped now.
void Trace(std::string_view line);

/// The same, stamped with an earlier or later moment (a note that began between two steps).
void TraceAt(Cycles when, std::string_view line);

/// A text quoted for the trace: in double quotes, with " and \ escaped.
std::string Quoted(std::string_view text);

/// The configuration the machine was started with.
const MachineConfig& Config();

/// The host the machine was started with.
Host& CurrentHost();

}  // namespace platform
