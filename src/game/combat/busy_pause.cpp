/*
 * Pauses by repeated event polls; a count below one returns immediately.
 */
#include "game/combat/busy_pause.h"

#include "platform/machine.h"

namespace combat {

void BusyPause(int n) {
  for (int i = 0; i < n; ++i) platform::PollEvents();
}

}  // namespace combat
