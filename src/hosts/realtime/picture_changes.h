// Which part of a picture to show again: the rectangle of the pixels that differ from the
// picture shown before, so that a host converts and draws only that, and nothing at all for a
// picture that did not change.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"

namespace hosts::realtime {

/// The RGB (0xRRGGBB) of each of the 16 colour numbers of a picture.
using Palette = std::array<std::uint32_t, 16>;

/// The standard palette (PaletteRgb), the colours of the display's scanned pictures.
Palette StandardPalette();

/// A rectangle of screen pixels.
struct Rect {
  int x = 0, y = 0;  // the top left pixel
  int w = 0, h = 0;  // 0: no pixels
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// The whole 640x200 screen.
inline constexpr Rect kWholeScreen{0, 0, platform::kScreenWidth, platform::kScreenHeight};

/// The smallest rectangle that holds every pixel that differs between two pictures (empty when
/// they are the same).
Rect ChangedRect(const platform::Page& before, const platform::Page& after);

/// The pictures a host has shown, so that it shows a picture only when it differs.
class PictureChanges {
 public:
  /// The part of `pixels` (colours `rgb`, the text screen when `text`) to show now: the whole
  /// screen for the first picture, after a change of colours or of screen, and when `always`;
  /// else the rectangle that differs from the picture before (empty: nothing to show). Remembers
  /// the picture as the one shown.
  Rect Next(const platform::Page& pixels, const Palette& rgb, bool text, bool always = false);

 private:
  platform::Page last_{};
  Palette lastRgb_{};
  bool lastText_ = false;
  bool shown_ = false;
};

}  // namespace hosts::realtime
