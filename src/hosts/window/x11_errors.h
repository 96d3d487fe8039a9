// What the X server's complaints do to the window: a wake-up that SDL sends to a window the
// server has already let go of is no error, and a lost server ends the game with one line, once
// the run's flight is kept.
#pragma once

#include <functional>

namespace hosts::window {

/// Installs the handlers when SDL's video runs on X11; call after SDL_Init, and again before
/// SDL_Quit (whose closing of the connections reports what is still pending, and libraries met
/// on the way may have put handlers of their own in). Does nothing on any other video driver.
void HandleX11Errors();

/// Has `keep` run when the display is lost, before the line that says so and exit status 1: on
/// the thread that calls this (the window's), once, while the run's locals it keeps are alive (an
/// empty function ends that). Another thread that finds the display lost waits meanwhile.
void WhenDisplayLost(std::function<void()> keep);

}  // namespace hosts::window
