// korvelin-page-constants: writes korvelin-constants.js, the ES module of the values the page
// shares with the machine, from the C++ that defines them, so that the page holds no copy of
// its own. Run by the build (the web build's own, compiled for Node, for the site; the native
// build's for the page's tests). Writes:
//   screen    - the picture's width and height in pixels; the text screen's rows
//   input     - the kinds of input the machine takes from the page, and their numbers
//   buttons   - the mouse driver's button bits; the keyboard's shift-state bits
//   player    - the events, keys, mod bits, flags, asks and gamepad bits of the player's rules'
//               entry, the Gamepad API's standard mapping it reads a gamepad by, and the words
//               of its answers (player_entry_names.h)
//   sound     - the machine's sample rate
//   phases    - every phase the program announces, by name
//   build     - the build, as a flight's made-by line names it (the site's cache is named by it)
//   formats   - a flight's name and a start's text as templates ("{year:4}": the field,
//               zero-padded to 4 digits), each made from the function that writes it by a sample
//               start and checked against a second one; the closing line's word of the score
// Usage: korvelin-page-constants OUT.js; exits 1 with one line when it cannot.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/flow/game.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/logbook.h"
#include "hosts/flight/made_by.h"
#include "hosts/realtime/input_event.h"
#include "hosts/web/player_entry_names.h"
#include "platform/costs.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::flight::StartTime;
using Kind = hosts::realtime::InputEvent::Kind;

/// A template cannot be made from the function's text (a field missing or written twice, or a
/// second sample that does not come out as the function writes it).
struct NoTemplate {
  std::string why;
};

/// A field of a template: its name and the text the sample gives it.
struct Field {
  std::string_view name;
  std::string sample;
};

/// `text` with each field's sample replaced by "{name:width}" (width: the sample's length, its
/// digits' count for a number field). Each sample must stand in `text` exactly once.
std::string TemplateOf(const std::string& text, const std::vector<Field>& fields) {
  std::vector<std::pair<std::size_t, const Field*>> at;
  for (const Field& f : fields) {
    const std::size_t first = text.find(f.sample);
    if (first == std::string::npos || text.find(f.sample, first + 1) != std::string::npos) {
      throw NoTemplate{"'" + f.sample + "' (" + std::string(f.name) + ") is not once in '" + text +
                       "'"};
    }
    at.emplace_back(first, &f);
  }
  std::sort(at.begin(), at.end());
  std::string out;
  std::size_t from = 0;
  for (const auto& [pos, f] : at) {
    if (pos < from) throw NoTemplate{"fields overlap in '" + text + "'"};
    out.append(text, from, pos - from);
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of +.
    out += '{';
    out += f->name;
    out += ':';
    out += std::to_string(f->sample.size());
    out += '}';
    from = pos + f->sample.size();
  }
  return out + text.substr(from);
}

/// The template's fields filled as the page fills them: each number zero-padded to its width.
std::string Fill(const std::string& form,
                 const std::vector<std::pair<std::string_view, int>>& values) {
  std::string out = form;
  for (const auto& [name, value] : values) {
    const std::string head = "{" + std::string(name) + ":";
    const std::size_t at = out.find(head);
    if (at == std::string::npos) continue;
    const std::size_t end = out.find('}', at);
    const int width = std::stoi(out.substr(at + head.size(), end - at - head.size()));
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    out.replace(at, end + 1 - at, digits);
  }
  return out;
}

std::vector<std::pair<std::string_view, int>> ValuesOf(const StartTime& t) {
  return {{"year", t.year}, {"month", t.month},   {"day", t.day},
          {"hour", t.hour}, {"minute", t.minute}, {"second", t.second}};
}

// A sample start whose fields' texts cannot be mistaken for each other, and a second one with
// single digits, which shows whether the function pads them as the template says.
constexpr StartTime kSample{2468, 10, 13, 15, 37, 59};
constexpr StartTime kSecond{2025, 1, 2, 3, 4, 5};

/// A start's template, made from `write` and checked against the second sample.
template <typename Write>
std::string StartTemplate(std::string_view what, Write write) {
  const std::string form = TemplateOf(write(kSample), {{"year", "2468"},
                                                       {"month", "10"},
                                                       {"day", "13"},
                                                       {"hour", "15"},
                                                       {"minute", "37"},
                                                       {"second", "59"}});
  const std::string filled = Fill(form, ValuesOf(kSecond));
  if (filled != write(kSecond)) {
    throw NoTemplate{std::string(what) + ": '" + form + "' gives '" + filled + "', not '" +
                     write(kSecond) + "'"};
  }
  return form;
}

/// The closing line's word before its score ("score="): the closing line is words separated
/// by spaces, the score's the word that begins with it, followed by the score's digits.
std::string ClosingScoreKey() {
  const auto line = [](int score) {
    return hosts::flight::ClosingLine({.ended = true, .exitStatus = 0}, 0.5, "-", score);
  };
  const std::string sample = line(31415);
  const std::size_t at = sample.find("31415");
  const std::size_t word = sample.rfind(' ', at) + 1;  // npos + 1: the first word
  const std::string key = sample.substr(word, at - word);
  const std::string second = line(6);
  const bool delimited = at + 5 == sample.size() || sample[at + 5] == ' ';
  if (key.empty() || !delimited || sample.find(key) != word ||
      second.find(" " + key + "6") == std::string::npos) {
    throw NoTemplate{"the closing line's score is no word of its own in '" + sample + "'"};
  }
  return key;
}

/// A JavaScript string literal of `text` (the texts here are printable ASCII).
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

/// `export const NAME = Object.freeze({ KEY: VALUE, ... });` with VALUE as written.
std::string Table(std::string_view name, std::string_view comment,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "/** " + std::string(comment) + " */\nexport const " + std::string(name) +
                    " = Object.freeze({\n";
  for (const auto& [key, value] : entries) out += "  " + key + ": " + value + ",\n";
  return out + "});\n";
}

std::string Constant(std::string_view name, std::string_view comment, const std::string& value) {
  return "/** " + std::string(comment) + " */\nexport const " + std::string(name) + " = " + value +
         ";\n";
}

std::string Number(int n) {
  return std::to_string(n);
}

/// A table of the player's rules' entry, each name with its number or word.
template <class T>
std::string PlayerTable(std::string_view name, std::string_view comment,
                        const hosts::web::Named<T>* begin, const hosts::web::Named<T>* end) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const hosts::web::Named<T>* n = begin; n != end; ++n) {
    if constexpr (std::is_same_v<T, const char*>) {
      entries.emplace_back(n->name, Quoted(n->value));
    } else {
      entries.emplace_back(n->name, Number(static_cast<int>(n->value)));
    }
  }
  return Table(name, comment, entries);
}

std::string Module() {
  using namespace platform;
  using namespace hosts::web;
  std::vector<std::pair<std::string, std::string>> phases;
  for (const std::string_view p : flow::kPhaseNames) phases.emplace_back(p, Quoted(p));
  const auto kind = [](std::string name, Kind k) {
    return std::pair{std::move(name), Number(static_cast<int>(k))};
  };

  std::string out =
      "// korvelin-constants.js: the values the page shares with the machine, written by\n"
      "// korvelin-page-constants (src/hosts/web/page_constants.cpp) from the C++ that defines\n"
      "// them. Made by the build: not to be edited.\n\n";
  out += Constant("kScreenWidth", "The picture's width in pixels.", Number(kScreenWidth));
  out += Constant("kScreenHeight", "The picture's height in pixels.", Number(kScreenHeight));
  out += Constant("kTextRows", "The text screen's rows, each as tall as the others.",
                  Number(kTextRows));
  out += Table(
      "Input", "The kinds of input the machine takes, three numbers an event: KIND, A, B.",
      {kind("MoveTo", Kind::MoveTo), kind("MoveBy", Kind::MoveBy),
       kind("ButtonDown", Kind::ButtonDown), kind("ButtonUp", Kind::ButtonUp),
       kind("EscPress", Kind::EscPress), kind("Speed", Kind::Speed), kind("Pause", Kind::Pause),
       kind("Close", Kind::Close), kind("Screenshot", Kind::Screenshot),
       kind("SkipAhead", Kind::SkipAhead), kind("StopReplay", Kind::StopReplay)});
  out += Table("Button", "The mouse driver's button bits.",
               {{"Left", Number(button::kLeft)},
                {"Right", Number(button::kRight)},
                {"Middle", Number(button::kMiddle)}});
  out += Table("Shift", "The bits of the keyboard's shift-state byte.",
               {{"Right", Number(shift::kRightShift)},
                {"Left", Number(shift::kLeftShift)},
                {"Ctrl", Number(shift::kCtrl)},
                {"Alt", Number(shift::kAlt)},
                {"ScrollLock", Number(shift::kScrollLock)},
                {"NumLock", Number(shift::kNumLock)},
                {"CapsLock", Number(shift::kCapsLock)},
                {"Insert", Number(shift::kInsert)}});
  const auto player = [&](std::string_view name, std::string_view comment, const auto& table) {
    out += PlayerTable(name, comment, std::begin(table), std::end(table));
  };
  player("PlayerEvent", "The kinds of event the player's rules' entry takes.", kPlayerEvents);
  player("PlayerKey", "The keys the player's rules know; every other key is Other.", kPlayerKeys);
  player("PlayerMod", "The bits of a key event's modifiers and locks, for the entry's mods.",
         kPlayerMods);
  player("PlayerFlag", "The bits of the entry's flags.", kPlayerFlags);
  player("PlayerAsk", "What a button beside the picture asks the rules for.", kPlayerAsks);
  player("PlayerPad", "A gamepad's buttons, as the bits of a Poll's code.", kPlayerPad);
  std::string buttons;
  for (const auto& [index, bit] : kStandardButtons) {
    buttons += (buttons.empty() ? "[" : ", [") + Number(index) + ", " + Number(bit) + "]";
  }
  out += Table("PlayerGamepad",
               "The Gamepad API's standard mapping: [index, PlayerPad bit] of each button, the "
               "left stick's axes, the right trigger's button.",
               {{"buttons", "Object.freeze([" + buttons + "])"},
                {"stick", "Object.freeze([" + Number(kStandardStickX) + ", " +
                              Number(kStandardStickY) + "])"},
                {"trigger", Number(kStandardTrigger)}});
  player("PlayerMouse", "The answer's words for where the mouse is.", kMouseWords);
  player("PlayerPause", "The answer's words for what pauses the game.", kPauseWords);
  out += Constant("kSampleRate", "The machine's sound, samples a second.", Number(kSampleRate));
  out += Table("Phase", "Every phase the program announces, by name.", phases);
  out += Constant("kBuildId", "The build, as the made-by line of a flight it makes names it.",
                  Quoted(hosts::flight::kBuildId));
  out += Constant("kFlightName", "A flight's name by its start (FlightName).",
                  Quoted(StartTemplate("a flight's name", [](const StartTime& t) {
                    return hosts::flight::FlightName(t);
                  })));
  out += Constant("kStartText", "A start as the logbook writes it (StartText).",
                  Quoted(StartTemplate("a start's text", [](const StartTime& t) {
                    return hosts::flight::StartText(t);
                  })));
  out += Constant("kClosingScoreKey", "The closing line's word of the score, before its digits.",
                  Quoted(ClosingScoreKey()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: korvelin-page-constants OUT.js\n";
    return 2;
  }
  std::string text;
  try {
    text = Module();
  } catch (const NoTemplate& e) {
    std::cerr << "korvelin-page-constants: no template: " << e.why << "\n";
    return 1;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path part = out.string() + ".part";
  {
    std::ofstream file(part, std::ios::binary);
    file << text;
    if (!file.flush()) {
      std::cerr << "korvelin-page-constants: cannot write " << part.string() << "\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(part, out, error);
  if (error) {
    std::cerr << "korvelin-page-constants: cannot write " << out.string() << ": " << error.message()
              << "\n";
    return 1;
  }
  return 0;
}
