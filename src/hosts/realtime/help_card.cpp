// The help card. Implements: the card's words (the controls, what each jet is worth and what ends
// a game, the keys), their layout in two columns with the second wrapped at spaces (a word longer
// than the column is cut into pieces), and the page's rows.
#include "hosts/realtime/help_card.h"

#include <algorithm>
#include <iterator>

namespace hosts::realtime {

namespace {

// Holds the help text as constant tables of input/description pairs and turns them into two forms.
// WindowCard gathers whole tables into one list of rows, and CardLines lays out such rows as
// padded text, using WrapWords for the right-hand column. PageHelpRows instead writes tagged,
// tab-separated records and leaves the layout to their reader. Rows are views of string literals,
// so copying them is cheap and they stay valid for the whole run.
constexpr int kGap = 2;  // spaces between the input column and what it does

// TouchInput and PageHelpRows compare the inputs "Mouse", "Left button", "Right button" and "Esc"
// by their exact text, so rewording one here means changing it there too.
constexpr HelpRow kHowToFly[] = {
    {"HOW TO FLY", ""},
    {"Mouse", "steers the enemy jet against the sight fixed in the windscreen"},
    {"Left button", "fires: hold it down and lead the jet into the sight"},
    {"Right button", "takes off (on a panel either button chooses)"},
    {"Evader", "the first jet of each sortie: 50 points when you shoot it down"},
    {"Attacker", "the second fires at you, then closes on the sight: 75 points"},
    {"Game over", "the attacker shoots you down, or 17 sorties have been flown"},
    {"Esc",
     "ends the game, but not while Num Lock or Caps Lock is on or Shift, Ctrl or Alt is held: "
     "the game's own rule"},
};

// Without a heading of its own, this row continues the section before it, which in WindowCard is
// the one on flying.
constexpr HelpRow kMouseKeys[] = {
    {"Space, Enter", "hold the left and the right button; the arrow keys steer"},
};

// Y's row last, as each host says it.
constexpr HelpRow kController[] = {
    {"CONTROLLER", ""},
    {"Left stick", "steers as the mouse does, the faster the further it is pushed"},
    {"D-pad", "steers 2 pixels a press; held, it speeds up over half a second"},
    {"A or RT", "the left button: fires (on a panel it chooses)"},
    {"B", "the right button: takes off (on a panel it chooses)"},
    {"Start", "pause and resume"},
    {"Back, held", "Esc after a second, under the game's own rule"},
    {"Y", "this card; Y again turns to its other page, then closes it; A or B closes it"},
};
// Takes the place of kController's last row in PageHelpRows.
constexpr HelpRow kPageCardOnY = {"Y", "this card; Y, A or B closes it"};
// The window's logbook, which the controller reaches at the closing screen.
constexpr HelpRow kWindowLogbook = {
    "Logbook", "the D-pad opens it at the closing screen and chooses, A watches, B closes it"};
// The page's buttons between two games, which the controller reaches too.
constexpr HelpRow kPageBetweenGames = {
    "After a game",
    "A flies again; the D-pad goes to the logbook's buttons (Watch a flight), A presses one"};

constexpr HelpRow kWindowKeys[] = {
    {"KEYS", ""},
    {"F1 or ?", "this card; F1, ?, Esc or a click closes it"},
    {"P or Pause", "pause and resume; M sound off and on"},
    {"Page Up/Down", "speed, 50% to 200%, a replay's to 800%; + and - too"},
    {"Ctrl+F5", "a screenshot into the pictures folder; Alt+Enter fullscreen"},
    {"Ctrl+F10", "releases the mouse (or a middle click); a click takes it back"},
    {"L", "the logbook at the title and the closing screen; Enter watches"},
    {"N", "a replay skips ahead to the next sortie or game; Esc stops it"},
};

constexpr HelpRow kPageKeys[] = {
    {"KEYS", ""},
    {"F1, ? or How to fly", "this card; F1, ?, Esc or a click closes it"},
    {"P or Pause", "pause and resume"},
    {"M or Mute", "sound off and on"},
    {"Page Up/Down", "speed, 50% to 200%, a replay's to 800%; + and - too"},
    {"N", "a replay skips ahead to the next sortie or game; Esc stops it"},
    {"F or Fullscreen", "fullscreen and back; the mouse stays captured"},
    {"Esc or middle click", "releases the mouse; a click on the picture takes it back"},
};

/// How to fly by touch: the touch that does what `input` does.
std::string_view TouchInput(std::string_view input) {
  // Rows with no touch counterpart, the heading and the scoring rows among them, fall through and
  // keep their input unchanged.
  if (input == "Mouse") return "Drag";
  if (input == "Left button") return "FIRE";
  if (input == "Right button") return "TAKE OFF / CHOOSE";
  return input;
}

}  // namespace

// Gathers words greedily into `line` and flushes it when the next word would not fit. With `most`
// 4, "ab cdefgh i" gives "ab", "cdef", "gh i": the tail of a cut word stays open for the words
// after it. `most` must be above 0, or the cutting loop would never shorten the word.
std::vector<std::string> WrapWords(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    // The last word has no space after it; npos + 1 would wrap to 0 and hand back the same text
    // forever.
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    // Leading or doubled spaces give empty words; dropping them collapses each run of spaces.
    if (word.empty()) continue;
    // The 1 counts the space that would join the word to the line.
    if (!line.empty() && line.size() + 1 + word.size() > most) {
      lines.push_back(std::move(line));
      // A moved-from string has unspecified contents, so it is emptied before reuse.
      line.clear();
    }
    // A word this long has already forced out any open line above, so its pieces land in reading
    // order.
    for (; word.size() > most; word.remove_prefix(most)) lines.emplace_back(word.substr(0, most));
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::span<const HelpRow> HowToFly() {
  return kHowToFly;
}

std::span<const HelpRow> MouseKeys() {
  return kMouseKeys;
}

std::span<const HelpRow> ControllerRows() {
  return kController;
}

std::span<const HelpRow> WindowKeys() {
  return kWindowKeys;
}

// The order of the parts matters: kMouseKeys has to follow kHowToFly to stand under its heading.
std::vector<HelpRow> WindowCard(bool controllerPage) {
  std::vector<HelpRow> rows;
  const auto append = [&rows](std::span<const HelpRow> part) {
    for (const HelpRow& r : part) rows.push_back(r);
  };
  if (controllerPage) {
    append(kController);
    rows.push_back(kWindowLogbook);
  } else {
    append(kHowToFly);
    append(kMouseKeys);
    append(kWindowKeys);
  }
  return rows;
}

std::span<const HelpRow> PageKeys() {
  return kPageKeys;
}

// Nothing is escaped, so a tab or newline inside a table's text would break the records apart. A
// heading comes out with an empty third field.
std::string PageHelpRows() {
  std::string rows;
  const auto add = [&rows](std::string_view card, std::string_view input, std::string_view does) {
    rows.append(card).append("\t").append(input).append("\t").append(does).append("\n");
  };
  for (const HelpRow& r : HowToFly()) {
    add("fly", r.input, r.does);
    // Touch records alternate with the "fly" ones, so a card's rows are told apart by their first
    // field, not by position.
    if (r.input != "Esc") add("touch", TouchInput(r.input), r.does);
  }
  for (const HelpRow& r : kPageKeys) add("keys", r.input, r.does);
  for (const HelpRow& r : kMouseKeys) add("mousekeys", r.input, r.does);
  // Drops the final row by position, whatever it says, so the Y row has to remain last in
  // kController.
  for (const HelpRow& r : std::span(kController).first(std::size(kController) - 1))
    add("pad", r.input, r.does);
  add("pad", kPageCardOnY.input, kPageCardOnY.does);
  add("pad", kPageBetweenGames.input, kPageBetweenGames.does);
  add("touch", "PAUSE", "pause and resume");
  add("touch", "SOUND", "sound off and on");
  return rows;
}

std::vector<std::string> CardLines(std::span<const HelpRow> rows, int columns) {
  std::size_t inputWidth = 0;
  for (const HelpRow& r : rows) {
    // Headings are left out of the measure, so a long one does not push the second column to the
    // right.
    if (!r.does.empty()) inputWidth = std::max(inputWidth, r.input.size());
  }
  const std::size_t indent = inputWidth + kGap;
  // Keeps the width at 1 or more: with an indent of 14, 60 columns leave 46, while 10 columns are
  // raised to 15 and leave 1. Without this the unsigned subtraction would wrap, or WrapWords would
  // get 0. Lines then run wider than `columns`.
  const std::size_t width =
      static_cast<std::size_t>(std::max(columns, static_cast<int>(indent) + 1)) - indent;
  std::vector<std::string> lines;
  for (const HelpRow& r : rows) {
    if (r.does.empty()) {
      if (!lines.empty()) lines.emplace_back();
      lines.emplace_back(r.input);
      continue;
    }
    std::string first(r.input);
    // Only ever pads, since the indent is at least kGap longer than any input that has a
    // description.
    first.resize(indent, ' ');
    const std::vector<std::string> said = WrapWords(r.does, width);
    for (std::size_t i = 0; i < said.size(); ++i) {
      // Only the first line carries the input; continuation lines get blanks of the same width, so
      // the descriptions line up.
      lines.push_back((i == 0 ? first : std::string(indent, ' ')) + said[i]);
    }
  }
  return lines;
}

}  // namespace hosts::realtime
