// The game-flow tests' machine: the recording test host with a two-minute limit, the program run
// on it, and players for the panels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/phases.h"
#include "game/flow/program.h"
#include "game/scene/cockpit.h"
#include "game/scene/sprites.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "test_host.h"

namespace flow_testing {

using testing_support::PhaseLine;
using testing_support::TestHost;
using testing_support::TracedLine;

class FlowTest : public ::testing::Test {
 protected:
  /// A host that stops the run after two minutes of emulated time.
  static TestHost WithLimit() {
    TestHost limited;
    limited.stopAt = platform::kCyclesPerSecond * 120;
    return limited;
  }

  /// Starts the machine with tracing and runs `program` on it until it ends or is stopped.
  platform::RunResult Run(const std::function<void()>& program,
                          platform::MachineConfig config = {}) {
    config.trace = true;
    platform::StartMachine(host, config);
    if (atStart) atStart();
    return platform::RunProgram(program);
  }
  testing_support::TestHost host = WithLimit();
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
inline std::function<void(std::string_view)> ChooseAfter(const TestHost& host, double seconds,
                                                         int x,
                                                         int buttonBit = platform::button::kLeft) {
  struct Opening {
    size_t phaseIndex = 0;
    double at = 0;
  };
  auto opening = std::make_shared<Opening>();
  return [&host, seconds, x, buttonBit, opening](std::string_view phase) {
    if (phase != flow::phase::kAwaitPanelChoice) return;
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
