// The random-input soak: the whole program on the headless machine, in this process, driven by
// scripts made from a seeded generator (moves, presses and releases of the three buttons, Esc
// with modifiers and locks, window close), with and without the test pilot.
//
// Every run must end with status 0 or still be running at its limit, put no image outside the
// screen, and give the same closing line and final snapshot when run again with its seed.
// KORVELIN_SOAK_RUNS sets the number of runs in all (tools/soak.sh raises it), KORVELIN_SOAK_SEED
// the first seed. The runs are split into shards that ctest runs side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/flight/closing_line.h"
#include "hosts/flight/reader.h"
#include "hosts/sim/sim_host.h"
#include "platform/display.h"

namespace {

namespace fs = std::filesystem;
using hosts::sim::SimOptions;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultRuns = 160;  // a short soak: each run is several times slower here
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDefaultRuns = 160;
#else
constexpr int kDefaultRuns = 400;
#endif
#else
constexpr int kDefaultRuns = 400;
#endif
constexpr int kShards = 8;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtol(text, nullptr, 10);
}

/// splitmix64: small, fast, and the same on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// A whole number in [lo, hi].
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  /// A real number in [lo, hi).
  double Real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
  }
  bool Chance(double p) { return Real(0, 1) < p; }

 private:
  std::uint64_t state_;
};

struct Line {
  double seconds;
  std::string command;
};

/// One run: the machine's options and its script.
struct Plan {
  SimOptions options;
  std::string script;
  std::string commandLine;  // the same run as a korvelin-sim command
};

const char* const kButtons[] = {"left", "right", "middle"};
const char* const kModifiers[] = {"shift", "ctrl", "alt"};
const char* const kLocks[] = {"caps", "num", "scroll"};

std::string TimeOfDay(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

/// Esc pressed while a modifier or lock is in force, which must do nothing: the flag goes on,
/// Esc once or a few times (key repeat), the flag off again, all within 0.1 s of `t`.
void ModifiedEsc(Rng& rng, double t, const std::function<void(double, std::string)>& add) {
  const bool lock = rng.Chance(0.5);
  const std::string flag = lock ? std::string("lock ") + kLocks[rng.Between(0, 1)]
                                : std::string("hold ") + kModifiers[rng.Between(0, 2)];
  add(t, flag + " on");
  for (int k = rng.Between(1, 3), i = 0; i < k; ++i) add(t + 0.01 + i * 0.02, "key esc");
  add(t + 0.09, flag + " off");
}

/// Random gestures at random moments: mouse strokes, clicks and holds of the three buttons,
/// modifiers and locks, Esc (with whatever is in force), snapshots.
void Noise(Rng& rng, double span, const std::function<void(double, std::string)>& add) {
  const int gestures = rng.Between(0, 120);
  const double escWeight = rng.Chance(0.5) ? 0.0 : 0.04;  // half the runs never press Esc
  for (int g = 0; g < gestures; ++g) {
    const double t = rng.Real(0, span);
    const double kind = rng.Real(0, 1);
    if (kind < 0.4) {  // a stroke of the mouse: a short random walk, positions off the screen too
      int x = rng.Between(-40, 680), y = rng.Between(-40, 240);
      for (int k = rng.Between(1, 12), i = 0; i < k; ++i) {
        add(t + i * rng.Real(0, 0.05), "move " + std::to_string(x) + " " + std::to_string(y));
        x += rng.Between(-60, 60);
        y += rng.Between(-20, 20);
      }
    } else if (kind < 0.75) {  // a click, a hold, or a press or release alone
      const std::string b = kButtons[rng.Between(0, 2)];
      const int shape = rng.Between(0, 3);
      if (shape != 3) add(t, "press " + b);
      if (shape != 2) add(t + rng.Real(0, shape == 0 ? 0.3 : 5.0), "release " + b);
    } else if (kind < 0.85) {
      add(t, std::string("hold ") + kModifiers[rng.Between(0, 2)] +
                 (rng.Chance(0.5) ? " on" : " off"));
    } else if (kind < 0.95 - escWeight) {
      add(t, std::string("lock ") + kLocks[rng.Between(0, 2)] + (rng.Chance(0.5) ? " on" : " off"));
    } else if (kind < 0.95) {
      for (int k = rng.Between(1, 3), i = 0; i < k; ++i) add(t + i * 0.02, "key esc");
    } else {
      add(t, "snap mid" + std::to_string(g));
    }
  }
}

Plan MakePlan(std::uint64_t seed) {
  Rng rng(seed * 0x2545F4914F6CDD1Dull + 17);
  Plan plan;
  SimOptions& o = plan.options;
  std::vector<Line> lines;
  auto add = [&](double t, std::string command) { lines.push_back({t, std::move(command)}); };

  const double profile = rng.Real(0, 1);
  if (profile < 0.3) {  // the pilot's whole games, and Esc that must not interrupt them
    o.pilotGames = rng.Between(1, 2);
    o.limitSeconds = rng.Between(200, 700);
    std::vector<int> moments(static_cast<size_t>(o.limitSeconds));
    for (size_t i = 0; i < moments.size(); ++i) moments[i] = static_cast<int>(i);
    for (int k = rng.Between(0, 8); k > 0; --k) {
      const size_t i = static_cast<size_t>(rng.Between(0, static_cast<int>(moments.size()) - 1));
      ModifiedEsc(rng, moments[i] + rng.Real(0, 0.5), add);
      moments.erase(moments.begin() + static_cast<std::ptrdiff_t>(i));
    }
  } else {  // noise, with or without the pilot
    o.pilotGames = profile < 0.6 ? rng.Between(1, 2) : 0;
    o.limitSeconds = rng.Chance(0.2) ? rng.Between(2, 30) : rng.Between(30, 900);
    Noise(rng, o.limitSeconds * 1.1, add);
    if (rng.Chance(0.15)) add(rng.Real(0, o.limitSeconds), "quit");  // the window closed
  }
  o.noMouse = rng.Chance(0.03);
  o.startSecondOfDay = rng.Chance(0.2) ? 86400 - rng.Between(1, 120) : rng.Between(0, 86399);

  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.seconds < b.seconds; });
  std::ostringstream script;
  script << "0 on Rating snap rated\n";  // marks the runs that played a whole game
  for (const Line& line : lines) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", line.seconds);
    script << time << " " << line.command << "\n";
  }
  plan.script = script.str();
  std::ostringstream cmd;
  cmd << "korvelin-sim --script script.txt --limit " << o.limitSeconds << " --start "
      << TimeOfDay(o.startSecondOfDay);
  if (o.pilotGames > 0) cmd << " --pilot " << o.pilotGames;
  if (o.noMouse) cmd << " --no-mouse";
  plan.commandLine = cmd.str();
  return plan;
}

std::string ReadIfThere(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// What a run leaves: its closing line and its final snapshot (state and screen).
struct Outcome {
  hosts::sim::SimResult result;
  std::string closingLine;
  std::string finalState;
  long offscreenPuts = 0;
  bool rated = false;  // a game reached its rating
};

Outcome RunPlan(const Plan& plan, const hosts::flight::ParsedScript& script) {
  Outcome out;
  out.result = hosts::sim::RunSim(plan.options, script);
  out.offscreenPuts = platform::Display().offscreenPuts;
  out.closingLine = hosts::flight::ClosingLine(out.result.run, out.result.seconds, out.result.phase,
                                               out.result.score);
  const fs::path dir = plan.options.outDir;
  out.finalState = ReadIfThere(dir / "final.json") + ReadIfThere(dir / "final.pix") +
                   ReadIfThere(dir / "final.txt");
  out.rated = fs::exists(dir / "rated-1.json");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "script.txt" && name != "command.txt") fs::remove(entry.path());
  }
  return out;
}

class SoakShard : public ::testing::TestWithParam<int> {};

TEST_P(SoakShard, EveryRunEndsCleanlyOnScreenAndRepeatsItself) {
  const int shard = GetParam();
  const long runs = EnvNumber("KORVELIN_SOAK_RUNS", kDefaultRuns);
  const auto firstSeed = static_cast<std::uint64_t>(EnvNumber("KORVELIN_SOAK_SEED", 1));
  const fs::path dir = fs::temp_directory_path() /
                       ("korvelin-soak-" + std::to_string(getpid()) + "-" + std::to_string(shard));
  fs::remove_all(dir);
  fs::create_directories(dir);

  int done = 0, ended = 0, withPilot = 0, rated = 0;
  std::map<std::string, int> lastPhases;
  for (long index = shard; index < runs; index += kShards) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(index);
    Plan plan = MakePlan(seed);
    plan.options.outDir = dir.string();
    // Kept while the run goes, so a crash leaves the run that caused it behind.
    std::ofstream(dir / "script.txt") << plan.script;
    std::ofstream(dir / "command.txt") << plan.commandLine << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + plan.commandLine + " (script in " +
                 (dir / "script.txt").string() + ")");

    std::istringstream text(plan.script);
    const auto parsed = hosts::flight::ParseScript(text);
    ASSERT_FALSE(parsed.error) << parsed.error->Message();

    const Outcome first = RunPlan(plan, parsed);
    const Outcome again = RunPlan(plan, parsed);

    EXPECT_EQ(first.result.error, "");
    if (first.result.run.ended) {
      EXPECT_EQ(first.result.run.exitStatus, 0) << first.closingLine;
    } else {
      EXPECT_GE(first.result.seconds, plan.options.limitSeconds) << first.closingLine;
    }
    EXPECT_EQ(first.offscreenPuts, 0) << first.closingLine;
    EXPECT_EQ(again.closingLine, first.closingLine);
    EXPECT_TRUE(again.finalState == first.finalState)
        << "final snapshot differs; " << first.closingLine;
    if (HasFailure()) return;  // the first failing seed is the one to look at
    ++done;
    ended += first.result.run.ended ? 1 : 0;
    withPilot += plan.options.pilotGames > 0 ? 1 : 0;
    rated += first.rated ? 1 : 0;
    ++lastPhases[first.result.phase];
  }
  std::string phases;
  for (const auto& [phase, count] : lastPhases) phases += " " + phase + "=" + std::to_string(count);
  std::printf(
      "soak shard %d: %d runs, %d with the pilot, %d reached a rating, %d ended by themselves; "
      "last phase:%s\n",
      shard, done, withPilot, rated, ended, phases.c_str());
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shards, SoakShard, ::testing::Range(0, kShards));

}  // namespace
