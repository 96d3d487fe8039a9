// The processor's way of showing the picture when there is no graphics card to do it: the same
// sharp scaling as the card's (whole-pixel enlargement, then one smooth scale), drawn straight
// into the window's 32-bit pixels, and only over the part of the picture that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/realtime/picture_changes.h"
#include "platform/display.h"

namespace hosts::window {

class SharpScaler {
 public:
  /// Prepares for an output of width x height pixels (the letterboxed picture).
  void Resize(int width, int height);
  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return static_cast<int>(rows_.size()); }

  /// Draws the output pixels that depend on `box` of `page` into `out` (pixel (0,0) of the
  /// picture at `out`, `pitch` bytes a row), each colour number through `lut` (packed pixels of
  /// four 8-bit channels). Returns the output rectangle drawn, in output pixels.
  realtime::Rect Draw(const platform::Page& page, const std::uint32_t (&lut)[16],
                      const realtime::Rect& box, std::uint8_t* out, int pitch) const;

 private:
  /// Where one output column (or row) samples: between source pixels a and b, b weighted w/256.
  struct Tap {
    std::uint16_t a = 0, b = 0;
    std::uint16_t w = 0;
  };
  static std::vector<Tap> Taps(int outputs, int sources);

  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
};

}  // namespace hosts::window
