// The sorties of a game: the cycle, the evader pass and what lies between passes.
#pragma once

namespace combat {

/// Runs sorties until the game is over.
void SortieLoop();

}  // namespace combat
