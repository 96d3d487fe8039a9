// The combat tests' machine: cockpit and sprites built and the drone playing, as after a take-off.
//
//   1. Host     - steers the mouse, records phases, trace and mouse reads, samples the shown page
//   2. Fixture  - a fresh game, routines run as the program, the random sequence arranged
//   3. Screen   - boxes, text cells read back, pictures written
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "combat/sortie.h"
#include "flow/game_state.h"
#include "flow/program.h"
#include "hosts/common/png_writer.h"
#include "mouse/mouse_calls.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "scene/cockpit.h"
#include "scene/sprites.h"

namespace combat_testing {

using flow::game;
using platform::Cycles;
using platform::kCyclesPerSecond;
using platform::kNever;

inline Cycles CyclesOf(double seconds) {
  return std::llround(seconds * kCyclesPerSecond);
}
inline double Milliseconds(Cycles c) {
  return 1000.0 * platform::SecondsOf(c);
}

// ---- 1. Host ---------------------------------------------------------------------------------

struct Stamped {
  Cycles when;
  std::string text;
};

class CombatHost : public platform::Host {
 public:
  Cycles Service(Cycles now) override {
    if (now >= stopAt) platform::StopMachine();
    if (onSample) onSample(now);
    return std::min(stopAt, now + samplePeriod);
  }
  void BeforeMouseRead() override {
    readTimes.push_back(platform::Now());
    if (onMouseRead) onMouseRead();
  }
  void PhaseEntered(std::string_view name) override {
    phases.emplace_back(name);
    if (onPhase) onPhase(name);
  }
  void TraceLine(Cycles when, std::string_view line) override {
    lines.push_back({when, std::string(line)});
    if (onTrace) onTrace(lines.back());
  }

  /// How many times the named phase or routine was entered.
  int Entered(std::string_view name) const {
    return static_cast<int>(std::count(phases.begin(), phases.end(), name));
  }
  /// How many trace lines begin with `prefix`.
  int Traced(std::string_view prefix) const {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const Stamped& l) { return l.text.starts_with(prefix); }));
  }
  void Forget() {
    readTimes.clear();
    phases.clear();
    lines.clear();
    onSample = nullptr;
    onMouseRead = nullptr;
    onPhase = nullptr;
    onTrace = nullptr;
    samplePeriod = kCyclesPerSecond / 1000;
  }

  Cycles samplePeriod = kCyclesPerSecond / 1000;  // onSample runs about this often
  Cycles stopAt = kNever;
  std::function<void(Cycles)> onSample;
  std::function<void()> onMouseRead;
  std::function<void(std::string_view)> onPhase;
  std::function<void(const Stamped&)> onTrace;
  std::vector<Cycles> readTimes;  // emulated time of every MouseRead
  std::vector<std::string> phases;
  std::vector<Stamped> lines;
};

// ---- 2. Fixture ------------------------------------------------------------------------------

inline std::function<void()> runBody;
inline void RunBody() {
  runBody();
}

/// The set-up a take-off leaves: cockpit shown, mouse confined, a new game, the drone playing.
inline void AfterTakeOff() {
  flow::ResetProgramData();
  scene::BuildSprites();
  scene::BuildCockpit();
  platform::SetGraphicsScreen(0, 0);
  platform::SetColours(8, 9);
  mouse::MouseLimit(88, 8, 542, 127);
  game.spawnOffset = 20;
  game.passSeconds = 20;
  game.lockedOn = 0;
  game.score = 0;
  platform::musicTrap.Bind(combat::DroneRefill, "DroneRefill", 3);
  platform::musicTrap.On();
  platform::PlayMusic("MB ML XdroneTune;");
}

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override { NewGame({}); }
  void TearDown() override {
    EXPECT_EQ(platform::Display().offscreenPuts, 0) << "every image was put inside the screen";
  }

  /// A fresh machine and game; the same config always gives the same emulated history.
  void NewGame(platform::MachineConfig config) {
    EXPECT_EQ(platform::Display().offscreenPuts, 0) << "every image was put inside the screen";
    config.trace = true;
    host.Forget();
    host.stopAt = kNever;
    platform::StartMachine(host, config);
    ASSERT_TRUE(Run(AfterTakeOff));
    ASSERT_EQ(scene::sprites.evader.width, 93);
    ASSERT_EQ(scene::sprites.sight.width, 81);
    host.Forget();
  }

  /// Runs `body` as the program; false when it had to be stopped after `limitSeconds` of
  /// emulated time.
  bool Run(std::function<void()> body, double limitSeconds = 900) {
    host.stopAt = platform::Now() + CyclesOf(limitSeconds);
    runBody = std::move(body);
    const platform::RunResult result = platform::RunProgram(RunBody);
    host.stopAt = kNever;
    return result.ended;
  }

  /// Places the mouse and the left button.
  static void Mouse(int x, int y, bool leftDown = false) {
    platform::MouseMovedTo(x, y);
    platform::MouseButton(platform::button::kLeft, leftDown);
  }

  /// Holds the mouse still for the attacker: the position it last saw is the position now.
  static void MouseStill(int x, int y) {
    Mouse(x, y);
    game.lastMouseX = static_cast<std::int16_t>(x);
    game.lastMouseY = static_cast<std::int16_t>(y);
  }

  /// Rewinds the random sequence and draws from it up to the first place where the next `count`
  /// values satisfy `wanted`, so that the routine under test draws those.
  static void ArrangeDraws(int count,
                           const std::function<bool(const std::vector<float>&)>& wanted) {
    std::uint32_t x = 0x50000;
    auto next = [&x] {
      x = static_cast<std::uint32_t>((std::uint64_t{x} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
      return static_cast<float>(x) / 16777216.0f;
    };
    std::vector<float> window;
    for (int i = 0; i < count; ++i) window.push_back(next());
    long skip = 0;
    while (!wanted(window)) {
      window.erase(window.begin());
      window.push_back(next());
      ++skip;
      ASSERT_LT(skip, 1L << 24) << "no such place in the sequence";
    }
    platform::ResetRandom();
    for (long i = 0; i < skip; ++i) platform::Random();
  }

  /// The value Random() * 8 rounds to: a RandomWait's length.
  static int WaitOf(float draw) { return platform::ToInteger(draw * 8); }
  /// The evader's spawn x for a draw.
  static int EvaderSpawnOf(float draw) { return platform::ToInteger(draw * 100 + 150); }
  /// The attacker's spawn x for a draw.
  static int AttackerSpawnOf(float draw) { return platform::ToInteger(draw * 330 + 80); }

  CombatHost host;
};

// ---- 3. Screen -------------------------------------------------------------------------------

inline const platform::Page& ActivePage() {
  return platform::Display().pages[platform::Display().activePage];
}

inline const platform::Page& ShownPage() {
  return platform::Display().pages[platform::Display().visualPage];
}

/// Whether every pixel of the w x h box at (x, y) has `colour`.
inline bool BoxIs(const platform::Page& page, int x, int y, int w, int h, int colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      if (page[row][column] != colour) return false;
    }
  }
  return true;
}

/// How many pixels of the box have `colour`.
inline int CountIn(const platform::Page& page, int x, int y, int w, int h, int colour) {
  int n = 0;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) n += page[row][column] == colour ? 1 : 0;
  }
  return n;
}

/// The characters printed in the text cells from (row, column) on, read back from the pixels;
/// '?' for a cell that holds no character in the foreground colour.
inline std::string CellText(const platform::Page& page, int row, int column, int count) {
  const int ink = platform::Display().foreground;
  std::string text;
  for (int c = column; c < column + count; ++c) {
    char found = '?';
    for (char ch = ' '; ch <= '~' && found == '?'; ++ch) {
      const auto& glyph = platform::Glyph(ch);
      bool same = true;
      for (int gy = 0; gy < 8 && same; ++gy) {
        for (int gx = 0; gx < 8 && same; ++gx) {
          const bool set = (glyph[gy] & (0x80 >> gx)) != 0;
          same = page[(row - 1) * 8 + gy][(c - 1) * 8 + gx] == (set ? ink : 0);
        }
      }
      if (same) found = ch;
    }
    text += found;
  }
  return text;
}

/// Writes a picture of `page` as the player sees it (pixels doubled in height) to the test's
/// temporary folder and says where.
inline void WritePicture(const std::string& name, const platform::Page& page) {
  const std::string path = ::testing::TempDir() + name;
  ASSERT_TRUE(hosts::WritePagePng(path, page, hosts::ShownPalette(), 2, 4));
  std::cout << "picture: " << path << "\n";
}

}  // namespace combat_testing
