// korvelin's command line: what the player can set before the window opens.
#pragma once

#include <optional>
#include <string>

namespace hosts::window {

/// Everything the command line sets; the defaults are a plain `korvelin`.
struct CommandLine {
  bool fullscreen = false;    // --fullscreen: desktop fullscreen from the start
  int windowWidth = 0;        // --window WxH, desktop pixels; 0: the default size
  int windowHeight = 0;       //   (either shrunk to fit the desktop)
  int scale = 0;              // --scale N: each screen pixel N x 2.4N device pixels; 0: fit
  int speedPercent = 100;     // --speed: the machine's speed, percent of the real one
  bool mute = false;          // --mute: start with the sound off (M turns it on)
  int startSecondOfDay = -1;  // --start HH:MM:SS; -1: the local time of day
  bool noMouse = false;       // --no-mouse: no mouse driver answers
  std::string recordPath;     // --record FILE: the flight written as a korvelin-sim script
  std::string replayPath;     // --replay FILE: a recorded flight played back in the window

  // The logbook, which needs no window; --replay best, best:N and last name its flights.
  bool logbook = false;        // --logbook: print the logbook
  bool verifyLogbook = false;  // --logbook --verify: replay each kept flight headless first
  bool clearLogbook = false;   // --logbook --clear: remove every kept game, asked first
  bool yes = false;            // --logbook --clear --yes: without asking
};

/// Reads argv into `options`. Returns an exit status when the program must end at once: 0 after
/// --help or --version (printed on standard output), 2 after a bad argument (one line on
/// standard error). Needs no display.
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& options);

}  // namespace hosts::window
