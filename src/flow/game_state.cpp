#include "flow/game_state.h"

namespace flow {

GameState game;

}  // namespace flow
