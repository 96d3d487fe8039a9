// The logbook screen a real-time host draws over the picture (the window's overlay): where it
// stands in the 640x200 picture, a line for each of the best games, and which row a pointer is
// over, so that the player's rules choose the row the host drew under the pointer.
#pragma once

#include <string>
#include <vector>

#include "hosts/realtime/picture_changes.h"

namespace hosts::realtime {

/// The games the screen lists at most: the best ones.
inline constexpr int kLogbookRowsShown = 10;

/// The screen's lines, top to bottom: its heading, a blank line, `rows` (the first
/// kLogbookRowsShown; a line saying the logbook is empty when there is none), a blank line and
/// the keys.
std::vector<std::string> LogbookScreenLines(const std::vector<std::string>& rows);

/// The screen's line that row `row` (from 0) stands on.
constexpr int LogbookLineOf(int row) {
  return 2 + row;
}

/// The screen's box in the picture, its frame included (the same whatever it lists).
Rect LogbookBox();
/// The picture row the screen's line `line` (from 0) begins at; its letters are 8 rows tall.
int LogbookLineTop(int line);
/// The left of the screen's letters in the picture; the letters that fit a line.
int LogbookTextLeft();
int LogbookLetters();

/// The row of `rows` under the picture's point (`x`, `y`), or -1: a row's line and the gaps
/// around it, across the box.
int LogbookRowAt(double x, double y, int rows);

}  // namespace hosts::realtime
