// The overlay. Implements: notices by kind with their time, and drawing them in the platform's
// 8x8 font over a copy of the picture, framed by a black margin so they read over any scene.
#include "hosts/window/overlay.h"

#include <algorithm>

namespace hosts::window {

namespace {

constexpr int kCell = 8;    // pixels per side of a glyph
constexpr int kMargin = 2;  // black pixels around the text
constexpr int kLeft = 4;    // where the first line starts, pixels
constexpr int kTop = 3;
constexpr std::uint8_t kInk = 15;   // white
constexpr std::uint8_t kPaper = 0;  // black

}  // namespace

void Overlay::Show(Kind kind, std::string text, Clock::time_point now, bool held) {
  notices_[static_cast<int>(kind)] = Notice{std::move(text), now + kShowFor, held};
}

void Overlay::Clear(Kind kind) {
  notices_[static_cast<int>(kind)] = Notice{};
}

std::vector<std::string> Overlay::Lines(Clock::time_point now) const {
  std::vector<std::string> lines;
  for (const Notice& n : notices_) {
    if (!n.text.empty() && (n.held || now < n.until)) lines.push_back(n.text);
  }
  return lines;
}

void Overlay::Draw(const std::vector<std::string>& lines, Page& picture, bool bottom) {
  const int most = (kScreenWidth - kLeft - kMargin) / kCell;
  const int count = static_cast<int>(lines.size());
  const int first = bottom ? kScreenHeight - kTop - count * (kCell + kMargin) + kMargin : kTop;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = first + static_cast<int>(i) * (kCell + kMargin);
    if (top + kCell + kMargin > kScreenHeight) break;
    const int length = std::min(static_cast<int>(lines[i].size()), most);
    for (int y = top - kMargin; y < top + kCell; ++y) {
      if (y < 0) continue;
      auto& row = picture[static_cast<std::size_t>(y)];
      std::fill(row.begin() + (kLeft - kMargin), row.begin() + kLeft + length * kCell + kMargin,
                kPaper);
    }
    for (int c = 0; c < length; ++c) {
      const auto& glyph = Glyph(lines[i][static_cast<std::size_t>(c)]);
      for (int gy = 0; gy < kCell; ++gy) {
        auto& row = picture[static_cast<std::size_t>(top + gy)];
        for (int gx = 0; gx < kCell; ++gx) {
          if (glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) {
            row[static_cast<std::size_t>(kLeft + c * kCell + gx)] = kInk;
          }
        }
      }
    }
  }
}

}  // namespace hosts::window
