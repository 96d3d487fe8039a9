/*
 * Holds the single game record and resets it by expanding its field table.
 */
#include "game/flow/game_state.h"

namespace flow {

GameState game;

void ResetGameState() {
#define KORVELIN_RESET_FIELD(type, name, meaning) game.name = type{};
  KORVELIN_GAME_STATE(KORVELIN_RESET_FIELD)
#undef KORVELIN_RESET_FIELD
}

}  // namespace flow
