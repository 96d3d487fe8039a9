// What the window's sound device takes from the ring at each callback, decided without the
// device: a fresh start at the margin after a gap, underruns and the margin (sound_margin.h), and
// the samples that pile up while the device takes none. A sound server that went without the
// processor asks for the blocks it missed all at once when it catches up, so those samples are
// kept for it; only what a long run of callbacks never came near is dropped (a resync), and
// never more is kept than kMostExcess.
#pragma once

#include "hosts/window/sound_margin.h"

namespace hosts::window {

class SoundFeed {
 public:
  /// Callbacks in a row (half a second of 1024-sample blocks) that all left more than a block
  /// beyond the margin before what none of them needed is dropped.
  static constexpr int kExcessRun = 24;
  /// Samples at most kept beyond the margin and a block (170 ms); past that the oldest go.
  static constexpr int kMostExcess = 8192;

  /// What one callback does with the ring.
  struct Take {
    int drop = 0;        // the oldest samples to drop first
    int play = 0;        // then the samples to play (fewer than asked: silence after them)
    bool fresh = false;  // the first block after a gap: fade in
  };

  /// A callback asks for `n` samples and finds `filled` in the ring; `flowing` says whether the
  /// machine is playing (an empty ring then is an underrun, else no fault).
  Take Next(int filled, int n, bool flowing);

  /// Samples to keep in hand after each callback now.
  int margin() const { return margin_.samples(); }
  /// Callbacks whose samples ran out while the machine was playing.
  long underruns() const { return underruns_; }
  /// Times samples the device did not want were dropped.
  long resyncs() const { return resyncs_; }
  /// Samples left in the ring after the last callback that played whole.
  int left() const { return left_; }

 private:
  void StartRun();

  SoundMargin margin_;
  bool priming_ = true;  // waiting for a block and the margin before playing again
  long underruns_ = 0;
  long resyncs_ = 0;
  int left_ = 0;
  int run_ = 0;    // callbacks played whole since the run began
  int least_ = 0;  // the fewest samples any of them left
};

}  // namespace hosts::window
