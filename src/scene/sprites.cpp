// Placeholder until the loading phase is built.
#include "scene/sprites.h"

#include "platform/machine.h"

namespace scene {

SpriteSet sprites;
std::string droneTune;
std::string idleTune;
std::string gunTune;
std::string fallTune;

void BuildSprites() { platform::EnterPhase("BuildSprites"); }

void ResetScene() {
  sprites = SpriteSet{};
  droneTune.clear();
  idleTune.clear();
  gunTune.clear();
  fallTune.clear();
}

}  // namespace scene
