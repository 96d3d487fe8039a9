// The combat tests' machine: a new game as the real take-off leaves it, the drone playing.
//
//   1. Fixture  - a fresh game, routines run as the program, the random sequence arranged
//   2. Screen   - boxes, text cells read back, pictures written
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

#include "game/combat/sortie.h"
#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "game/mouse/mouse_calls.h"
#include "game/scene/cockpit.h"
#include "game/scene/sprites.h"
#include "hosts/common/png_writer.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "test_host.h"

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

// ---- 1. Fixture ------------------------------------------------------------------------------

using testing_support::TracedLine;

/// A player who takes off as a person would: BEGIN on the title panel, then a right click.
inline void BeginAndTakeOff(std::string_view phase) {
  if (phase == flow::phase::kAwaitPanelChoice) {
    platform::MouseMovedTo(250, 95);  // onto BEGIN
    platform::MouseButton(platform::button::kLeft, true);
  } else if (phase == flow::phase::kTakeOff) {
    platform::MouseButton(platform::button::kLeft, false);
    platform::MouseButton(platform::button::kRight, true);
  }
}

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override { NewGame({}); }
  void TearDown() override {
    EXPECT_EQ(platform::Display().offscreenPuts, 0) << "every image was put inside the screen";
  }

  /// A fresh machine and a new game, reached as the player reaches it: the program runs from its
  /// start through BEGIN and a right click on the take-off and is stopped as the sorties begin.
  /// The same config always gives the same emulated history.
  void NewGame(platform::MachineConfig config) {
    EXPECT_EQ(platform::Display().offscreenPuts, 0) << "every image was put inside the screen";
    config.trace = true;
    host.Forget();
    host.stopAt = kNever;
    host.stopOnPhase = flow::phase::kSortieLoop;
    host.onRead = BeginAndTakeOff;
    platform::StartMachine(host, config);
    ASSERT_FALSE(platform::RunProgram(flow::Program).ended);
    ASSERT_EQ(host.phases.back(), flow::phase::kSortieLoop);
    ASSERT_EQ(scene::sprites.evader.width, 93);
    ASSERT_EQ(scene::sprites.sight.width, 81);
    host.stopOnPhase.clear();
    host.Forget();
    platform::MouseButton(platform::button::kLeft | platform::button::kRight, false);
  }

  /// A machine config whose sorties begin between `seconds` and `seconds` + 1 before midnight.
  platform::MachineConfig SortiesBeforeMidnight(int seconds) {
    static int toSortie = -1;  // whole seconds from the program's start to its first sortie
    if (toSortie < 0) {
      NewGame({});
      toSortie = static_cast<int>(platform::SecondsOf(platform::Now()));
    }
    return {.startSecondOfDay = 24 * 3600 - toSortie - seconds - 1};
  }

  /// Runs `body` as the program; false when it had to be stopped after `limitSeconds` of
  /// emulated time.
  bool Run(const std::function<void()>& body, double limitSeconds = 900) {
    host.stopAt = platform::Now() + CyclesOf(limitSeconds);
    const platform::RunResult result = platform::RunProgram(body);
    host.stopAt = kNever;
    return result.ended;
  }

  /// Puts the enemy at (x, y) in a pass just started with plenty of time left.
  static void PlaceEnemy(int x, int y) {
    game.enemyX = static_cast<std::int16_t>(x);
    game.enemyY = static_cast<std::int16_t>(y);
    game.passOver = 0;
    game.passSeconds = 20;
    game.passStart = platform::TimerSeconds();
  }

  /// One frame of a pass (`frame` is EvaderFrame or AttackerFrame); whether the pass goes on.
  bool PassFrame(bool (*frame)()) {
    bool goesOn = false;
    EXPECT_TRUE(Run([&] { goesOn = frame(); }));
    return goesOn;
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

  testing_support::TestHost host;
};

// ---- 2. Screen -------------------------------------------------------------------------------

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
