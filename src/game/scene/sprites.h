// The pictures and tunes built at every start: the SpriteSet and the four tunes.
#pragma once

#include <string>

#include "platform/display.h"

namespace scene {

/// The title panel's rectangle: drawn and captured there, and put there over the cockpit (pixels).
inline constexpr platform::Point kPanelTopLeft{200, 40};
inline constexpr platform::Point kPanelBottomRight{445, 125};

/// The gun sight's rectangle: drawn and captured there with the cockpit, and always put there by
/// Or (pixels).
inline constexpr platform::Point kSightAt{280, 60};
inline constexpr platform::Point kSightBottomRight{360, 100};

/// The seven images of the game. The first six are captured once; underPanel at every panel.
struct SpriteSet {
  platform::Image panel;       // (200,40)-(445,125)
  platform::Image underPanel;  // what lies under the panel while it is open
  platform::Image evader;      // (4,32)-(96,55)
  platform::Image attacker;    // (4,32)-(96,55)
  platform::Image wreck;       // (0,28)-(96,55)
  platform::Image burst;       // (26,62)-(181,138)
  platform::Image sight;       // (280,60)-(360,100)
};

extern SpriteSet sprites;

/// The four music-macro tunes, set once while loading.
extern std::string droneTune;
extern std::string idleTune;
extern std::string gunTune;
extern std::string fallTune;

/// The loading phase: loading text on page 1, the tunes, and five images drawn and captured on 0.
void BuildSprites();

/// Empty images (with their store sizes) and empty tunes, as at program start.
void ResetScene();

}  // namespace scene
