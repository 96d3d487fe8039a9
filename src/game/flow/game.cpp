/*
 * Lets a host read the sprite set through references and pointers into scene::sprites, not copies,
 * so later drawing shows through them.
 */
#include "game/flow/game.h"

#include "game/scene/sprites.h"

namespace flow {

const platform::Image& EvaderImage() {
  return scene::sprites.evader;
}

std::array<NamedImage, 6> CapturedImages() {
  const scene::SpriteSet& s = scene::sprites;
  return {{{"panel", &s.panel},
           {"evader", &s.evader},
           {"attacker", &s.attacker},
           {"wreck", &s.wreck},
           {"burst", &s.burst},
           {"sight", &s.sight}}};
}

}  // namespace flow
