#include "hosts/flight/reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <span>
#include <sstream>
#include <string_view>

#include "game/flow/game.h"
#include "hosts/common/quoted_input.h"
#include "platform/machine.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

static_assert(sizeof(ScriptEvent) <= 24, "an event of a long flight stays small");

namespace {

constexpr double kLongestScript = 1e7;      // seconds; a sane bound for a script's times
constexpr std::size_t kLongestLine = 4096;  // characters of one line, its newline not counted
constexpr size_t kMostDecimals = 9;         // version 2: to the nanosecond, finer than one cycle
constexpr std::int64_t kLeastPosition = -99'999;  // a move's X and Y (the driver clamps them)
constexpr std::int64_t kMostPosition = 999'999;
constexpr std::size_t kMostNoted = 200;  // characters of the end note kept, so it shows on a line
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's, before the first line
constexpr std::size_t kLongestMadeBy = 100;  // characters of a made-by line's words and spaces
constexpr std::size_t kMostVersionDigits = 9;

/// "bad time 'WORD' (the bounds)" for a script of `version`.
std::string BadTime(const std::string& word, int version) {
  return "bad time " + QuotedInput(word) + " (seconds from 0 to " +
         std::to_string(static_cast<std::int64_t>(kLongestScript)) +
         (version >= 2 ? ", at most " + std::to_string(kMostDecimals) + " decimals)" : ")");
}

bool ParseSeconds(const std::string& word, double& out) {
  if (word.empty() || word.size() > 32) return false;
  for (char c : word)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(out) && out <= kLongestScript;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

/// A fraction's digits as the nearest whole number of cycles (a tie goes to the later one).
Cycles FractionCycles(std::string_view digits) {
  std::int64_t numerator = 0, denominator = 1;
  for (char c : digits) {
    numerator = numerator * 10 + (c - '0');
    denominator *= 10;
  }
  return (2 * numerator * kCyclesPerSecond + denominator) / (2 * denominator);
}

/// Version 2 times: "S", "S." or ".F" or "S.F" with at most nine decimals, read exactly into the
/// nearest cycle. Returns why not, or nothing.
std::optional<std::string> ParseExactSeconds(const std::string& word, Cycles& out) {
  const size_t dot = word.find('.');
  const std::string_view whole = std::string_view(word).substr(0, dot);
  const std::string_view fraction =
      dot == std::string::npos ? std::string_view() : std::string_view(word).substr(dot + 1);
  const bool shaped = word.size() <= 32 && !(whole.empty() && fraction.empty()) &&
                      AllDigits(whole) && AllDigits(fraction);
  if (!shaped) return BadTime(word, 2);
  if (fraction.size() > kMostDecimals)
    return "time " + QuotedInput(word) + " has more than " + std::to_string(kMostDecimals) +
           " decimals";
  Cycles seconds = 0;
  for (char c : whole) {
    seconds = seconds * 10 + (c - '0');
    if (seconds > static_cast<Cycles>(kLongestScript)) return BadTime(word, 2);
  }
  out = seconds * kCyclesPerSecond + FractionCycles(fraction);
  if (out > static_cast<Cycles>(kLongestScript) * kCyclesPerSecond) return BadTime(word, 2);
  return std::nullopt;
}

/// "HH:MM:SS" with an optional fraction of up to nine decimals, as cycles since midnight.
bool ParseTimeOfDay(const std::string& word, Cycles& out) {
  const size_t dot = word.find('.');
  const std::string clock = word.substr(0, dot);
  const std::string_view fraction =
      dot == std::string::npos ? std::string_view() : std::string_view(word).substr(dot + 1);
  if (dot != std::string::npos && (fraction.empty() || fraction.size() > kMostDecimals))
    return false;
  if (!AllDigits(fraction)) return false;
  const size_t colon = clock.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || clock.size() != colon + 6 ||
      clock[colon + 3] != ':')
    return false;
  const std::string h = clock.substr(0, colon), m = clock.substr(colon + 1, 2),
                    sec = clock.substr(colon + 4, 2);
  if (!AllDigits(h) || !AllDigits(m) || !AllDigits(sec)) return false;
  const int hours = std::atoi(h.c_str()), minutes = std::atoi(m.c_str()),
            seconds = std::atoi(sec.c_str());
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  constexpr Cycles kCyclesPerDay = 86400 * kCyclesPerSecond;
  out = ((hours * 3600 + minutes * 60 + seconds) * kCyclesPerSecond + FractionCycles(fraction)) %
        kCyclesPerDay;
  return true;
}

/// A whole number from kLeastPosition to kMostPosition, in decimal digits after an optional '-'.
bool ParsePositionWord(std::string_view word, std::int32_t& out) {
  const bool negative = !word.empty() && word[0] == '-';
  const std::string_view digits = word.substr(negative ? 1 : 0);
  if (digits.empty() || !AllDigits(digits)) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > kMostPosition) return false;
  }
  if (negative) value = -value;
  if (value < kLeastPosition) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

using Words = std::vector<std::string>;
using Why = std::optional<std::string>;  // why a line is wrong, or nothing

/// A line's event as it is read: the event, and the names it takes in full.
struct LineEvent {
  ScriptEvent event;
  std::string name;  // Snap, Shot, OnPhase
};

Why ParsePosition(const Words& w, LineEvent& l) {
  if (!ParsePositionWord(w[2], l.event.x) || !ParsePositionWord(w[3], l.event.y))
    return "bad position " + QuotedInput(w[2] + " " + w[3]) + " (whole numbers from " +
           std::to_string(kLeastPosition) + " to " + std::to_string(kMostPosition) + ")";
  return std::nullopt;
}

Why ParseButton(const Words& w, LineEvent& l) {
  const std::optional<int> bit = BitOf(kButtonWords, w[2]);
  if (!bit) return "unknown button " + QuotedInput(w[2]);
  l.event.bit = static_cast<std::uint8_t>(*bit);
  return std::nullopt;
}

Why ParseKey(const Words& w, LineEvent&) {
  if (w[2] != kEscWord) return "unknown key " + QuotedInput(w[2]);
  return std::nullopt;
}

/// WORD on|off, WORD one of `words` (`what` they are, for the message).
Why ParseShiftBit(std::span<const BitWord> words, const char* what, const Words& w, LineEvent& l) {
  const std::optional<int> bit = BitOf(words, w[2]);
  if (!bit) return std::string("unknown ") + what + " " + QuotedInput(w[2]);
  l.event.bit = static_cast<std::uint8_t>(*bit);
  const std::optional<bool> on = OnOffOf(w[3]);
  if (!on) return "expected on or off";
  l.event.on = *on;
  return std::nullopt;
}

Why ParseModifier(const Words& w, LineEvent& l) {
  return ParseShiftBit(kModifierWords, "modifier", w, l);
}

Why ParseLock(const Words& w, LineEvent& l) {
  return ParseShiftBit(kLockWords, "lock", w, l);
}

Why ParseSnapshotName(const std::string& name, LineEvent& l) {
  l.name = name;
  if (!IsSafeName(l.name)) return "bad snapshot name " + QuotedInput(l.name);
  return std::nullopt;
}

Why ParseName(const Words& w, LineEvent& l) {
  return ParseSnapshotName(w[2], l);
}

constexpr const char* kPhaseRuleShape = "expected 'on PHASE snap NAME'";

Why ParsePhaseRule(const Words& w, LineEvent& l) {
  if (w[3] != WordOf(Command::Snap)) return kPhaseRuleShape;
  const auto phase = std::find(std::begin(flow::kPhaseNames), std::end(flow::kPhaseNames), w[2]);
  if (phase == std::end(flow::kPhaseNames)) return "unknown phase " + QuotedInput(w[2]);
  l.event.phase = static_cast<std::uint8_t>(phase - std::begin(flow::kPhaseNames));
  return ParseSnapshotName(w[4], l);
}

Why ParseNoArguments(const Words&, LineEvent&) {
  return std::nullopt;
}

struct CommandRow {
  Command command;        // the line names it by WordOf(command)
  std::size_t arguments;  // the words after the command's
  const char* shape;      // the message for another number of words; null: "'WORD' takes N ..."
  Why (*parse)(const Words& w, LineEvent& l);  // w[2] on into `l`, the count already right
};
constexpr CommandRow kCommandRows[] = {
    {Command::Move, 2, nullptr, ParsePosition},
    {Command::Press, 1, nullptr, ParseButton},
    {Command::Release, 1, nullptr, ParseButton},
    {Command::Key, 1, nullptr, ParseKey},
    {Command::Hold, 2, nullptr, ParseModifier},
    {Command::Lock, 2, nullptr, ParseLock},
    {Command::Snap, 1, nullptr, ParseName},
    {Command::Shot, 1, nullptr, ParseName},
    {Command::WindowClosed, 0, nullptr, ParseNoArguments},
    {Command::End, 0, nullptr, ParseNoArguments},
    {Command::OnPhase, 3, kPhaseRuleShape, ParsePhaseRule},
};

// One line's words into an event (and its time as written, in `seconds`), or the reason it is not
// one.
Why ParseWords(const Words& w, int version, LineEvent& l, double& seconds) {
  ScriptEvent& e = l.event;
  if (version >= 2) {
    if (auto why = ParseExactSeconds(w[0], e.at)) return why;
    seconds = SecondsOf(e.at);
  } else {
    if (!ParseSeconds(w[0], seconds)) return BadTime(w[0], version);
    e.at = std::llround(seconds * static_cast<double>(kCyclesPerSecond));
  }
  if (w.size() < 2) return "missing command";
  const std::string& word = w[1];
  const CommandRow* row = nullptr;
  for (const CommandRow& r : kCommandRows)
    if (WordOf(r.command) == word) row = &r;
  if (row == nullptr) return "unknown command " + QuotedInput(word);
  if (w.size() != row->arguments + 2) {
    if (row->shape != nullptr) return row->shape;
    return "'" + word + "' takes " + std::to_string(row->arguments) + " argument(s)";
  }
  e.command = row->command;
  return row->parse(w, l);
}

/// A game's result line: "SECONDS game N from SECONDS score S rated|early", numbered on from
/// `before`'s games, its take-off after the game before it ended and no later than its own time.
Why ParseGameLine(const Words& w, Cycles at, const std::vector<GameResult>& before,
                  GameResult& game) {
  const std::string shape = "expected '" + std::string(kGameWord) + " N " +
                            std::string(kGameFromWord) + " SECONDS " + std::string(kGameScoreWord) +
                            " S " + std::string(kRatedWord) + "|" + std::string(kEarlyWord) + "'";
  if (w.size() != 8 || w[3] != kGameFromWord || w[5] != kGameScoreWord) return shape;
  const int expected = static_cast<int>(before.size()) + 1;
  if (w[2] != std::to_string(expected))
    return "game " + QuotedInput(w[2]) + " out of order: game " + std::to_string(expected) +
           " comes next";
  game.number = expected;
  game.at = at;
  if (auto why = ParseExactSeconds(w[4], game.tookOff)) return why;
  const Cycles earliest = before.empty() ? 0 : before.back().at;
  if (game.tookOff > at || game.tookOff < earliest)
    return "game " + w[2] + " takes off at " + QuotedInput(w[4]) +
           ", not between the game before it and its own end";
  const bool negative = !w[6].empty() && w[6][0] == '-';
  const std::string_view digits = std::string_view(w[6]).substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 5 || !AllDigits(digits) ||
      std::atoi(w[6].c_str()) < INT16_MIN || std::atoi(w[6].c_str()) > INT16_MAX)
    return "bad score " + QuotedInput(w[6]) + " (a whole number from -32768 to 32767)";
  game.score = std::atoi(w[6].c_str());
  if (w[7] == kRatedWord) {
    game.end = GameEnd::Rated;
  } else if (w[7] == kEarlyWord) {
    game.end = GameEnd::Early;
  } else {
    return shape;
  }
  return std::nullopt;
}

bool IsSetting(const std::string& word) {
  return word == kFormatWord || word == kMadeByWord || word == kStartWord || word == kMouseWord;
}

/// A version number: decimal digits without a leading zero; nothing for another word.
std::optional<int> VersionNumber(const std::string& word) {
  if (word.empty() || word.size() > kMostVersionDigits || word[0] == '0' || !AllDigits(word))
    return std::nullopt;
  return std::atoi(word.c_str());
}

/// "made-by PROGRAM VERSION BUILD" into `script`: three words of printable ASCII.
std::optional<std::string> ParseMadeBy(const std::vector<std::string>& w, int lineNumber,
                                       ParsedScript& script) {
  if (script.version < kMadeByVersion || lineNumber != 2)
    return "'made-by' belongs on the second line, after 'korvelin-script " +
           std::to_string(kMadeByVersion) + "' or later";
  std::string words;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (i > 1) words += ' ';
    words += w[i];
  }
  if (words.size() > kLongestMadeBy)
    return "a made-by line longer than " + std::to_string(kLongestMadeBy) + " characters";
  if (w.size() != 4) return "expected 'made-by PROGRAM VERSION BUILD'";
  for (char c : words)
    if (c < ' ' || c > '~')
      return "made-by words of printable characters only, not " + QuotedInput(words);
  script.madeBy = words;
  return std::nullopt;
}

// The lines without a time: the first line naming the format, the made-by line after it and the
// settings that go before the first timed line. Returns why a line is wrong, or nothing (also for
// a line of no setting).
std::optional<std::string> ParseSetting(const std::vector<std::string>& w, int lineNumber,
                                        ParsedScript& script) {
  const std::string& word = w[0];
  if (!IsSetting(word)) return std::nullopt;
  if (word == kFormatWord) {
    if (lineNumber != 1) return "'korvelin-script' belongs on the first line";
    if (w.size() != 2) return "expected 'korvelin-script VERSION'";
    const std::optional<int> version = VersionNumber(w[1]);
    if (!version)
      return "this reader knows versions 1 to " + std::to_string(kNewestVersion) + ", not " +
             QuotedInput(w[1]);
    script.version = *version;  // a newer one is refused by ParseScript, which names its build
    return std::nullopt;
  }
  if (word == kMadeByWord) return ParseMadeBy(w, lineNumber, script);
  if (!script.events.empty()) return "'" + word + "' goes before the first timed line";
  if (w.size() != 2) return "'" + word + "' takes 1 argument(s)";
  if (word == kStartWord) {
    if (script.startCycleOfDay) return "a second 'start' line";
    Cycles start = 0;
    if (!ParseTimeOfDay(w[1], start)) return "expected 'start HH:MM:SS', a fraction allowed";
    script.startCycleOfDay = start;
  } else {
    if (script.mouse) return "a second 'mouse' line";
    const std::optional<bool> on = OnOffOf(w[1]);
    if (!on) return "expected 'mouse on' or 'mouse off'";
    script.mouse = *on;
  }
  return std::nullopt;
}

// The snapshot names a script asks for, to find one asked for twice: `snap NAME` and `shot NAME`
// take NAME, `on PHASE snap NAME` takes NAME-1, NAME-2, ... and the end of the run takes "final".
class SnapshotNames {
 public:
  /// Why the snapshot `name` of a `command` (Snap, Shot or OnPhase) at `line` takes a name taken
  /// before, or nothing.
  std::optional<std::string> Take(Command command, const std::string& name, int line) {
    if (command == Command::Snap || command == Command::Shot) {
      if (name == "final") return "snapshot name 'final' is the closing snapshot's";
      if (auto clash = Clash(name, plain_.find(name), plain_)) return clash;
      const std::string series = SeriesOf(name);
      if (auto clash = Clash(name, series_.find(series), series_)) return clash;
      plain_.emplace(name, line);
      plainSeries_.emplace(series, line);
    } else if (command == Command::OnPhase) {
      if (auto clash = Clash(name + "-N", series_.find(name), series_)) return clash;
      const auto plain = plainSeries_.find(name);
      if (plain != plainSeries_.end())
        return "snapshot names " + QuotedInput(name + "-N") + " include one used at line " +
               std::to_string(plain->second);
      series_.emplace(name, line);
    }
    return std::nullopt;
  }

 private:
  using Lines = std::map<std::string, int>;  // name: the line that took it first

  static std::optional<std::string> Clash(const std::string& name, Lines::const_iterator found,
                                          const Lines& in) {
    if (found == in.end()) return std::nullopt;
    return "snapshot name " + QuotedInput(name) + " used again (first at line " +
           std::to_string(found->second) + ")";
  }

  // The NAME of NAME-N, N a whole number from 1 as a phase rule counts them; else "".
  static std::string SeriesOf(const std::string& name) {
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == name.size() || name[dash + 1] == '0')
      return "";
    for (std::size_t i = dash + 1; i < name.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return "";
    return name.substr(0, dash);
  }

  Lines plain_;        // snap NAME
  Lines plainSeries_;  // snap NAME-N: NAME
  Lines series_;       // on PHASE snap NAME: NAME
};

enum class LineRead {
  kLine,     // a line its newline ends
  kUnended,  // the last line, which no newline ends
  kEnd,
  kTooLong,
  kFailed,
};

// One line of `in` into `text`, its newline (and a carriage return before it) left off; a line
// longer than kLongestLine is not read on, so that no length of input makes the reader hold more
// than that.
LineRead ReadLine(std::istream& in, std::string& text) {
  // A line, its carriage return, one more character to tell a longer line, the terminating zero.
  std::array<char, kLongestLine + 3> buffer;
  in.getline(buffer.data(), buffer.size());
  if (in.bad()) return LineRead::kFailed;
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.fail() && got == 0) return LineRead::kEnd;
  if (in.fail() && !in.eof()) return LineRead::kTooLong;  // the buffer filled before a newline
  text.assign(buffer.data(), in.eof() ? got : got - 1);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.size() > kLongestLine) return LineRead::kTooLong;
  return in.eof() ? LineRead::kUnended : LineRead::kLine;
}

/// Why a flight of `version`, newer than this reader's, is refused, naming the build that made it
/// as the next line of `in` says (as a made-by line of any later shape would).
std::string NewerVersion(std::istream& in, int version) {
  std::string next;
  const LineRead read = ReadLine(in, next);
  std::string_view madeBy;
  if (read == LineRead::kLine || read == LineRead::kUnended) {
    std::string_view line = next;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) line.remove_prefix(first);
    if (line.starts_with(kMadeByWord) && line.size() > kMadeByWord.size() &&
        (line[kMadeByWord.size()] == ' ' || line[kMadeByWord.size()] == '\t')) {
      madeBy = line.substr(kMadeByWord.size());
      madeBy.remove_prefix(std::min(madeBy.find_first_not_of(" \t"), madeBy.size()));
      madeBy.remove_suffix(madeBy.size() - (madeBy.find_last_not_of(" \t") + 1));
    }
  }
  const std::string flight = "a flight of version " + std::to_string(version) +
                             ", newer than this reader's 1 to " + std::to_string(kNewestVersion);
  if (madeBy.empty()) return flight + " (it names no build that made it)";
  return flight + ", made by " + QuotedInput(madeBy) + ": replay it with that build or a later one";
}

}  // namespace

bool IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == '-') return false;
  for (char c : name) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<Cycles> ReadScriptSeconds(const std::string& word) {
  Cycles at = 0;
  if (ParseExactSeconds(word, at)) return std::nullopt;
  return at;
}

std::string_view ParsedScript::PhaseOf(const ScriptEvent& e) const {
  return flow::kPhaseNames[e.phase];
}

ParsedScript ParseScript(std::istream& in) {
  ParsedScript result;
  std::string text;
  int lineNumber = 0;
  double last = 0;
  Cycles lastAt = 0;
  SnapshotNames names;
  const auto fail = [&](std::string why) {
    result.error = ScriptError{lineNumber, std::move(why)};
    result.events.clear();
    result.names.clear();
    result.games.clear();
    return result;
  };
  for (LineRead read; (read = ReadLine(in, text)) != LineRead::kEnd;) {
    ++lineNumber;
    if (read == LineRead::kFailed) return fail("the script could not be read");
    if (read == LineRead::kTooLong)
      return fail("longer than " + std::to_string(kLongestLine) + " characters");
    if (lineNumber == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    std::string comment;
    if (const auto hash = text.find(kCommentMark); hash != std::string::npos) {
      comment = text.substr(hash + 1);
      text.erase(hash);
    }
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (read == LineRead::kUnended && result.version >= 2) {
      result.warning = ScriptError{lineNumber, "left out: no newline ends it (a flight cut short)"};
      break;
    }
    if (auto why = ParseSetting(w, lineNumber, result)) return fail(*why);
    if (result.version > kNewestVersion) return fail(NewerVersion(in, result.version));
    if (IsSetting(w[0])) continue;
    if (result.endAt) return fail("nothing may follow 'end'");
    if (w.size() >= 2 && w[1] == kGameWord && result.version >= kGameLinesVersion) {
      // A game's result: a timed line of its own, no input.
      Cycles at = 0;
      if (auto why = ParseExactSeconds(w[0], at)) return fail(*why);
      if (at < lastAt) return fail("time goes backwards");
      GameResult game;
      if (auto why = ParseGameLine(w, at, result.games, game)) return fail(*why);
      lastAt = at;
      last = SecondsOf(at);
      result.games.push_back(game);
      continue;
    }
    LineEvent line;
    double seconds = 0;
    if (auto why = ParseWords(w, result.version, line, seconds)) return fail(*why);
    ScriptEvent& event = line.event;
    const bool backwards = result.version >= 2 ? event.at < lastAt : seconds < last;
    if (backwards) return fail("time goes backwards");
    if (auto why = names.Take(event.command, line.name, lineNumber)) return fail(*why);
    last = seconds;
    lastAt = event.at;
    if (event.command == Command::End) {
      result.endAt = event.at;
      std::istringstream noteWords(comment);
      std::string note;
      // Appended piece by piece: GCC 12 at -O3 warns falsely of a literal plus a string.
      for (std::string word; noteWords >> word;) {
        if (!note.empty()) note += ' ';
        note += word;
      }
      result.endNote = ShortenedText(note, kMostNoted);
    }
    if (!line.name.empty()) {
      event.name = static_cast<std::uint32_t>(result.names.size());
      result.names.push_back(std::move(line.name));
    }
    result.events.push_back(event);
  }
  return result;
}

}  // namespace hosts::flight
