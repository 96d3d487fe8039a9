// Text on both screens: the cursor, printing into 8x8 cells, wrapping and scrolling.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

using display_internal::State;

namespace {

constexpr int kCell = 8;  // pixels per side of a text cell

/// Moves everything on the screen one text row up and blanks the bottom row.
void ScrollUp() {
  ScanBeforeChange();
  DisplayState& s = State();
  if (s.graphics) {
    Page& page = display_internal::ActivePage();
    std::memmove(&page[0][0], &page[kCell][0], sizeof(page[0]) * (kScreenHeight - kCell));
    for (int y = kScreenHeight - kCell; y < kScreenHeight; ++y) page[y].fill(0);
    Charge(static_cast<Cycles>(kScreenWidth) * kScreenHeight * kCost.fillPixel);
  } else {
    std::move(s.text.begin() + 1, s.text.end(), s.text.begin());
    s.text.back().fill(' ');
  }
}

/// To column 1 of the next row, scrolling when the cursor is on the bottom row.
void NextRow() {
  DisplayState& s = State();
  s.cursorColumn = 1;
  if (s.cursorRow < kTextRows) {
    ++s.cursorRow;
  } else {
    ScrollUp();
  }
}

void PutCharacter(char c) {
  ScanBeforeChange();
  DisplayState& s = State();
  if (s.cursorColumn > kTextColumns) NextRow();
  const int row = s.cursorRow - 1;
  const int column = s.cursorColumn - 1;
  if (s.graphics) {
    Page& page = display_internal::ActivePage();
    const auto& glyph = Glyph(c);
    const auto ink = display_internal::Colour4(s.foreground);
    for (int gy = 0; gy < kCell; ++gy) {
      auto* line = &page[row * kCell + gy][column * kCell];
      for (int gx = 0; gx < kCell; ++gx) {
        line[gx] = (glyph[gy] & (0x80 >> gx)) != 0 ? ink : 0;
      }
    }
    Charge(kCell * kCell * kCost.drawPixel);
  } else {
    s.text[row][column] = c;
  }
  ++s.cursorColumn;  // one past column 80 means the next character wraps
}

void TracePrint(std::string_view text) {
  if (!Tracing()) return;
  const DisplayState& s = State();
  // A full row wraps before the first character, so that is where the print starts.
  const bool wraps = s.cursorColumn > kTextColumns && !text.empty();
  const int row = wraps ? std::min(s.cursorRow + 1, kTextRows) : s.cursorRow;
  const int column = wraps ? 1 : s.cursorColumn;
  Trace("text " + std::to_string(row) + " " + std::to_string(column) + " " + Quoted(text));
}

}  // namespace

void Locate(int row, int column) {
  assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns);
  State().cursorRow = row;
  State().cursorColumn = column;
}

void PrintText(std::string_view text, bool newline) {
  TracePrint(text);
  for (char c : text) PutCharacter(c);
  if (newline) NextRow();
}

void PrintUsing(std::string_view format, int n) {
  const auto width = static_cast<size_t>(std::count(format.begin(), format.end(), '#'));
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  PrintText(digits, false);
}

}  // namespace platform
