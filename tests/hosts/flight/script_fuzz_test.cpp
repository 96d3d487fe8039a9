// The script reader under generated input: random bytes, soups of script words, and mutations of
// real scripts. Every input must give its events or one "script line N:" message with N a line
// of the input; a sample of the accepted ones is run on the headless machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/script_check.h"
#include "game/flow/game.h"
#include "hosts/flight/closing_line.h"
#include "hosts/sim/sim_host.h"

namespace {

namespace fs = std::filesystem;

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  /// A whole number in [0, n).
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

 private:
  std::uint64_t state_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Real scripts to mutate: the fuzzer's seeds and the demo script.
std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  const fs::path source = KORVELIN_SOURCE_DIR;
  for (const auto& entry : fs::directory_iterator(source / "tests/hosts/flight/fuzz/seeds"))
    seeds.push_back(ReadFile(entry.path()));
  seeds.push_back(ReadFile(source / "tools/demo.script"));
  return seeds;
}

const std::vector<std::string> kWords = {
    "0",
    "1",
    "0.5",
    "12.25",
    "10000000",
    "10000000.1",
    "99999999999999999999",
    "1e3",
    "-1",
    ".",
    "..",
    "1.2.3",
    "00000000000000000000000000000000001",
    "nan",
    "inf",
    "move",
    "press",
    "release",
    "key",
    "hold",
    "lock",
    "snap",
    "quit",
    "on",
    "left",
    "right",
    "middle",
    "esc",
    "shift",
    "ctrl",
    "alt",
    "caps",
    "num",
    "scroll",
    flow::phase::kTitleMenu,
    flow::phase::kEvaderPass,
    "korvelin-script",
    "korvelin-script 2\n",
    "korvelin-script 3\n",
    "korvelin-script 4\n",
    "made-by",
    "made-by korvelin 1.0 test\n",
    "\x1b[2J",
    "2",
    "start",
    "mouse",
    "end",
    "rshift",
    "shot",
    "insert",
    "12:00:00",
    "23:59:59.999999999",
    "7:05:09.25",
    "24:00:00",
    "1:2:3",
    "0.000000021",
    "1.0000000001",
    "9999999.999999999",
    "off",
    "-",
    "999999",
    "-99999",
    "1234567",
    "-0",
    "a.b",
    ".hidden",
    "-dash",
    "../up",
    "x/y",
    "#",
    "#c",
    "\t",
    "\r",
    std::string(1, '\0'),
    "\xff\xfe",
    std::string(70, 'n'),
    std::string(300, '9'),
};

std::string RandomBytes(Rng& rng) {
  static const std::string kAlphabet = std::string("0123456789 .-#\n\n\n\t\rabcdefmnopqrstuvwxyz") +
                                       std::string(1, '\0') + "\x7f\x80\xff";
  std::string s;
  for (size_t n = rng.Below(300), i = 0; i < n; ++i) {
    s += rng.Below(4) == 0 ? static_cast<char>(rng.Below(256))
                           : kAlphabet[rng.Below(kAlphabet.size())];
  }
  return s;
}

std::string WordSoup(Rng& rng) {
  std::string s;
  for (size_t lines = rng.Below(12), l = 0; l < lines; ++l) {
    for (size_t n = rng.Below(6), i = 0; i < n; ++i)
      s += rng.Pick(kWords) + (rng.Below(5) ? " " : "");
    s += rng.Below(8) ? "\n" : "\r\n";
  }
  return s;
}

/// A script the reader must accept: times in order, every command with good arguments, every
/// snapshot name its own (the line's number ends it).
std::string ValidScript(Rng& rng) {
  static const std::vector<std::string> kCommands = {"move 320 100",
                                                     "move -5 700",
                                                     "press left",
                                                     "release left",
                                                     "press right",
                                                     "release middle",
                                                     "key esc",
                                                     "hold ctrl on",
                                                     "hold shift off",
                                                     "lock caps on",
                                                     "lock num off",
                                                     "snap s1_",
                                                     "snap a.b-c_d",
                                                     "quit",
                                                     "on EvaderPass snap e",
                                                     "hold rshift on",
                                                     "lock insert off",
                                                     "shot korvelin-20250101-120000"};
  // Every other one is a recording as korvelin writes it: the first line, the settings, times
  // to the nanosecond and an end.
  const bool recording = rng.Below(2) == 0;
  std::string s;
  if (recording) {
    s = "korvelin-script 2\nstart " + std::to_string(rng.Below(24)) + ":" +
        std::to_string(10 + rng.Below(50)) + ":0" + std::to_string(rng.Below(10)) + "." +
        std::to_string(rng.Below(1'000'000'000)) + "\n" +
        (rng.Below(2) ? "mouse on\n" : "mouse off\n");
  }
  double t = 0;
  std::uint64_t nanos = 0;
  for (size_t lines = rng.Below(20), l = 0; l < lines; ++l) {
    t += static_cast<double>(rng.Below(3000)) / 1000;
    nanos += rng.Below(3'000'000'000);
    const std::string time =
        recording ? std::to_string(nanos / 1'000'000'000) + "." +
                        std::to_string(1'000'000'000 + nanos % 1'000'000'000).substr(1)
                  : std::to_string(t);
    const std::string& command = rng.Pick(kCommands);
    const bool named = command.find("snap") != std::string::npos;
    s += time + " " + command + (named ? std::to_string(l) : "") +
         (rng.Below(6) ? "" : "  # note") + "\n";
  }
  if (recording && rng.Below(3)) s += std::to_string(nanos / 1'000'000'000 + 1) + " end\n";
  return s;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// `s` with up to `most` random edits.
std::string Mutant(Rng& rng, std::string s, const std::vector<std::string>& seeds, size_t most) {
  for (size_t edits = rng.Below(most + 1); edits > 0; --edits) {
    const size_t at = rng.Below(s.size() + 1);
    switch (rng.Below(7)) {
      case 0:  // a byte changed
        if (!s.empty()) s[rng.Below(s.size())] = static_cast<char>(rng.Below(256));
        break;
      case 1:  // a word put in
        s.insert(at, rng.Pick(kWords) + " ");
        break;
      case 2:  // a stretch cut out
        s.erase(at, rng.Below(20));
        break;
      case 3:  // cut short
        s.resize(at);
        break;
      case 4: {  // two lines swapped (times may go backwards)
        auto lines = SplitLines(s);
        if (lines.size() >= 2)
          std::swap(lines[rng.Below(lines.size())], lines[rng.Below(lines.size())]);
        s.clear();
        for (const auto& line : lines) s += line + "\n";
        break;
      }
      case 5:  // a line repeated many times
      {
        auto lines = SplitLines(s);
        if (!lines.empty()) {
          const std::string line = rng.Pick(lines);
          for (size_t k = rng.Below(50); k > 0; --k) s += line + "\n";
        }
        break;
      }
      case 6:  // another script spliced in
        s.insert(at, rng.Pick(seeds));
        break;
    }
  }
  return s;
}

/// Runs the accepted events briefly on the headless machine; the run must come back cleanly.
void RunBriefly(const hosts::flight::ParsedScript& script, const fs::path& dir) {
  hosts::sim::SimOptions options;
  options.outDir = dir.string();
  options.limitSeconds = 4;
  const auto result = hosts::sim::RunSim(options, script);
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(!result.run.ended || result.run.exitStatus == 0)
      << hosts::flight::ClosingLine(result.run, result.seconds, result.phase, result.score);
}

TEST(ScriptFuzz, AnyInputGivesEventsOrALineNumberedMessage) {
  const std::vector<std::string> seeds = Seeds();
  ASSERT_GE(seeds.size(), 3u);
  const fs::path dir =
      fs::temp_directory_path() / ("korvelin-script-fuzz-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Rng rng(0x5EED5C21F7ull);
  int accepted = 0, withEvents = 0, refused = 0, ran = 0;
  for (int i = 0; i < 15000; ++i) {
    std::string input;
    switch (i % 4) {
      case 0:
        input = RandomBytes(rng);
        break;
      case 1:
        input = WordSoup(rng);
        break;
      case 2:
        input = Mutant(rng, ValidScript(rng), seeds, rng.Below(2));
        break;
      default:
        input = Mutant(rng, rng.Pick(seeds), seeds, 6);
        break;
    }
    hosts::flight::ParsedScript parsed;
    const std::string broken = script_check::Check(input, parsed);
    ASSERT_EQ(broken, "") << "input " << i << ": " << ::testing::PrintToString(input);
    if (parsed.error) {
      ++refused;
      continue;
    }
    ++accepted;
    if (parsed.events.empty()) continue;
    if (++withEvents % 20 == 0) {
      RunBriefly(parsed, dir);
      ++ran;
    }
  }
  // Both outcomes must be well exercised for the check to mean anything.
  EXPECT_GT(withEvents, 1000);
  EXPECT_GT(refused, 1000);
  std::printf("script fuzz: %d accepted (%d with events, %d of them run), %d refused\n", accepted,
              withEvents, ran, refused);
  fs::remove_all(dir);
}

// Inputs at the reader's edges: where the message must point, whatever lies around it.
TEST(ScriptFuzz, TheMessageNamesTheFirstBadLine) {
  const struct {
    std::string input;
    int line;  // 0: accepted
  } cases[] = {
      {"", 0},
      {"\n\n# only comments\n   \t\n", 0},
      {"0 quit\r\n1 quit\r\n", 0},
      {"0 quit", 0},
      {"korvelin-script 2\nstart 12:00:00.5\nmouse off\n0.000000001 quit\n1 end\n", 0},
      {"korvelin-script 2\n\n\n2.0000000001 quit\n", 4},
      {"korvelin-script 2\n1 end\n# done\n2 quit\n", 4},
      {"0 quit\n\nmouse on\n", 3},
      {"\nkorvelin-script 2\n", 2},
      {"10000000 quit\n", 0},
      {"10000000.5 quit\n", 1},
      {"99999999999999999999 quit\n", 1},
      {"1e3 quit\n", 1},
      {"\n\n\n\n0 move 1234567 0\n", 5},
      {"0 move 999999 -99999\n", 0},
      {std::string("0 snap a\n0 sn") + '\0' + "ap b\n", 2},
      {"0 snap " + std::string(65, 'a') + "\n", 1},
      {"1 quit\n0.5 quit\n", 2},
      {"# comment\n\xff\xfe\n", 2},
      {std::string(100000, '9') + " quit\n", 1},
      // The longest line is 4096 characters, the newline not counted, the last line too.
      {"0 quit" + std::string(4090, ' ') + "\n", 0},
      {"0 quit\n0 quit" + std::string(4090, ' '), 0},
      {"0 quit\n0 quit" + std::string(4091, ' ') + "\n", 2},
      {"0 quit\n0 quit" + std::string(4091, ' '), 2},
      {"0 quit\n# " + std::string(10'000'000, '#') + "\n", 2},
      // A snapshot name taken twice, by snap, by a phase rule (NAME-1, NAME-2, ...) or the end.
      {"0 snap a\n1 snap b\n1 snap a\n", 3},
      {"0 snap final\n", 1},
      {"0 on TitleMenu snap t\n\n1 snap t-1\n", 3},
      {"0 snap t-12\n1 on TitleMenu snap t\n", 2},
      {"0 on TitleMenu snap t\n0 on Rating snap t\n", 2},
      {"0 on TitleMenu snap t\n1 snap t\n1 snap t-0\n1 snap t-01\n1 snap t-x\n1 snap t-1-1\n", 0},
      {"0 on TitleMenu snap t-1\n1 snap t-2\n1 snap final-1\n", 0},
      {"0 on Nowhere snap x\n", 1},
      {"0 on titlemenu snap x\n", 1},
  };
  for (const auto& c : cases) {
    hosts::flight::ParsedScript parsed;
    const std::string input = c.input;
    ASSERT_EQ(script_check::Check(input, parsed), "") << ::testing::PrintToString(input);
    if (c.line == 0) {
      EXPECT_FALSE(parsed.error) << ::testing::PrintToString(input) << " "
                                 << parsed.error->Message();
    } else {
      ASSERT_TRUE(parsed.error) << ::testing::PrintToString(input);
      EXPECT_EQ(parsed.error->line, c.line) << ::testing::PrintToString(input);
    }
  }
}

}  // namespace
