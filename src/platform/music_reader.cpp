// The music-macro reader: MB MN ML T L N P and X, turned into queue entries.
//
// A text is read whole before anything is queued. A text holding anything the game never plays
// (O, >, MF, MS, dots, lowercase, a missing or out-of-range number, an unknown X variable) is
// refused as a whole: nothing of it is queued and the articulation, tempo and length stay as
// they were. Debug builds say why on stderr, in one line; release builds stay silent.
// Commands are separated by spaces, or follow one another directly.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/machine.h"
#include "platform/sound.h"
#include "platform/sound_internal.h"

namespace platform {

namespace {

sound::MusicState music;
std::map<std::string, const std::string*, std::less<>> variables;

constexpr int kMaxNesting = 8;  // X inside X; a text that reaches itself is refused

struct Range {
  int low;
  int high;
};
constexpr Range kTempoRange{32, 255};
constexpr Range kLengthRange{1, 64};
constexpr Range kNoteRange{1, 84};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '$';
}

class Reader {
 public:
  explicit Reader(sound::MusicParse& out) : out_(out) {}

  // Reads `text` into out_; false (with out_.error set) at the first thing refused.
  bool Read(std::string_view text, std::string_view where, int depth) {
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ') {
        ++i;
        continue;
      }
      const std::size_t at = i++;
      switch (c) {
        case 'M': {
          const char m = i < text.size() ? text[i] : '\0';
          ++i;
          if (m == 'B') break;
          if (m == 'N' || m == 'L') {
            out_.after.legato = (m == 'L');
            break;
          }
          return Fail(where, at, "unknown command '" + std::string(text.substr(at, 2)) + "'");
        }
        case 'T':
        case 'L':
        case 'N':
        case 'P': {
          int n = 0;
          if (!Number(text, i, n))
            return Fail(where, at, std::string("'") + c + "' needs a number");
          const Range r = c == 'T' ? kTempoRange : c == 'N' ? kNoteRange : kLengthRange;
          if (n < r.low || n > r.high) {
            return Fail(where, at, std::string(1, c) + std::to_string(n) + " is out of range");
          }
          Command(c, n);
          break;
        }
        case 'X': {
          std::size_t end = i;
          while (end < text.size() && IsNameChar(text[end])) ++end;
          if (end == i || end >= text.size() || text[end] != ';') {
            return Fail(where, at, "'X' needs a variable name and ';'");
          }
          const std::string_view name = text.substr(i, end - i);
          i = end + 1;
          const auto found = variables.find(name);
          if (found == variables.end() || found->second == nullptr) {
            return Fail(where, at, "unknown variable '" + std::string(name) + "'");
          }
          if (depth >= kMaxNesting) return Fail(where, at, "X nested too deep");
          if (!Read(*found->second, name, depth + 1)) return false;
          break;
        }
        default:
          return Fail(where, at, "unknown command '" + std::string(1, c) + "'");
      }
    }
    return true;
  }

 private:
  static bool Number(std::string_view text, std::size_t& i, int& n) {
    const std::size_t first = i;
    long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (value < 1'000'000) value = value * 10 + (text[i] - '0');
      ++i;
    }
    n = static_cast<int>(value);
    return i > first;
  }

  void Command(char c, int n) {
    sound::MusicState& s = out_.after;
    const double whole = 240.0 / s.tempo;
    switch (c) {
      case 'T':
        s.tempo = n;
        break;
      case 'L':
        s.length = n;
        break;
      case 'P':
        out_.entries.push_back({.hz = 0, .seconds = whole / n, .counted = true});
        break;
      case 'N': {
        const double seconds = whole / s.length;
        const double hz = sound::NoteHz(n);
        if (s.legato) {
          out_.entries.push_back({.hz = hz, .seconds = seconds, .counted = true});
        } else {
          out_.entries.push_back({.hz = hz, .seconds = seconds * 7 / 8, .counted = true});
          out_.entries.push_back({.hz = 0, .seconds = seconds / 8, .counted = false});
        }
        break;
      }
      default:
        break;
    }
  }

  bool Fail(std::string_view where, std::size_t at, const std::string& why) {
    out_.error = why + " at column " + std::to_string(at + 1);
    if (!where.empty()) out_.error += " of " + std::string(where);
    return false;
  }

  sound::MusicParse& out_;
};

}  // namespace

namespace sound {

double NoteHz(int n) {
  return 110.0 * std::pow(2.0, (n - 10) / 12.0);
}

MusicParse ReadMusic(std::string_view text, const MusicState& state) {
  MusicParse parse;
  parse.after = state;
  Reader reader(parse);
  if (!reader.Read(text, "", 0)) {
    parse.entries.clear();
    parse.after = state;
  }
  return parse;
}

void ResetMusic() {
  music = MusicState{};
  variables.clear();
}

}  // namespace sound

void PlayMusic(std::string_view text) {
  sound::CatchUpQueue();
  if (Tracing()) Trace("music " + Quoted(text));
  sound::MusicParse parse = sound::ReadMusic(text, music);
  if (!parse.error.empty()) {
#ifndef NDEBUG
    std::fprintf(stderr, "PlayMusic: refused %s: %s\n", Quoted(text).c_str(), parse.error.c_str());
#endif
    return;
  }
  music = parse.after;
  for (const sound::Entry& entry : parse.entries) sound::Enqueue(entry);
}

void ShareMusicVariable(std::string_view name, const std::string* text) {
  variables.insert_or_assign(std::string(name), text);
}

}  // namespace platform
