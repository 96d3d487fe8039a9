// korvelin-sim --frames FROM TO DIR: the pictures the display's scan completed in an interval of
// emulated time, written as the player would have seen them.
#pragma once

#include <memory>
#include <string>

#include "platform/scan.h"

namespace hosts::sim {

/// Writes one completed scan as `base`.png (640x200, standard palette) and `base`.pix; returns an
/// error text, or "" when written.
std::string WriteScannedPicture(const std::string& base, const platform::ScannedPicture& picture);

class ScannedFrames {
 public:
  /// Writes the scans of the refreshes that start from `fromSeconds` to `toSeconds` (emulated,
  /// since program start) into `dir`; an empty `dir` writes nothing.
  ScannedFrames(double fromSeconds, double toSeconds, std::string dir);

  /// Whether anything is to be written at all.
  bool wanted() const { return !dir_.empty(); }
  /// The moment the scan must be on by (one refresh early, so the first one is whole).
  platform::Cycles startAt() const {
    return from_ > platform::kRefreshCycles ? from_ - platform::kRefreshCycles : 0;
  }
  /// The moment after which no more pictures are wanted: the refresh starting at TO is complete.
  platform::Cycles stopAfter() const { return to_ + platform::kRefreshCycles; }

  /// One completed scan (the host's ScanCompleted): DIR/frame-NNNNNN.pix and .png, NNNNNN the
  /// number of its first refresh in the interval. A picture the same as the last one written is
  /// not written again, so each file stands for the refreshes up to the next one's number.
  /// Returns an error text, or "" when written or not wanted.
  std::string Take(const platform::ScannedPicture& picture);

 private:
  platform::Cycles from_;
  platform::Cycles to_;
  std::string dir_;
  bool madeDir_ = false;
  /// The colours of the last picture written, once one is.
  std::unique_ptr<platform::Page> lastWritten_;
};

}  // namespace hosts::sim
