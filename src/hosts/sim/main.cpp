// korvelin-sim: the game on the headless machine, driven by a script, observed through files.
// Implements: the options and their checks (numbers in decimal), reading the script (a FIFO
// waited for with a line that says so, a cut last line of a recording left out with a warning),
// the run, the closing line, a line when a flight's end line or a game's result line says the run
// went otherwise, a warning for snapshots the run ended before, and the exit status: 0 the run
// went as asked, 1 a file or the closing line could not be written (or, with --verify, the flight
// went otherwise), 2 an option or the script was refused.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/decimal_number.h"
#include "hosts/common/input_file.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/standard_files.h"
#include "hosts/common/time_of_day.h"
#include "hosts/common/waiting_open.h"
#include "hosts/common/wav_writer.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/game_result.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/sim/sim_host.h"

#ifndef KORVELIN_VERSION
#define KORVELIN_VERSION "?"
#endif

namespace {

using hosts::QuotedInput;
using hosts::QuotedPath;

// Seconds, as the messages write it; the 64-bit count of the machine's 48 MHz cycles holds
// 1.9e11 s, this leaves it room.
constexpr double kLongestLimitSeconds = 1e11;
constexpr double kRunOverLimitSeconds = 1;       // a run ends within this of its limit
constexpr std::size_t kMostOptionMessage = 120;  // characters of CLI11's complaint shown
constexpr std::size_t kMostNamedLate = 5;        // late snapshots the warning names
constexpr long long kMostPilotGames = 1000;

/// One line on standard error, "korvelin-sim: TEXT".
void Say(const std::string& text) {
  std::fprintf(stderr, "korvelin-sim: %s\n", text.c_str());
}

/// The --limit text as seconds; returns the complaint, or "" when it is a limit the clock holds.
std::string ParseLimit(const std::string& text, double& seconds) {
  const std::optional<double> number = hosts::ParseDecimalSeconds(text);
  if (number && *number > 0 && *number <= kLongestLimitSeconds) {
    seconds = *number;
    return "";
  }
  return "--limit wants seconds above 0 and at most 1e11, not " + QuotedInput(text);
}

/// The --pilot text as a number of games; returns the complaint, or "" when it is one.
std::string ParsePilot(const std::string& text, int& games) {
  const std::optional<long long> number = hosts::ParseWholeNumber(text, kMostPilotGames);
  if (number && *number >= 1) {
    games = static_cast<int>(*number);
    return "";
  }
  return "--pilot wants a number of games from 1 to " + std::to_string(kMostPilotGames) + ", not " +
         QuotedInput(text);
}

/// The three --frames values into `options`; returns the complaint, or "" when they are an
/// interval of seconds from 0 that the clock holds and a folder name (or not given at all).
std::string ParseFrames(const std::vector<std::string>& values, hosts::sim::SimOptions& options) {
  if (values.empty()) return "";
  double seconds[2] = {0, 0};
  bool numbers = true;
  for (int i = 0; i < 2; ++i) {
    const std::optional<double> number = hosts::ParseDecimalSeconds(values[i]);
    numbers = numbers && number.has_value();
    seconds[i] = number.value_or(0);
  }
  if (!numbers || seconds[0] < 0 || seconds[1] < seconds[0] || seconds[1] > kLongestLimitSeconds ||
      values[2].empty()) {
    return "--frames wants FROM TO DIR, seconds 0 <= FROM <= TO <= 1e11, not " +
           QuotedInput(values[0] + " " + values[1] + " " + values[2]);
  }
  options.framesFrom = seconds[0];
  options.framesTo = seconds[1];
  options.framesDir = values[2];
  return "";
}

/// The script at `path` as its messages name it.
std::string ScriptName(const std::string& path) {
  return path == "-" ? "standard input" : QuotedPath(path);
}

/// Reads the script at `path` ("-": standard input); returns the complaint, or "" when it was
/// read to its end (its own errors are in `script`). A FIFO nobody writes into yet is waited for
/// with a line that says so.
std::string ReadScript(const std::string& path, bool stdinClosed,
                       hosts::flight::ParsedScript& script) {
  if (path == "-") {
    const std::string from = "cannot read the script from standard input: ";
    if (stdinClosed) return from + std::strerror(EBADF);
    const hosts::FileKind kind = hosts::KindOfDescriptor(0);
    if (kind == hosts::FileKind::Missing) return from + std::strerror(errno);
    if (kind == hosts::FileKind::Folder) return from + std::strerror(EISDIR);
    script = hosts::flight::ParseScript(std::cin);
    if (std::ferror(stdin)) return from + "a read failed";
    return "";
  }
  hosts::InputFile file(path);
  if (!file.open()) return "cannot read script " + QuotedPath(path) + ": " + file.error();
  std::istream in(&file);
  script = hosts::flight::ParseScript(in);
  return "";
}

/// The warning for snapshots of the script the run ended before, or "" when there are none.
std::string LateSnapshots(const hosts::sim::SimResult& result) {
  const auto& late = result.lateSnapshots;
  if (late.empty()) return "";
  char ended[64];
  std::snprintf(ended, sizeof ended, "%.6f", result.seconds);
  std::string text =
      std::string("warning: the run ended at ") + ended + " s, before " +
      (late.size() == 1 ? "snapshot " : std::to_string(late.size()) + " snapshots: ");
  for (std::size_t i = 0; i < late.size() && i < kMostNamedLate; ++i) {
    char at[64];
    std::snprintf(at, sizeof at, " (%g s)", late[i].seconds);
    text += (i > 0 ? ", " : "") + QuotedInput(late[i].name) + at;
  }
  if (late.size() > kMostNamedLate)
    text += " and " + std::to_string(late.size() - kMostNamedLate) + " more";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const hosts::ClosedStandardFiles closed = hosts::ReserveStandardFiles();
  hosts::SetWaitingNoticeName("korvelin-sim");
  using hosts::sim::SimOptions;
  SimOptions options;
  std::string scriptPath, start = "12:00:00", limit = "3600", pilot;
  const auto longestWav =
      static_cast<long long>(hosts::WavStream::kLongestSeconds - kRunOverLimitSeconds);
  CLI::App app{"KORVELIN on the headless machine", "korvelin-sim"};
  app.set_version_flag("--version", std::string("korvelin-sim ") + KORVELIN_VERSION);
  app.footer(
      "Exit status: 0 the run went as asked, 1 a file or the closing line could not be written\n"
      "(or, with --verify, the replay went otherwise than the flight's end line or a game's\n"
      "result line says), 2 an option or the script was refused (nothing runs).");
  app.add_option("--script", scriptPath, "input script, - for standard input (default: none)")
      ->type_name("FILE");
  app.add_option("--out", options.outDir, "folder for snapshots (default: the current folder)")
      ->type_name("DIR");
  app.add_option("--start", start, "time of day at program start (default 12:00:00)")
      ->type_name("HH:MM:SS");
  app.add_option("--limit", limit,
                 "emulated seconds before the run is stopped, above 0 and at most 1e11 "
                 "(default 3600)")
      ->type_name("SECONDS");
  app.add_flag("--no-mouse", options.noMouse,
               "no mouse driver answers (default: a mouse is installed)");
  app.add_option("--trace", options.tracePath, "write the event trace to FILE (default: none)")
      ->type_name("FILE");
  app.add_option("--wav", options.wavPath,
                 "write everything played to FILE, for a --limit of at most " +
                     std::to_string(longestWav) + " s (default: none)")
      ->type_name("FILE");
  app.add_option("--sprites", options.spritesDir,
                 "write the six captured images to DIR (default: none)")
      ->type_name("DIR");
  app.add_option("--pilot", pilot,
                 "let the test pilot play GAMES games, 1 to " + std::to_string(kMostPilotGames) +
                     " (default: none)")
      ->type_name("GAMES");
  bool verify = false;
  app.add_flag("--verify", verify,
               "end with status 1 when the replay of a flight goes otherwise than its end line or "
               "a game's result line says (default: say so, status 0)");
  std::vector<std::string> frames;
  app.add_option("--frames", frames,
                 "write the pictures the display's scan showed from FROM to TO emulated seconds "
                 "into DIR: frame-N.pix and .png, N the refresh, 60 a second (default: none)")
      ->expected(3)
      ->option_text("FROM TO DIR");
  app.add_option("--text-screen", options.textScreenPath,
                 "write the text screen the run ended on to FILE as korvelin prints it (empty "
                 "after the graphics screen; default: none)")
      ->type_name("FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  } catch (const CLI::CallForVersion& e) {
    app.exit(e);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (what.size() > kMostOptionMessage) what = what.substr(0, kMostOptionMessage) + "...";
    Say(hosts::EscapedText(what) + " (korvelin-sim --help lists the options)");
    return 2;
  }
  options.startSecondOfDay = hosts::ParseTimeOfDay(start);
  if (options.startSecondOfDay < 0) {
    Say("--start wants HH:MM:SS, not " + QuotedInput(start));
    return 2;
  }
  if (const std::string complaint = ParseLimit(limit, options.limitSeconds); !complaint.empty()) {
    Say(complaint);
    return 2;
  }
  if (const std::string complaint = ParseFrames(frames, options); !complaint.empty()) {
    Say(complaint);
    return 2;
  }
  if (app.count("--pilot") > 0) {
    if (const std::string complaint = ParsePilot(pilot, options.pilotGames); !complaint.empty()) {
      Say(complaint);
      return 2;
    }
  }
  hosts::flight::ParsedScript script;
  if (!scriptPath.empty()) {
    if (const std::string complaint = ReadScript(scriptPath, closed.in, script);
        !complaint.empty()) {
      Say(complaint);
      return 2;
    }
  }
  if (script.error) {
    Say(ScriptName(scriptPath) + ": " + script.error->Message());
    return 2;
  }
  if (script.warning) Say("warning: " + ScriptName(scriptPath) + ": " + script.warning->Message());
  if (verify && script.endNote.empty() && script.games.empty()) {
    Say("--verify wants a flight with an end line ('SECONDS end  # CLOSING LINE') or a game's "
        "result line; " +
        (scriptPath.empty() ? std::string("no --script is given")
                            : ScriptName(scriptPath) + " has neither"));
    return 2;
  }

  // A recording's own settings, unless the command line says otherwise.
  if (script.startCycleOfDay && app.count("--start") == 0) {
    options.startSecondOfDay =
        static_cast<int>(*script.startCycleOfDay / platform::kCyclesPerSecond);
    options.startCyclesIntoSecond = *script.startCycleOfDay % platform::kCyclesPerSecond;
  }
  if (script.mouse && app.count("--no-mouse") == 0) options.noMouse = !*script.mouse;
  options.inputAtMouseReads = script.version >= 2;
  // A flight is run to its end line, or where a replay nobody sees would stop it when the flight
  // claims a moment far past its last input: the time it takes is the flight's own inputs'.
  const std::string cut = hosts::flight::UnseenReplayCut(script);
  if ((script.endAt || !script.games.empty()) && app.count("--limit") == 0) {
    options.limitSeconds =
        cut.empty() && script.endAt
            ? std::max(options.limitSeconds, platform::SecondsOf(*script.endAt) + 1)
            : platform::SecondsOf(hosts::flight::UnseenReplayEnd(script));
  }
  if (!options.wavPath.empty() && options.limitSeconds > static_cast<double>(longestWav)) {
    char run[64];  // without --limit, only a script's end line asks for this much
    std::snprintf(run, sizeof run, "a run to the script's end at %.0f s", options.limitSeconds - 1);
    Say("--wav holds at most " + std::to_string(longestWav) +
        " s of sound (the 4 GiB of a WAV file), not " +
        (app.count("--limit") > 0 ? "--limit " + QuotedInput(limit) : std::string(run)));
    return 2;
  }

  const auto result = hosts::sim::RunSim(options, script);
  // The closing line first, then what went wrong: a file, or else the closing line itself.
  const std::string closing =
      hosts::flight::ClosingLine(result.run, result.seconds, result.phase, result.score) + "\n";
  const bool printed =
      !closed.out && std::fputs(closing.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  const int why = closed.out ? EBADF : errno;
  if (!result.error.empty()) {
    Say(result.error);
    return 1;
  }
  if (!printed) {
    Say(std::string("cannot write the closing line to standard output: ") + std::strerror(why));
    return 1;
  }
  // A flight that says how it went, replayed otherwise: its inputs, or the game's rules, changed.
  const std::string ended = closing.substr(0, closing.size() - 1);
  const bool endOtherwise = !script.endNote.empty() && script.endNote != ended;
  if (endOtherwise) {
    Say(ScriptName(scriptPath) + ": " +
        hosts::flight::ReplayVerdict(script.endNote, ended, script.madeBy,
                                     hosts::flight::MadeByWords(hosts::flight::kSimProgram)));
  }
  if (!cut.empty() && app.count("--limit") == 0) Say(ScriptName(scriptPath) + ": " + cut);
  const std::string games =
      // A flight recorded before result lines were (every one of version 1 and 2, some of 3) has
      // only its end line to go by.
      script.games.empty()
          ? ""
          : hosts::flight::GamesVerdict(script.games, script.endAt.has_value(), result.games);
  if (!games.empty()) Say(ScriptName(scriptPath) + ": " + games);
  if (const std::string warning = LateSnapshots(result); !warning.empty()) Say(warning);
  return verify && (endOtherwise || !games.empty()) ? 1 : 0;
}
