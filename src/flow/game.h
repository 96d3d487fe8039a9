// The game as a host or a test meets it: the program's entry, the phases and routines by name,
// and what a host, the test pilot or a snapshot reads of the game. Hosts include this header and
// nothing else of the game folders.
#pragma once

#include <array>
#include <string_view>

#include "flow/game_state.h"
#include "platform/display.h"

/// Every phase and routine the program announces with EnterPhase, in the order a game meets them.
/// The trace, `on PHASE` rules of scripts, the pilot and the tests all name phases from here.
#define KORVELIN_PHASES(X) \
  X(StartUp)               \
  X(NoMouseMessage)        \
  X(BuildSprites)          \
  X(BuildCockpit)          \
  X(TitleMenu)             \
  X(OpenPanel)             \
  X(AwaitPanelChoice)      \
  X(TakeOff)               \
  X(EngineRunUp)           \
  X(SortieLoop)            \
  X(RandomWait)            \
  X(EvaderPass)            \
  X(AttackerPass)          \
  X(EnemyBurst)            \
  X(ShotDown)              \
  X(GunFire)               \
  X(HitTest)               \
  X(KillSequence)          \
  X(FlyOff)                \
  X(EndOfSortie)           \
  X(Rating)                \
  X(ClosingScreen)

namespace flow {

/// The phase names as constants: `phase::kTitleMenu` is "TitleMenu".
namespace phase {
#define KORVELIN_PHASE_NAME(name) inline constexpr char k##name[] = #name;
KORVELIN_PHASES(KORVELIN_PHASE_NAME)
#undef KORVELIN_PHASE_NAME
}  // namespace phase

/// Every phase name, in the order of the list above.
inline constexpr std::string_view kPhaseNames[] = {
#define KORVELIN_PHASE_ENTRY(name) phase::k##name,
    KORVELIN_PHASES(KORVELIN_PHASE_ENTRY)
#undef KORVELIN_PHASE_ENTRY
};

/// Whether `name` is one of the program's phases or routines.
constexpr bool IsPhase(std::string_view name) {
  for (std::string_view known : kPhaseNames)
    if (known == name) return true;
  return false;
}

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
