// What the sound device's callback takes from the ring. Implements:
//   priming   - after a gap (the start, an underrun) nothing plays until the ring holds a block
//               and the margin; it starts from exactly that, fading in
//   underruns - a block that runs out while the machine plays, and the margin grown after it
//   bursts    - what piled up while the device took nothing is kept for the blocks it asks for
//               at once when it catches up
//   resyncs   - what a run of kExcessRun callbacks never came near dropped, down to the margin;
//               more than kMostExcess beyond a block and the margin dropped at once
#include "hosts/window/sound_feed.h"

#include <algorithm>
#include <limits>

namespace hosts::window {

SoundFeed::Take SoundFeed::Next(int filled, int n, bool flowing) {
  Take take;
  const int prime = n + margin_.samples();
  if (priming_) {
    if (filled < prime) return take;
    take.drop = filled - prime;
    take.fresh = true;
    priming_ = false;
    StartRun();
  } else if (filled > prime + kMostExcess) {
    take.drop = filled - prime - kMostExcess;
    ++resyncs_;
    StartRun();
  }
  const int there = filled - take.drop;
  take.play = std::min(n, there);
  if (take.play < n) {
    priming_ = true;
    if (flowing) {
      ++underruns_;
      margin_.Underrun();
    }
    return take;
  }
  int left = there - n;
  margin_.Played(n, left);
  least_ = std::min(least_, left);
  if (++run_ >= kExcessRun) {
    if (const int unneeded = least_ - margin_.samples(); unneeded > n) {
      take.drop += unneeded;
      left -= unneeded;
      ++resyncs_;
    }
    StartRun();
  }
  left_ = left;
  return take;
}

void SoundFeed::StartRun() {
  run_ = 0;
  least_ = std::numeric_limits<int>::max();
}

}  // namespace hosts::window
