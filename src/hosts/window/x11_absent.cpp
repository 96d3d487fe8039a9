// The window where there is no X server (Windows): nothing to ask it, nothing to hear from it.
#include "hosts/window/x11_errors.h"
#include "hosts/window/x11_window.h"

namespace hosts::window {

std::optional<SDL_Rect> X11WindowRect(SDL_Window*) {
  return std::nullopt;
}

void HandleX11Errors() {}

void WhenDisplayLost(std::function<void()>) {}

}  // namespace hosts::window
