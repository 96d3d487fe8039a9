// The game as a host or a test meets it: the program's entry, the phases and routines by name
// (flow/phases.h), the game's variables (flow/game_state.h), and what a host, the test pilot or a
// snapshot reads of the game. Hosts include this header and nothing else of the game folders.
#pragma once

#include <array>
#include <string_view>

#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "platform/display.h"

namespace flow {

/// Whether the program, in `phase`, only waits for the mouse: nothing it shows changes until input
/// comes or a device's event (the one-second clock, the sound queue) runs a handler.
constexpr bool WaitsOnlyForInput(std::string_view phase) {
  return phase == phase::kAwaitPanelChoice;
}

/// The whole program, from start-up to the closing screen; runs on a started machine.
void Program();

/// The rating's verdict for a score: its two lines as the panel prints them, 19 characters each.
struct VerdictLines {
  std::string_view line1;
  std::string_view line2;
};
/// The verdict the rating shows for `score` (taken as the game's 16-bit score).
VerdictLines RatingVerdict(int score);

/// The evader as the program draws it at load time (empty until BuildSprites has drawn it).
const platform::Image& EvaderImage();

/// The images captured at load time, by name, for a host that writes them out; empty until drawn.
struct NamedImage {
  const char* name;
  const platform::Image* image;
};
/// The six captured images of the sprite set, in a fixed order.
std::array<NamedImage, 6> CapturedImages();

}  // namespace flow
