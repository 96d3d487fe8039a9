// The overlay. Implements: notices by kind with their time and order, their place in the window
// (below, beside or over the bottom of the picture) and their pixels, the help card drawn in the
// platform's 8x8 font over a copy of the picture, the logbook screen with its chosen row lit, and
// lines drawn under the closing notice.
#include "hosts/window/overlay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "hosts/realtime/help_card.h"
#include "hosts/realtime/logbook_screen.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// Draws the host's own text in two ways. Notices live in one slot per kind; Newest picks the live
// slot with the highest order number, PlaceNotice turns its text into a paper rectangle and lines
// in output pixels, and NoticeInk rasterises that layout into bytes. The help card, the logbook
// and the closing lines are instead written as palette numbers straight into the Page the caller
// passes. All of them get their letters through ForEachInk, which reports ink pixels relative to
// the text's corner and leaves offset, scale and colour to its callback.
constexpr int kCell = 8;            // letter pixels a side of a glyph
constexpr int kMargin = 2;          // dots of paper around the text
constexpr int kPitch = kCell + 2;   // dots from one line of text to the next
constexpr int kFewestBeside = 12;   // letters a line of a notice beside the picture holds at least
constexpr int kCardFrame = 4;       // picture pixels between the card's text and its frame
constexpr std::uint8_t kInk = 15;   // white
constexpr std::uint8_t kPaper = 0;  // black
constexpr std::uint8_t kFrame = 7;  // light grey

/// Calls put(x, y) for each ink pixel of `text` with its first glyph's top left at (0, 0).
template <class Put>
void ForEachInk(std::string_view text, Put put) {
  for (std::size_t c = 0; c < text.size(); ++c) {
    const auto& glyph = Glyph(text[c]);
    for (int gy = 0; gy < kCell; ++gy) {
      for (int gx = 0; gx < kCell; ++gx) {
        // The highest bit of a glyph row is its leftmost pixel, so gx 0 tests 0x80 and gx 7 tests
        // 0x01.
        if (glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) {
          put(static_cast<int>(c) * kCell + gx, gy);
        }
      }
    }
  }
}

}  // namespace

// Overwrites the whole slot, so a held notice of the same kind becomes a timed one. The counter is
// raised before use, so a repeated text also counts as newest again.
void Overlay::Show(Kind kind, std::string text, Clock::time_point now, Clock::duration showFor) {
  notices_[static_cast<int>(kind)] = Notice{std::move(text), now + showFor, false, ++shown_};
}

// The end time stays at its default because Newest skips the time test for held notices.
void Overlay::Hold(Kind kind, std::string text) {
  notices_[static_cast<int>(kind)] = Notice{std::move(text), {}, true, ++shown_};
}

// An empty text is what marks a slot as vacant; shown_ keeps counting, so later notices still rank
// above earlier ones.
void Overlay::Clear(Kind kind) {
  notices_[static_cast<int>(kind)] = Notice{};
}

// Expired notices stay in their slots and are passed over here, so an older notice that is still
// live returns once a newer one runs out.
std::string Overlay::Newest(Clock::time_point now) const {
  const Notice* newest = nullptr;
  for (const Notice& n : notices_) {
    if (n.text.empty() || !(n.held || now < n.until)) continue;
    if (newest == nullptr || n.order > newest->order) newest = &n;
  }
  return newest != nullptr ? newest->text : "";
}

NoticeLayout PlaceNotice(const std::string& text, int height, const realtime::Rect& box) {
  NoticeLayout layout;
  if (text.empty() || box.empty()) return layout;
  // Both sides are at least 1 because lettersIn divides by dot.w. The width rounds down, the
  // height to the nearest.
  const ScreenPixel dot{
      std::max(1, box.w / kScreenWidth),
      std::max(1, static_cast<int>(std::lround(static_cast<double>(box.h) / kScreenHeight)))};
  layout.dot = dot;
  const auto paperWidth = [&](std::size_t letters) {
    return (static_cast<int>(letters) * kCell + 2 * kMargin) * dot.w;
  };
  // The last line needs no gap after it: one line takes 10 - 2 + 4 = 12 dots, two lines take 22.
  const auto paperHeight = [&](std::size_t lines) {
    return (static_cast<int>(lines) * kPitch - (kPitch - kCell) + 2 * kMargin) * dot.h;
  };
  // Inverse of paperWidth, rounded down: 300 pixels at dot.w 3 are 100 dots, less 4 of margin
  // leaves 96, which is 12 letters. The floor at 0 keeps a narrow bar from turning into a huge
  // unsigned count.
  const auto lettersIn = [&](int pixels) {
    return static_cast<std::size_t>(std::max(0, (pixels / dot.w - 2 * kMargin) / kCell));
  };
  const std::size_t inPicture = lettersIn(box.w);

  const int below = height - (box.y + box.h);
  if (below >= paperHeight(1)) {
    layout.lines = {text.substr(0, inPicture)};
    const int w = paperWidth(layout.lines[0].size());
    layout.paper = {box.x + (box.w - w) / 2, box.y + box.h, w, paperHeight(1)};
    return layout;
  }
  if (const std::size_t beside = lettersIn(box.x); beside >= kFewestBeside) {
    std::vector<std::string> lines = realtime::WrapWords(text, beside);
    // Text that wraps taller than the picture falls through to the single cut line over the
    // picture.
    if (paperHeight(lines.size()) <= box.h) {
      std::size_t widest = 0;
      for (const std::string& l : lines) widest = std::max(widest, l.size());
      const int w = paperWidth(widest), h = paperHeight(lines.size());
      layout.lines = std::move(lines);
      layout.paper = {box.x - w, box.y + box.h - h, w, h};
      return layout;
    }
  }
  layout.lines = {text.substr(0, inPicture)};
  const int w = paperWidth(layout.lines[0].size()), h = paperHeight(1);
  // Raised by one margin, so paper and gap together take 12 + 2 = 14 dots from the bottom;
  // DrawUnderText reckons with the same 14.
  layout.paper = {box.x + (box.w - w) / 2, box.y + box.h - h - kMargin * dot.h, w, h};
  return layout;
}

std::vector<std::uint8_t> NoticeInk(const NoticeLayout& layout) {
  const realtime::Rect& paper = layout.paper;
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(std::max(0, paper.w * paper.h)), 0);
  if (paper.empty()) return ink;
  const ScreenPixel dot = layout.dot;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const int top = kMargin + static_cast<int>(i) * kPitch;
    ForEachInk(layout.lines[i], [&](int x, int y) {
      // Each letter pixel becomes a block of dot.w by dot.h: with dot.w 3, letter column 0 covers
      // paper columns 6 to 8, after the margin.
      for (int py = (top + y) * dot.h; py < (top + y + 1) * dot.h; ++py) {
        for (int px = (kMargin + x) * dot.w; px < (kMargin + x + 1) * dot.w; ++px) {
          // Without the width test, a line wider than the paper would spill into the start of the
          // next row of the flat buffer.
          if (px < paper.w && py < paper.h) ink[static_cast<std::size_t>(py * paper.w + px)] = 1;
        }
      }
    });
  }
  return ink;
}

void DrawCard(const std::vector<std::string>& lines, Page& picture) {
  if (lines.empty()) return;
  // Each side gives up kCardFrame pixels of gap and one of frame, 10 in all. Width and line count
  // are both capped here so that the writes below stay inside the page.
  const int most = (kScreenWidth - 2 * (kCardFrame + 1)) / kCell;
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
  widest = std::min(widest, most);
  const int count = std::min(static_cast<int>(lines.size()),
                             (kScreenHeight - 2 * (kCardFrame + 1) + (kPitch - kCell)) / kPitch);
  const int w = widest * kCell + 2 * (kCardFrame + 1);
  // Three lines make 30 - 2 + 10 = 38 rows.
  const int h = count * kPitch - (kPitch - kCell) + 2 * (kCardFrame + 1);
  const int left = (kScreenWidth - w) / 2, top = (kScreenHeight - h) / 2;
  for (int y = top; y < top + h; ++y) {
    auto& row = picture[static_cast<std::size_t>(y)];
    const bool edge = y == top || y == top + h - 1;
    for (int x = left; x < left + w; ++x) {
      row[static_cast<std::size_t>(x)] = edge || x == left || x == left + w - 1 ? kFrame : kPaper;
    }
  }
  for (int i = 0; i < count; ++i) {
    const std::string_view line = std::string_view(lines[static_cast<std::size_t>(i)])
                                      .substr(0, static_cast<std::size_t>(widest));
    const int x0 = left + kCardFrame + 1, y0 = top + kCardFrame + 1 + i * kPitch;
    ForEachInk(line, [&](int x, int y) {
      picture[static_cast<std::size_t>(y0 + y)][static_cast<std::size_t>(x0 + x)] = kInk;
    });
  }
}

void DrawLogbook(const std::vector<std::string>& lines, int chosen, Page& picture) {
  if (lines.empty()) return;
  const realtime::Rect box = realtime::LogbookBox();
  for (int y = box.y; y < box.y + box.h; ++y) {
    auto& row = picture[static_cast<std::size_t>(y)];
    const bool edge = y == box.y || y == box.y + box.h - 1;
    for (int x = box.x; x < box.x + box.w; ++x) {
      row[static_cast<std::size_t>(x)] =
          edge || x == box.x || x == box.x + box.w - 1 ? kFrame : kPaper;
    }
  }
  const auto letters = static_cast<std::size_t>(realtime::LogbookLetters());
  const int left = realtime::LogbookTextLeft();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = realtime::LogbookLineTop(static_cast<int>(i));
    // Lines from the first one that would reach past the box are dropped.
    if (top + kCell > box.y + box.h) break;
    const bool lit = static_cast<int>(i) == chosen;
    if (lit) {
      // The bar is painted before the letters, one row beyond them above and below. It starts two
      // columns in, which leaves the frame and one black column on each side.
      for (int y = top - 1; y < top + kCell + 1; ++y) {
        auto& row = picture[static_cast<std::size_t>(y)];
        std::fill(row.begin() + box.x + 2, row.begin() + box.x + box.w - 2, kInk);
      }
    }
    ForEachInk(std::string_view(lines[i]).substr(0, letters), [&](int x, int y) {
      picture[static_cast<std::size_t>(top + y)][static_cast<std::size_t>(left + x)] =
          lit ? kPaper : kInk;
    });
  }
}

void DrawUnderText(const std::vector<std::string>& lines, Page& picture) {
  // Stays -1 on a picture that is all paper, which puts the first line's top at row 12.
  int lastInked = -1;
  for (int y = kScreenHeight - 1; y >= 0 && lastInked < 0; --y) {
    const auto& row = picture[static_cast<std::size_t>(y)];
    if (std::any_of(row.begin(), row.end(), [](std::uint8_t c) { return c != kPaper; }))
      lastInked = y;
  }
  // A notice over the picture's bottom takes its last line and margins (PlaceNotice).
  const int bottom = kScreenHeight - (kCell + 3 * kMargin) - kMargin;
  const std::size_t most = (kScreenWidth - 2 * kMargin) / kCell;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = lastInked + 1 + kPitch + kMargin + static_cast<int>(i) * kPitch;
    // The limit is 16 rows above the page's end: the notice's 14 and one more margin. With ink
    // last on row 50, the first line's letters start at row 63 and the next at 73.
    if (top + kCell + kMargin > bottom) break;
    const std::string_view line = std::string_view(lines[i]).substr(0, most);
    for (int y = top - kMargin; y < top + kCell + kMargin; ++y) {
      auto& row = picture[static_cast<std::size_t>(y)];
      std::fill(row.begin(), row.begin() + static_cast<int>(line.size()) * kCell + 2 * kMargin,
                kPaper);
    }
    ForEachInk(line, [&](int x, int y) {
      picture[static_cast<std::size_t>(top + y)][static_cast<std::size_t>(kMargin + x)] = kInk;
    });
  }
}

}  // namespace hosts::window
