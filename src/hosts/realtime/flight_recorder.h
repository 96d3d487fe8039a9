// A flight recorded as a real-time host takes its input: the shared host's Recorder calls written
// by the flight format's ScriptRecorder, and after each write that goes out the host's own step.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/flight/writer.h"
#include "hosts/realtime/realtime_host.h"
#include "platform/costs.h"
#include "platform/machine.h"

namespace hosts::realtime {

/// The Recorder of a host that records its flight into a ScriptRecorder (outliving this one).
/// Begin, each Flush and End are followed by AfterWrite.
class FlightRecorder : public Recorder {
 public:
  explicit FlightRecorder(flight::ScriptRecorder& script) : script_(script) {}

  /// The flight's first lines, for the machine `config` starts.
  void Begin(const platform::MachineConfig& config) final {
    script_.Begin(
        config.startSecondOfDay * platform::kCyclesPerSecond + config.startCyclesIntoSecond,
        config.mouseInstalled);
    AfterWrite();
  }
  /// A game's result line.
  void Game(const flight::GameResult& game) final { script_.Game(game); }
  /// The end line: the program ended at `at`, how it ended in `closingLine`.
  void End(Cycles at, const std::string& closingLine) final {
    script_.End(at, closingLine);
    AfterWrite();
  }

  void MouseAt(Cycles at, int x, int y) final { script_.MouseAt(at, x, y); }
  void Button(Cycles at, int bit, bool down) final { script_.Button(at, bit, down); }
  void Esc(Cycles at, std::uint8_t shiftState) final { script_.Esc(at, shiftState); }
  void WindowClosed(Cycles at) final { script_.WindowClosed(at); }
  void Flush() final {
    script_.Flush();
    AfterWrite();
  }

 protected:
  /// What the host does once lines have gone out (the page takes them, the window looks for a
  /// failed write).
  virtual void AfterWrite() = 0;
  /// The flight being written.
  flight::ScriptRecorder& script() { return script_; }

 private:
  flight::ScriptRecorder& script_;
};

}  // namespace hosts::realtime
