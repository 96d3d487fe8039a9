// A started machine with the recording test host, for the sound tests;
// the game's four tunes; reading the "note" lines back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/sound.h"
#include "test_host.h"

namespace sound_testing {

using platform::Cycles;

inline const std::string kDroneTune =
    "N1 L2 N1 L2 N1 L2 N2 L2 N2 L2 N2 L2 N1 L2 N1 L2 N2 L2 N2 L2 N3 L2 N3 L2 N2 L2 N2 L2 N2 L2";
inline const std::string kIdleTune = "N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22";
inline const std::string kGunTune = "MB N6 L64 P48 N6 L64 P48 N6 L64 P48";
inline const std::string kFallTune =
    "MB ML N32 L5 N30 L10 N28 L15 N26 L20 N24 L25 N22 L30 N20 L35 N18 L40 N16 L45 N14 L50 N12 "
    "L55 N10 L60";

/// A "note HZ SECONDS" trace line, read back.
struct Note {
  Cycles when;
  double hz;
  double seconds;
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StartMachine(host, {.trace = true});
    platform::ShareMusicVariable("droneTune", &kDroneTune);
    platform::ShareMusicVariable("idleTune", &kIdleTune);
  }

  /// Lets emulated time pass without running handlers.
  static void Advance(double seconds) {
    platform::WaitUntil(platform::Now() + std::llround(seconds * platform::kCyclesPerSecond));
  }

  /// Every note traced so far, in order.
  std::vector<Note> Notes() const {
    std::vector<Note> notes;
    for (const testing_support::TracedLine& line : host.lines) {
      Note n{line.when, 0, 0};
      if (std::sscanf(line.text.c_str(), "note %lf %lf", &n.hz, &n.seconds) == 2) {
        notes.push_back(n);
      }
    }
    return notes;
  }

  /// The trace lines without their stamps, leaving out the notes.
  std::vector<std::string> CallLines() const {
    std::vector<std::string> out;
    for (const testing_support::TracedLine& line : host.lines) {
      if (line.text.rfind("note ", 0) != 0) out.push_back(line.text);
    }
    return out;
  }

  testing_support::TestHost host;
};

/// Samples of emulated time, rounded as the queue rounds its boundaries.
inline Cycles SampleCycles(double samples) {
  return std::llround(samples) * platform::kCyclesPerSample;
}

}  // namespace sound_testing
