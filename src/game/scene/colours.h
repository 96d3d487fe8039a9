// The colour numbers of the standard 16-colour palette by their role in the game's pictures.
#pragma once

namespace scene::colour {

inline constexpr int kSky = 0;         // the sky and every empty field; what erasing leaves
inline constexpr int kCanopy = 2;      // green: the jets' canopies
inline constexpr int kBody = 3;        // cyan: the cockpit body
inline constexpr int kRing = 4;        // red: gauge rings, clock hand, evader's engines, outer rays
inline constexpr int kSight = 7;       // light grey: the gun sight
inline constexpr int kForeground = 8;  // dark grey: text, outlines, jets, wreck, hood, tracers
inline constexpr int kSkyBlue = 9;     // the background: what the sky shows as
inline constexpr int kFace = 10;       // light green: the panel face and the gauge faces
inline constexpr int kFlame = 14;      // yellow: the evader's engine centres, the inner rays
inline constexpr int kFlashSky = 15;   // white: the sky during the shot-down flashes

}  // namespace scene::colour
