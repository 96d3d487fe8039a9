// The phases and routines the program announces with EnterPhase, by name: the game's own table.
// The game's files name the phase they enter from here; hosts read the same names through
// flow/game.h.
#pragma once

#include <string_view>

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

}  // namespace flow
