/*
 * Turns script text into a list of timed events, or into the first error with its line number.
 * ParseScript strips comments, splits each line into words and hands them to ParseWords, which
 * checks the time, the command and the exact number of words before filling the event. Times may
 * repeat but not decrease, so a reader can walk the events in order. Names are checked here for
 * their form only; nothing is executed and no phase is looked up.
 */
#include "hosts/sim/script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr double kLongestScript = 1e7;  // seconds; a sane bound for a script's times

bool ParseSeconds(const std::string& word, double& out) {
  if (word.empty() || word.size() > 32) return false;
  // Digits and points only, which shuts out the signs, exponents, hexadecimal, "inf" and "nan"
  // that strtod would accept.
  for (char c : word)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // The whole word must have been consumed: "1.2.3" stops at the second point and "." converts
  // nothing, so both are refused.
  return end == word.c_str() + word.size() && std::isfinite(out) && out <= kLongestScript;
}

bool ParseInt(const std::string& word, int& out) {
  // Six characters at most, sign included, so values run from -99999 to 999999 and atoi cannot
  // overflow an int.
  if (word.empty() || word.size() > 6) return false;
  size_t i = (word[0] == '-') ? 1 : 0;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  out = std::atoi(word.c_str());
  return true;
}

bool ParseOnOff(const std::string& word, bool& out) {
  // The comma yields true for "parsed" whichever value was stored; on any other word `out` is left
  // as it was.
  if (word == "on") return out = true, true;
  if (word == "off") return out = false, true;
  return false;
}

// Checks the form only: a well-formed name that matches no phase is accepted without an error.
bool IsPhaseName(const std::string& word) {
  if (word.empty() || word.size() > 40) return false;
  for (char c : word)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// One line's words into an event, or the reason it is not one.
std::optional<std::string> ParseWords(const std::vector<std::string>& w, ScriptEvent& e) {
  // Reads w[0] unchecked, so the caller must pass at least one word. On an error the event may be
  // half filled and must be dropped.
  if (!ParseSeconds(w[0], e.seconds)) return "bad time '" + w[0] + "'";
  if (w.size() < 2) return "missing command";
  const std::string& cmd = w[1];
  // `n` counts the time and the command too, hence n - 2 in the message: "move" expects 4 words,
  // which is 2 arguments.
  auto expect = [&](size_t n) -> std::optional<std::string> {
    if (w.size() != n) return "'" + cmd + "' takes " + std::to_string(n - 2) + " argument(s)";
    return std::nullopt;
  };
  if (cmd == "move") {
    if (auto err = expect(4)) return err;
    e.command = Command::Move;
    if (!ParseInt(w[2], e.x) || !ParseInt(w[3], e.y)) return "bad position";
  } else if (cmd == "press" || cmd == "release") {
    if (auto err = expect(3)) return err;
    e.command = cmd == "press" ? Command::Press : Command::Release;
    if (w[2] == "left")
      e.bit = button::kLeft;
    else if (w[2] == "right")
      e.bit = button::kRight;
    else if (w[2] == "middle")
      e.bit = button::kMiddle;
    else
      return "unknown button '" + w[2] + "'";
  } else if (cmd == "key") {
    if (auto err = expect(3)) return err;
    if (w[2] != "esc") return "unknown key '" + w[2] + "'";
    e.command = Command::Key;
  } else if (cmd == "hold") {
    if (auto err = expect(4)) return err;
    e.command = Command::Hold;
    if (w[2] == "shift")
      e.bit = shift::kLeftShift;
    else if (w[2] == "ctrl")
      e.bit = shift::kCtrl;
    else if (w[2] == "alt")
      e.bit = shift::kAlt;
    else
      return "unknown modifier '" + w[2] + "'";
    if (!ParseOnOff(w[3], e.on)) return "expected on or off";
  } else if (cmd == "lock") {
    if (auto err = expect(4)) return err;
    e.command = Command::Lock;
    if (w[2] == "caps")
      e.bit = shift::kCapsLock;
    else if (w[2] == "num")
      e.bit = shift::kNumLock;
    else if (w[2] == "scroll")
      e.bit = shift::kScrollLock;
    else
      return "unknown lock '" + w[2] + "'";
    if (!ParseOnOff(w[3], e.on)) return "expected on or off";
  } else if (cmd == "snap") {
    if (auto err = expect(3)) return err;
    e.command = Command::Snap;
    e.name = w[2];
    if (!IsSafeName(e.name)) return "bad snapshot name '" + e.name + "'";
  } else if (cmd == "quit") {
    if (auto err = expect(2)) return err;
    e.command = Command::Quit;
  } else if (cmd == "on") {
    // Five words with the time: SECONDS on PHASE snap NAME. The fixed word "snap" is checked here
    // as well, so this form has its own message instead of the one from `expect`.
    if (w.size() != 5 || w[3] != "snap") return "expected 'on PHASE snap NAME'";
    e.command = Command::OnPhase;
    e.phase = w[2];
    e.name = w[4];
    if (!IsPhaseName(e.phase)) return "bad phase name '" + e.phase + "'";
    if (!IsSafeName(e.name)) return "bad snapshot name '" + e.name + "'";
  } else {
    return "unknown command '" + cmd + "'";
  }
  return std::nullopt;
}

}  // namespace

bool IsSafeName(const std::string& name) {
  // Refusing a leading point rules out "." and ".." as well; points further in are allowed, as in
  // "a.b".
  if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == '-') return false;
  for (char c : name) {
    // No slash, backslash, colon or space passes, so a name stays a single path component.
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

ParsedScript ParseScript(std::istream& in) {
  ParsedScript result;
  std::string text;
  int lineNumber = 0;
  double last = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    // Cuts at the first '#' wherever it stands, even inside a word: "snap a#b" names the snapshot
    // "a".
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank and comment-only lines give no event but have already been counted, so line numbers in
    // errors match the text.
    if (w.empty()) continue;
    ScriptEvent event;
    event.line = lineNumber;
    if (auto why = ParseWords(w, event)) {
      result.error = ScriptError{lineNumber, *why};
      // Events read before the error are dropped, so a caller never gets part of a script.
      result.events.clear();
      return result;
    }
    // Equal times pass and keep their order in the text.
    if (event.seconds < last) {
      result.error = ScriptError{lineNumber, "time goes backwards"};
      result.events.clear();
      return result;
    }
    last = event.seconds;
    result.events.push_back(std::move(event));
  }
  return result;
}

}  // namespace hosts::sim
