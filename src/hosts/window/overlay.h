// The window's own notices and its help card, drawn by the host over what it presents (never into
// the game's pages, so snapshots, screenshots and tests see the game alone): the speed, the pause,
// the sound, how to release the mouse, where a screenshot went or why it was not saved, why the
// recording stopped, an Esc the game ignores, a fullscreen refused, the title's hint, a replay's
// mark and how it ended; and the logbook screen. One notice
// at a time, the newest; it stands where the attacker never is (the top 40 rows of the picture are
// where it comes in).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/realtime/picture_changes.h"
#include "hosts/realtime/player_rules.h"
#include "hosts/window/picture_box.h"
#include "platform/display.h"

namespace hosts::window {

class Overlay {
 public:
  using Clock = std::chrono::steady_clock;
  /// How long a notice stays after the change it tells of.
  static constexpr auto kShowFor = std::chrono::milliseconds(realtime::kNoticeMs);

  /// What a notice is about; a new notice of a kind replaces the one before it.
  using Kind = realtime::NoticeTopic;

  /// Shows `text` for `showFor` from `now`.
  void Show(Kind kind, std::string text, Clock::time_point now, Clock::duration showFor = kShowFor);
  /// Shows `text` until Clear.
  void Hold(Kind kind, std::string text);
  /// Takes the notice of a kind away.
  void Clear(Kind kind);
  /// The notice to draw at `now`: of those still showing, the one shown last; "" for none.
  std::string Newest(Clock::time_point now) const;

 private:
  struct Notice {
    std::string text;
    Clock::time_point until{};
    bool held = false;
    std::uint64_t order = 0;  // when it was shown, among the others
  };
  Notice notices_[static_cast<int>(Kind::kCount)];
  std::uint64_t shown_ = 0;
};

/// A notice laid out in the window: the game's 8x8 letters, each of their pixels a block of
/// whole output pixels as large as the picture's own pixels (rounded), white on black paper.
struct NoticeLayout {
  realtime::Rect paper;            // output pixels; empty: nothing to draw
  ScreenPixel dot;                 // output pixels of one pixel of a letter
  std::vector<std::string> lines;  // top to bottom, inside a margin of two dots
  friend bool operator==(const NoticeLayout&, const NoticeLayout&) = default;
};

/// Where `text` stands in an output `height` pixels tall with the picture at `box`: centred
/// below the picture where the bar there is as tall as the paper; else at the bottom of the bar
/// left of the picture, against it, wrapped at spaces, where that bar holds lines of 12 letters
/// or more; else centred over the bottom of the picture (the cockpit panel between the gauges).
/// One line is cut at the picture's width.
NoticeLayout PlaceNotice(const std::string& text, int height, const realtime::Rect& box);

/// The notice's pixels: paper.w x paper.h bytes row by row, 1 on a letter's ink, 0 on paper.
std::vector<std::uint8_t> NoticeInk(const NoticeLayout& layout);

/// Draws the help card's `lines` over the middle of `picture` (colour numbers of the standard
/// palette): white text on black inside a grey frame, each line cut at the picture's edge.
void DrawCard(const std::vector<std::string>& lines, platform::Page& picture);

/// Draws the logbook screen's `lines` (realtime::LogbookScreenLines) over `picture` where
/// realtime::LogbookBox puts it: white text on black inside a grey frame, the line `chosen` (-1:
/// none) black on white across the box, each line cut at the box's edge.
void DrawLogbook(const std::vector<std::string>& lines, int chosen, platform::Page& picture);

/// Draws `lines` under the text that `picture` shows (the closing notice): white on black, one
/// text row after its last row with ink, from the left edge, as many as fit above the rows a
/// notice over the picture's bottom takes; each line cut at the picture's edge.
void DrawUnderText(const std::vector<std::string>& lines, platform::Page& picture);

}  // namespace hosts::window
