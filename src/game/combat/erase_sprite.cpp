/*
 * Blanks a sprite's box with two puts, polling after each.
 */
#include "game/combat/erase_sprite.h"

#include "platform/machine.h"

namespace combat {

void EraseSprite(const platform::Image& image, int x, int y) {
  platform::PutImage({x, y}, image, platform::PutMode::Pset);
  platform::PollEvents();
  // Relies on the Pset before it: equal pixels cancel, 5 ^ 5 = 0.
  platform::PutImage({x, y}, image, platform::PutMode::Xor);
  platform::PollEvents();
}

}  // namespace combat
