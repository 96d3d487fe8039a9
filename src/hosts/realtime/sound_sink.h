// Where a real-time host's machine plays the sound it renders: the window's device, the page's
// audio worklet.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace hosts::realtime {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  /// Plays rendered emulated samples (platform::kSampleRate a second of emulated time) at
  /// `speedPercent` of real speed. Called by the machine as the wall clock passes.
  virtual void Play(const std::vector<std::int16_t>& samples, int speedPercent) = 0;
  /// Whether samples are coming: false while the machine holds or has ended, when an empty queue
  /// is no fault.
  virtual void SetFlowing(bool on) = 0;
  /// Wall-clock milliseconds from now until the sink should have the samples due by then (a
  /// device that takes them in blocks); infinite when any moment will do.
  virtual double MsUntilWanted() const { return std::numeric_limits<double>::infinity(); }
};

}  // namespace hosts::realtime
