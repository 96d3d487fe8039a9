// The card that tells a new player how the game is flown, written once for every real-time host:
// the game's own controls (the same wherever it runs), the keys for the mouse's buttons, a
// controller's part, a host's keys beside them, and the layout of them as lines of text of a
// given width, or as the rows the page lays out itself.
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

/// The keys that stand in for the mouse, for a trackpad: Space and Enter its buttons, the arrow
/// keys its motion; in every host with a keyboard.
std::span<const HelpRow> MouseKeys();

/// How to fly with a controller (shown while one is connected): the stick, the D-pad, its
/// buttons; and Y for this card, which in the window turns to the card's other page first.
std::span<const HelpRow> ControllerRows();

/// The window's keys: the card itself, pause, sound, speed, fullscreen, screenshot, the mouse
/// released and taken back.
std::span<const HelpRow> WindowKeys();

/// The window's card, a page: how to fly, the keys for the mouse and the window's keys; or the
/// controller's page. Its lines hold no more than one page of them each.
std::vector<HelpRow> WindowCard(bool controllerPage);

/// The page's keys: the card itself, pause, sound, speed, fullscreen, the mouse released and
/// taken back.
std::span<const HelpRow> PageKeys();

/// The page's card as text for its script, a row a line: "CARD\tINPUT\tDOES", CARD "fly" for
/// HowToFly, "keys" for PageKeys, "mousekeys" for MouseKeys, "pad" for ControllerRows (with the
/// page's own words for Y: the page's card is one page; then what it does after a game, among the
/// page's buttons), "touch" for how to fly by touch
/// (HowToFly's words beside the touch that does each, Esc left out as no touch does it, then the
/// page's touch buttons).
std::string PageHelpRows();

/// `text` cut at spaces into lines of at most `most` characters (`most` above 0); a word longer
/// than that is cut into pieces.
std::vector<std::string> WrapWords(std::string_view text, std::size_t most);

/// `rows` as lines of at most `columns` characters: a heading on a line of its own (a blank line
/// before it, unless first), each input in a column as wide as the widest, what it does beside it
/// wrapped at spaces (`columns` wider than the input column).
std::vector<std::string> CardLines(std::span<const HelpRow> rows, int columns);

}  // namespace hosts::realtime
