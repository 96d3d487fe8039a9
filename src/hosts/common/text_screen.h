// The text screen as text: its rows as lines, each without the blanks that end it, as a snapshot
// keeps it and as korvelin prints the screen it ended on.
#pragma once

#include <string>

#include "platform/display.h"

namespace hosts {

/// The 80x25 text screen's characters, as the display keeps them (' ' a blank).
using TextScreen = decltype(platform::DisplayState::text);

/// What the text keeps of the empty rows at the screen's end.
enum class EmptyRowsAtEnd {
  Kept,     // all 25 rows, as a snapshot has them
  Dropped,  // as korvelin prints the screen it ended on; nothing for a blank screen
};

/// `screen`'s rows, a line each without its trailing blanks.
std::string TextScreenLines(const TextScreen& screen, EmptyRowsAtEnd empty);

}  // namespace hosts
