// The card that tells a new player how the game is flown, written once for every real-time host:
// the game's own controls (the same wherever it runs), a host's keys beside them, and the layout
// of both as lines of text of a given width, or as the rows the page lays out itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::realtime {

/// One row of the card: an input and what it does; a row without `does` is a heading.
struct HelpRow {
  std::string_view input;
  std::string_view does;
};

/// How the game is flown: the mouse, its buttons, what each jet is worth, what ends a game, and
/// Esc, in every host with a mouse.
std::span<const HelpRow> HowToFly();

/// The window's keys: the card itself, pause, sound, speed, fullscreen, screenshot, the mouse
/// released and taken back.
std::span<const HelpRow> WindowKeys();

/// The page's keys: the card itself, pause, sound, speed, fullscreen, the mouse released and
/// taken back.
std::span<const HelpRow> PageKeys();

/// The page's card as text for its script, a row a line: "CARD\tINPUT\tDOES", CARD "fly" for
/// HowToFly, "keys" for PageKeys, "touch" for how to fly by touch (HowToFly's words beside the
/// touch that does each, Esc left out as no touch does it, then the page's touch buttons).
std::string PageHelpRows();

/// `text` cut at spaces into lines of at most `most` characters (`most` above 0); a word longer
/// than that is cut into pieces.
std::vector<std::string> WrapWords(std::string_view text, std::size_t most);

/// `rows` as lines of at most `columns` characters: a heading on a line of its own (a blank line
/// before it, unless first), each input in a column as wide as the widest, what it does beside it
/// wrapped at spaces (`columns` wider than the input column).
std::vector<std::string> CardLines(std::span<const HelpRow> rows, int columns);

}  // namespace hosts::realtime
