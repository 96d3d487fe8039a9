// How many samples the window's sound keeps in hand after each block the device takes: a step
// more after each underrun or close call, a step back after a long steady run, between the least
// and a most. Kept by the device's callback; no device is needed to follow it. On a busy machine
// the thread that renders the samples wakes late now and then, by up to 20 ms: starting at the
// least, a game learnt that only from underruns in its first passes. Each start keeps a block's
// worth (21 ms) until it has played steadily; a quiet machine comes down from there a step at a
// time.
#pragma once

#include <algorithm>
#include <limits>

#include "platform/costs.h"

namespace hosts::window {

class SoundMargin {
 public:
  static constexpr int kStart = 1024;  // samples (21.3 ms) at each start, before any is learnt
  static constexpr int kLeast = 256;   // samples (5.3 ms), the least it shrinks to
  static constexpr int kStep = 128;    // grown or shrunk by at a time
  static constexpr int kMost = 2048;   // samples (42.7 ms)
  static constexpr long kSteadyRun = 30L * platform::kSampleRate;  // samples played (30 s)

  /// A block of `samples` was played whole and left `left` samples in hand. Fewer than half a
  /// step is as good as an underrun, unheard; after a steady run in which even the closest call
  /// left more than a step, the margin goes back one step.
  void Played(int samples, int left) {
    if (left < kStep / 2) {
      Underrun();
      return;
    }
    run_ += samples;
    least_ = std::min(least_, left);
    if (run_ < kSteadyRun) return;
    if (least_ > kStep) samples_ = std::max(kLeast, samples_ - kStep);
    run_ = 0;
    least_ = kNoCall;
  }
  /// A block ran out of samples while the machine was playing: keep a step more from now on.
  void Underrun() {
    samples_ = std::min(kMost, samples_ + kStep);
    run_ = 0;
    least_ = kNoCall;
  }
  /// Samples to keep in hand now.
  int samples() const { return samples_; }

 private:
  static constexpr int kNoCall = std::numeric_limits<int>::max();
  int samples_ = kStart;
  long run_ = 0;         // samples played since the last underrun or step
  int least_ = kNoCall;  // the fewest left after a block in that run
};

}  // namespace hosts::window
