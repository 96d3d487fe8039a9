// One piece of the player's input, as every real-time host hands it to the machine.
#pragma once

#include <cstdint>

namespace hosts::realtime {

/// One piece of input for the machine, in the order it happened. The page's script has the
/// numbers of the kinds from korvelin-constants.js, which korvelin-page-constants writes from
/// here, and from korvelin_player_values (web/player_rules_entry.cpp).
struct InputEvent {
  enum class Kind : std::uint8_t {
    MoveTo = 0,       // a: x, b: y, screen pixels
    MoveBy = 1,       // a: dx, b: dy, screen pixels
    ButtonDown = 2,   // a: the button bit
    ButtonUp = 3,     // a: the button bit
    EscPress = 4,     // a: the keyboard's shift-state byte at the press
    Speed = 5,        // a: percent of the real machine
    Pause = 6,        // a: 1 holds the machine, 0 lets it go on
    Close = 7,        // the window was closed: the closing screen runs
    Screenshot = 8,   // the picture shown at the moment the machine takes this
    SkipAhead = 9,    // a replay runs unseen to the next sortie or game
    StopReplay = 10,  // the player ends the replay
  };
  Kind kind;
  int a = 0;
  int b = 0;
};

}  // namespace hosts::realtime
