// The window as the X server has it. Where no window manager acts on SDL's request for
// fullscreen, SDL takes the window to be as large as the display while the server keeps it at
// its old size, so only the server can say whether fullscreen was granted.
#pragma once

#include <SDL.h>

#include <optional>

namespace hosts::window {

/// The X library SDL loads, whose functions the window looks up there.
inline constexpr char kX11Library[] = "libX11.so.6";

/// The window's rectangle on the screen as the X server has it (the position of its top left
/// on the root window); none when SDL's video does not run on X11 or the server cannot say.
std::optional<SDL_Rect> X11WindowRect(SDL_Window* window);

}  // namespace hosts::window
