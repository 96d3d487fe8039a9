// The window's controllers. Implements: opening and closing them by SDL's device events, by
// their instance (a device SDL tells of twice is opened once); each one's buttons, stick and
// trigger in the rules' terms, SDL's axes from -32768..32767 to -1..1 (the trigger 0..1).
#include "hosts/window/pads.h"

#include <algorithm>

namespace hosts::window {

namespace pad = realtime::pad;

namespace {

// Keeps the open game controllers and reads them as one pad. Handle must be given SDL's events,
// since it alone fills and empties open_; State then polls each open controller, translates
// buttons through the table below, scales the axes and folds the results together. Controllers are
// matched by joystick instance, and Pads owns the handles until removal or destruction.
struct Mapped {
  SDL_GameControllerButton button;
  std::uint16_t bit;
};
constexpr Mapped kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, pad::kA},
    {SDL_CONTROLLER_BUTTON_B, pad::kB},
    {SDL_CONTROLLER_BUTTON_Y, pad::kY},
    {SDL_CONTROLLER_BUTTON_BACK, pad::kBack},
    {SDL_CONTROLLER_BUTTON_START, pad::kStart},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kRight},
};

// The division is in floating point, and -32768 / 32767 falls just below -1, hence the clamp.
double Axis(SDL_GameController* c, SDL_GameControllerAxis axis) {
  return std::clamp(SDL_GameControllerGetAxis(c, axis) / double{SDL_JOYSTICK_AXIS_MAX}, -1.0, 1.0);
}

SDL_JoystickID InstanceOf(SDL_GameController* c) {
  return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
}

}  // namespace

Pads::~Pads() {
  for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
}

Pads::Change Pads::Handle(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // In an added event, which is a device index and must be turned into an instance first; in a
    // removed event it already is the instance.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
    for (SDL_GameController* c : open_) {
      if (InstanceOf(c) == id) return Change::None;
    }
    SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
    if (c == nullptr) return Change::None;
    open_.push_back(c);
    return Change::Added;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    const auto gone = std::find_if(open_.begin(), open_.end(), [&e](SDL_GameController* c) {
      return InstanceOf(c) == e.cdevice.which;
    });
    // A device that failed to open has no entry here, so its removal changes nothing.
    if (gone == open_.end()) return Change::None;
    // Closed before the erase, which invalidates the iterator.
    SDL_GameControllerClose(*gone);
    open_.erase(gone);
    return Change::Removed;
  }
  return Change::None;
}

realtime::PadState Pads::State() const {
  // With no controller open, this default state is the answer.
  realtime::PadState all;
  for (SDL_GameController* c : open_) {
    realtime::PadState one{.stickX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX),
                           .stickY = Axis(c, SDL_CONTROLLER_AXIS_LEFTY),
                           .trigger = std::max(0.0, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT))};
    for (const Mapped& m : kButtons) {
      if (SDL_GameControllerGetButton(c, m.button)) one.buttons |= m.bit;
    }
    all = realtime::Combined(all, one);
  }
  return all;
}

}  // namespace hosts::window
