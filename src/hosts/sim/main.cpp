// korvelin-sim: the game on the headless machine, driven by a script, observed through files.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>

#include "hosts/sim/script.h"
#include "hosts/sim/sim_host.h"

namespace {

// "HH:MM:SS" as seconds since midnight, or -1.
int ParseTimeOfDay(const std::string& text) {
  static const std::regex form(R"(([0-9]{1,2}):([0-9]{2}):([0-9]{2}))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return -1;
  const int h = std::stoi(m[1]), min = std::stoi(m[2]), s = std::stoi(m[3]);
  if (h > 23 || min > 59 || s > 59) return -1;
  return h * 3600 + min * 60 + s;
}

}  // namespace

int main(int argc, char** argv) {
  using hosts::sim::SimOptions;
  SimOptions options;
  std::string scriptPath, start = "12:00:00";
  CLI::App app{"KORVELIN on the headless machine"};
  app.add_option("--script", scriptPath, "input script (- for standard input)");
  app.add_option("--out", options.outDir, "folder for snapshots (default: the current folder)");
  app.add_option("--start", start, "time of day at program start, HH:MM:SS (default 12:00:00)");
  app.add_option("--limit", options.limitSeconds, "emulated seconds before the run is stopped")
      ->check(CLI::PositiveNumber);
  app.add_flag("--no-mouse", options.noMouse, "no mouse driver answers");
  app.add_option("--trace", options.tracePath, "write the event trace to FILE");
  app.add_option("--wav", options.wavPath, "write everything played to FILE (WAV)");
  app.add_option("--sprites", options.spritesDir, "write the six captured images to DIR");
  app.add_option("--pilot", options.pilotGames, "let the test pilot play GAMES games")
      ->check(CLI::Range(1, 1000));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }
  options.startSecondOfDay = ParseTimeOfDay(start);
  if (options.startSecondOfDay < 0) {
    std::cerr << "korvelin-sim: --start wants HH:MM:SS, not '" << start << "'\n";
    return 2;
  }

  hosts::sim::ParsedScript script;
  if (scriptPath == "-") {
    script = hosts::sim::ParseScript(std::cin);
  } else if (!scriptPath.empty()) {
    std::ifstream in(scriptPath);
    if (!in) {
      std::cerr << "korvelin-sim: cannot read script " << scriptPath << "\n";
      return 2;
    }
    script = hosts::sim::ParseScript(in);
  }
  if (script.error) {
    std::cerr << script.error->Message() << "\n";
    return 2;
  }

  // A recording's own settings, unless the command line says otherwise.
  if (script.startCycleOfDay && app.count("--start") == 0) {
    options.startSecondOfDay =
        static_cast<int>(*script.startCycleOfDay / platform::kCyclesPerSecond);
    options.startCyclesIntoSecond = *script.startCycleOfDay % platform::kCyclesPerSecond;
  }
  if (script.mouse && app.count("--no-mouse") == 0) options.noMouse = !*script.mouse;
  if (script.endAt && app.count("--limit") == 0)  // the end line stops it, however long it was
    options.limitSeconds = std::max(options.limitSeconds, platform::SecondsOf(*script.endAt) + 1);

  const auto result = hosts::sim::RunSim(options, script.events);
  // The closing line first, then what went wrong: a file, or else the closing line itself.
  const std::string summary = hosts::sim::SummaryLine(result) + "\n";
  const bool printed = std::fputs(summary.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  const int why = errno;
  if (!result.error.empty()) {
    std::cerr << "korvelin-sim: " << result.error << "\n";
    return 1;
  }
  if (!printed) {
    std::cerr << "korvelin-sim: cannot write the closing line to standard output: "
              << std::strerror(why) << "\n";
    return 1;
  }
  return 0;
}
