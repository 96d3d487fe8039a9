// The controllers plugged in, through SDL's GameController API: each opened as SDL tells of it
// (at the start too) and closed as it is pulled out, and all of them read as one for the player's
// rules (realtime::Combined), so that any of them flies.
#pragma once

#include <SDL.h>

#include <vector>

#include "hosts/realtime/player_rules.h"

namespace hosts::window {

class Pads {
 public:
  enum class Change { None, Added, Removed };

  Pads() = default;
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;
  ~Pads();

  /// Opens the controller of an SDL_CONTROLLERDEVICEADDED, closes the one of a ...REMOVED; what
  /// changed (None for any other event, one already open, or one that would not open).
  Change Handle(const SDL_Event& e);

  /// The controllers' buttons, left stick and right trigger now, as one.
  realtime::PadState State() const;

  /// The controllers open.
  int count() const { return static_cast<int>(open_.size()); }

 private:
  std::vector<SDL_GameController*> open_;
};

}  // namespace hosts::window
