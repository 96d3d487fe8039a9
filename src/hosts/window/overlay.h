// The window's own notices, drawn by the host over the picture it presents (never into the
// game's pages, so snapshots, screenshots and tests see the game alone): the speed, the pause,
// the sound, how to release the mouse, where a screenshot went or why it was not saved, why the
// recording stopped.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/display.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

class Overlay {
 public:
  using Clock = std::chrono::steady_clock;
  /// How long a notice stays after the change it tells of.
  static constexpr auto kShowFor = std::chrono::seconds(2);

  /// What a notice is about; a new notice of a kind replaces the one before it.
  enum class Kind : std::uint8_t {
    Speed,
    Pause,
    Sound,
    Mouse,
    Screenshot,
    Recording,
    Closing,
    kCount,
  };

  /// Shows `text` for kShowFor from `now` (or until Clear, when `held`).
  void Show(Kind kind, std::string text, Clock::time_point now, bool held = false);
  /// Takes the notice of a kind away.
  void Clear(Kind kind);
  /// The notices showing at `now`, top to bottom.
  std::vector<std::string> Lines(Clock::time_point now) const;

  /// Draws `lines` over `picture` (colour numbers of the standard palette): white 8x8 text on
  /// black, one line a text row from the top left (the last line at the bottom left when
  /// `bottom`), each cut to the 640 pixels.
  static void Draw(const std::vector<std::string>& lines, Page& picture, bool bottom = false);

 private:
  struct Notice {
    std::string text;
    Clock::time_point until{};
    bool held = false;
  };
  Notice notices_[static_cast<int>(Kind::kCount)];
};

}  // namespace hosts::window
