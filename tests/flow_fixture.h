// A host for tests of the game flow: it plays the mouse from a test's rule at every read, keeps
// the trace with its times, and stops the run at a phase or at an emulated time limit.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/program.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "scene/cockpit.h"
#include "scene/sprites.h"

namespace flow_testing {

struct TimedLine {
  double seconds;    // emulated time of the event
  std::string text;  // the trace line without its time
};

class FlowHost : public platform::Host {
 public:
  platform::Cycles Service(platform::Cycles now) override {
    if (now >= stopAt) platform::StopMachine();
    return stopAt;
  }
  void BeforeMouseRead() override {
    const std::string phase = platform::CurrentPhase();
    ++reads[phase];
    if (onRead) onRead(phase);
  }
  void PhaseEntered(std::string_view name) override {
    phases.emplace_back(name);
    if (!stopOnPhase.empty() && name == stopOnPhase) platform::StopMachine();
  }
  void TraceLine(platform::Cycles when, std::string_view line) override {
    lines.push_back({platform::SecondsOf(when), std::string(line)});
  }

  /// The first line that starts with `prefix` at or after `from` seconds; nullptr when none.
  const TimedLine* First(std::string_view prefix, double from = 0) const {
    for (const TimedLine& l : lines)
      if (l.seconds >= from && l.text.starts_with(prefix)) return &l;
    return nullptr;
  }
  /// Every line that starts with `prefix`.
  std::vector<TimedLine> All(std::string_view prefix) const {
    std::vector<TimedLine> found;
    for (const TimedLine& l : lines)
      if (l.text.starts_with(prefix)) found.push_back(l);
    return found;
  }

  platform::Cycles stopAt = platform::kCyclesPerSecond * 120;  // the emulated time limit
  std::string stopOnPhase;                                     // stop on entering this phase
  std::function<void(const std::string& phase)> onRead;        // the player, at every read
  std::map<std::string, int> reads;                            // mouse reads by phase
  std::vector<std::string> phases;                             // phases in order of entry
  std::vector<TimedLine> lines;
};

class FlowTest : public ::testing::Test {
 protected:
  /// Starts the machine with tracing and runs `program` on it until it ends or is stopped.
  platform::RunResult Run(void (*program)(), platform::MachineConfig config = {}) {
    config.trace = true;
    platform::StartMachine(host, config);
    if (atStart) atStart();
    return platform::RunProgram(program);
  }
  FlowHost host;
  std::function<void()> atStart;  // the player before the program starts (a button held)
};

/// Panel labels on the cursor's strip: BEGIN left of x 288, EXIT right of x 330.
inline constexpr int kOnBegin = 250;
inline constexpr int kOnExit = 360;
inline constexpr int kStripY = 95;

/// On a panel, slides onto the label at x and holds a button down.
inline void ChooseOnPanel(int x, int buttonBit = platform::button::kLeft) {
  platform::MouseMovedTo(x, kStripY);
  platform::MouseButton(buttonBit, true);
}

/// Lets go of both buttons.
inline void ReleaseButtons() {
  platform::MouseButton(platform::button::kLeft | platform::button::kRight, false);
}

/// A player for `host` who waits `seconds` after each opening of a panel, then slides onto the
/// label at x and holds a button down.
inline std::function<void(const std::string&)> ChooseAfter(
    const FlowHost& host, double seconds, int x, int buttonBit = platform::button::kLeft) {
  struct Opening {
    size_t phaseIndex = 0;
    double at = 0;
  };
  auto opening = std::make_shared<Opening>();
  return [&host, seconds, x, buttonBit, opening](const std::string& phase) {
    if (phase != "AwaitPanelChoice") return;
    const double now = platform::SecondsOf(platform::Now());
    if (host.phases.size() != opening->phaseIndex) {
      opening->phaseIndex = host.phases.size();
      opening->at = now;
    }
    if (now - opening->at >= seconds) ChooseOnPanel(x, buttonBit);
  };
}

/// What the program has done by the time the title menu first opens: the pictures built, the
/// cockpit shown with its clock running.
inline void CockpitShown() {
  flow::ResetProgramData();
  flow::StartUp();
  scene::BuildSprites();
  scene::BuildCockpit();
  platform::SetGraphicsScreen(0, 0);
  platform::PollEvents();
  platform::SetColours(8, 9);
  platform::PollEvents();
}

/// The trace's form of a printed text: `text ROW COLUMN "TEXT"`.
inline std::string TextLine(int row, int column, std::string_view text) {
  return "text " + std::to_string(row) + " " + std::to_string(column) + " " +
         platform::Quoted(text);
}

}  // namespace flow_testing
