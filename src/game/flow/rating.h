// The rating: the verdict on the panel at the end of every game.
#pragma once

namespace flow {

/// Shows the verdict for the score; returns only for BEGIN.
void Rating();

}  // namespace flow
