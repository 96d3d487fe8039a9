// The logbook screen. Implements: its lines (a heading, the rows, the keys), its fixed box in the
// picture as tall as a full list, and the row under a point.
#include "hosts/realtime/logbook_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/display.h"

namespace hosts::realtime {

namespace {

constexpr int kCell = 8;    // a letter's pixels a side
constexpr int kPitch = 10;  // picture rows from one line to the next
constexpr int kFrame = 5;   // picture pixels from the box's edge to its letters
constexpr int kLines = LogbookLineOf(kLogbookRowsShown) + 2;  // a full list and its keys

}  // namespace

std::vector<std::string> LogbookScreenLines(const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {"LOGBOOK: THE BEST GAMES", ""};
  const std::size_t shown = std::min<std::size_t>(rows.size(), kLogbookRowsShown);
  lines.insert(lines.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shown));
  if (rows.empty()) lines.emplace_back("No game is kept yet: each game you fly is kept here.");
  lines.resize(static_cast<std::size_t>(kLines) - 1);
  lines.emplace_back(rows.empty() ? "Esc or L closes it"
                                  : "Up/Down or the mouse choose, Enter or a click watches, "
                                    "Esc or L closes");
  return lines;
}

Rect LogbookBox() {
  const int w = platform::kScreenWidth - 2 * 4;
  const int h = kLines * kPitch - (kPitch - kCell) + 2 * kFrame;
  return {(platform::kScreenWidth - w) / 2, (platform::kScreenHeight - h) / 2, w, h};
}

int LogbookLineTop(int line) {
  return LogbookBox().y + kFrame + line * kPitch;
}

int LogbookTextLeft() {
  return LogbookBox().x + kFrame;
}

int LogbookLetters() {
  return (LogbookBox().w - 2 * kFrame) / kCell;
}

int LogbookRowAt(double x, double y, int rows) {
  const Rect box = LogbookBox();
  if (x < box.x || x >= box.x + box.w) return -1;
  const int gap = (kPitch - kCell) / 2;
  const double fromFirst = y - (LogbookLineTop(LogbookLineOf(0)) - gap);
  if (fromFirst < 0) return -1;
  const int row = static_cast<int>(std::floor(fromFirst / kPitch));
  return row < std::min(rows, kLogbookRowsShown) ? row : -1;
}

}  // namespace hosts::realtime
