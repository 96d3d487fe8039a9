// What each thing the program does costs on the emulated machine.
//
// The game has no frame pacing: a pass runs as fast as its steps allow, and the pauses are counted
// loops. So its speed on screen is whatever the machine it was made for managed, and every host
// must reproduce that machine's speed, not its own. We charge emulated time for every step (each
// PollEvents call ends a step) and for every pixel an operation touches, from this one table.
//
// Reasoning, against what the game must feel like:
//  - BusyPause(2001) is 2001 steps and must take 0.2-0.3 s: a step costs 125 us (0.25 s).
//  - A pass frame without firing puts three images: the jet twice (93x24) and the sight (81x41),
//    7785 pixels, 35.03 ms at 4.5 us a put pixel; with its steps (20 in an evader frame, the mouse
//    read's included; 24 in an attacker frame) it takes 37.53 ms, or 38.03 ms, and 0.67 ms more
//    when the clock hand moves during it: within the 35-50 ms a frame must take (about 26 frames
//    a second). Measured: build/korvelin_tests --gtest_filter='*FrameWithoutFiring*'.
//  - A kill's burst image is 156x77 = 12012 pixels: 54 ms a put, so each of its twelve puts stays
//    on screen for at least three 60 Hz frames and the flicker is seen.
//  - Lines, circles, fills and text are plotted pixel by pixel (1 us each); clearing the screen
//    and filling boxes are block writes (0.1 us a pixel). The loading phase and the cockpit then
//    take 0.51 s (the clock starts at 0.507 s in the trace), well under the 2 s allowed before the
//    cockpit shows.
#pragma once

#include <cstdint>

namespace platform {

/// Emulated time, in cycles of a 48 MHz clock: one sample of 48 kHz sound is exactly 1000 cycles.
using Cycles = std::int64_t;

inline constexpr Cycles kCyclesPerSecond = 48'000'000;
inline constexpr int kSampleRate = 48'000;
inline constexpr Cycles kCyclesPerSample = kCyclesPerSecond / kSampleRate;
inline constexpr Cycles kNever = INT64_MAX;

struct CostTable {
  Cycles step;       // one program step, charged by PollEvents
  Cycles putPixel;   // one pixel of PutImage or CaptureImage
  Cycles drawPixel;  // one pixel plotted by a line, circle, Paint, SetPixel, TurtleDraw or text
  Cycles fillPixel;  // one pixel of ClearScreen, FillBox or a page cleared by a screen change
};

inline constexpr CostTable kCost{
    .step = 6000,     // 125 us
    .putPixel = 216,  // 4.5 us
    .drawPixel = 48,  // 1 us
    .fillPixel = 5,   // about 0.1 us
};

}  // namespace platform
