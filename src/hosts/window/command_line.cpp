// The command line of korvelin. Implements: the options, their checks (numbers in decimal, as
// korvelin-sim reads them), --help and --version, and one line on standard error for anything it
// cannot use, the outside text in it escaped. New options go into AddOptions and, when they need
// a check beyond CLI11's, into CheckOptions.
#include "hosts/window/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>

#include "hosts/common/decimal_number.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/time_of_day.h"
#include "hosts/realtime/pacer.h"
#include "hosts/window/picture_box.h"

#ifndef KORVELIN_VERSION
// Used when the build passes no version, so the file still compiles and --version prints "korvelin
// ?".
#define KORVELIN_VERSION "?"
#endif

namespace hosts::window {

namespace {

// Both lower limits are inclusive: 320x240 is accepted, 319x240 is refused.
constexpr int kMinWindowWidth = 320;  // desktop pixels, as the window lets itself be shrunk
constexpr int kMinWindowHeight = 240;
// Applies to each side alone, and bounds the parsed numbers well inside int before they are
// narrowed.
constexpr int kMaxWindowSide = 16384;
constexpr std::size_t kMostOptionMessage = 120;  // characters of CLI11's complaint shown

constexpr const char* kControls =
    "\nMouse: steers the enemy jet against the fixed sight; the left button fires (hold it and "
    "lead),\nthe right button takes off, either chooses on a panel.\n"
    "Keys: F1 shows how to fly, P or Pause pauses, M turns the sound off and on, Page Up and "
    "Page\nDown change the speed, Alt+Enter fullscreen, Ctrl+F5 saves a screenshot in the "
    "pictures folder,\nCtrl+F10 or a middle click releases the mouse, Esc leads to the closing "
    "screen (not while Num\nLock or Caps Lock is on, nor with Shift, Ctrl or Alt held).";

/// The text given to the options that are checked after parsing.
struct Texts {
  std::string window;
  // This default goes through the same check as a typed value, so CheckOptions needs no case for
  // an absent --speed.
  std::string speed = "100";
  std::string start;
  std::string scale;
  // Set from the parser's count, not from the text, so an empty argument to --scale still reaches
  // the check. For --window and --start an empty text counts as not given.
  bool scaled = false;  // --scale was given
};

/// The logbook's own options, which need no window.
void AddLogbookOptions(CLI::App& app, CommandLine& options) {
  CLI::Option* logbook =
      app.add_flag("--logbook", options.logbook,
                   "print the logbook, the games kept as each ends (no window needed)");
  CLI::Option* verify = app.add_flag("--verify", options.verifyLogbook,
                                     "with --logbook: replay each kept flight headless first and "
                                     "mark the games that do not end as they were kept");
  // The requirements chain: --yes needs --clear, which needs --logbook, so --yes with --logbook
  // alone is refused. CLI11 enforces these during parsing, and a breach arrives in ReadCommandLine
  // as a ParseError.
  CLI::Option* clear =
      app.add_flag("--clear", options.clearLogbook,
                   "with --logbook: remove every kept game, once asked on the terminal")
          ->needs(logbook)
          ->excludes(verify);
  app.add_flag("--yes", options.yes, "with --logbook --clear: remove them without asking")
      ->needs(clear);
  verify->needs(logbook);
}

/// The logbook's options against the others; the complaint, or "".
std::string CheckLogbookOptions(const CommandLine& options) {
  // The paths are tested for text, so a named flight such as "best" conflicts just as a file does.
  // Options that only shape the window or the sound are let through beside --logbook.
  if (options.logbook && (!options.recordPath.empty() || !options.replayPath.empty()))
    return "--logbook prints the logbook and plays nothing: it does not go with --record or "
           "--replay";
  return "";
}

// CLI11 keeps references to the fields bound here and writes them during the parse, so options and
// texts must outlive it. Flags and paths land directly in options; values with a range or a format
// go to texts, for CheckOptions to convert.
void AddOptions(CLI::App& app, CommandLine& options, Texts& texts) {
  app.add_flag("--fullscreen", options.fullscreen,
               "start in desktop fullscreen (Alt+Enter leaves it)");
  app.add_option("--window", texts.window,
                 "window size in desktop pixels, e.g. 1600x1200 (default 1280x960; either is "
                 "shrunk to fit the desktop)")
      ->type_name("WxH");
  // The example sizes come from the 640x200 screen. At 2 a pixel is 2 wide and 4.8 tall, rounded
  // to 5, giving 1280x1000; at 5 it is 5 by exactly 12, giving 3200x2400.
  app.add_option("--scale", texts.scale,
                 "whole-pixel scale: each screen pixel N device pixels wide and 2.4N tall, to the "
                 "nearest whole pixel, 1 to " +
                     std::to_string(kMostScale) +
                     " (2: 1280x1000, 5: 3200x2400; default: fit the window)")
      ->type_name("N");
  app.add_option("--speed", texts.speed,
                 "machine speed in percent of the real one, " + std::to_string(realtime::kSlowest) +
                     " to " + std::to_string(realtime::kFastest) + " (default 100)")
      ->type_name("PERCENT");
  app.add_flag("--mute", options.mute, "start with the sound off (M turns it on)");
  app.add_option("--start", texts.start, "time of day the game's clock starts at (default: now)")
      ->type_name("HH:MM:SS");
  app.add_flag("--no-mouse", options.noMouse, "run as if no mouse driver were installed");
  app.add_option("--record", options.recordPath,
                 "write the flight into FILE as it is played, for korvelin-sim --script FILE or "
                 "korvelin --replay FILE")
      ->type_name("FILE");
  app.add_option("--replay", options.replayPath,
                 "play a recorded flight in the window (Esc, speed, pause and mute still work); "
                 "best, best:N or last play the logbook's best, Nth best or last flight, unless "
                 "a file of that name is here (./best is the file)")
      ->type_name("FILE");
  AddLogbookOptions(app, options);
}

/// "WxH" as two decimal numbers of at most kMaxWindowSide, or false.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first lower-case x: "1600x1200" gives 1600 and 1200, while "1600X1200" fails
  // here. Width and height are written only once both halves have parsed.
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  const std::optional<long long> w = ParseWholeNumber(text.substr(0, x), kMaxWindowSide);
  const std::optional<long long> h = ParseWholeNumber(text.substr(x + 1), kMaxWindowSide);
  if (!w || !h) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

/// Checks the options CLI11 only stored as text; returns the complaint, or "" when all is well.
std::string CheckOptions(const Texts& texts, CommandLine& options) {
  // The first failed check returns, so options may be partly filled when there is a complaint; the
  // caller must then not use them.
  if (texts.scaled) {
    const std::optional<long long> scale = ParseWholeNumber(texts.scale, kMostScale);
    // The parser is given only the upper limit, so 0 has to be refused here: in options.scale it
    // means "fit the window".
    if (!scale || *scale < 1) {
      return "--scale wants a whole number from 1 to " + std::to_string(kMostScale) + ", not " +
             QuotedInput(texts.scale);
    }
    options.scale = static_cast<int>(*scale);
  }
  const std::optional<long long> speed = ParseWholeNumber(texts.speed, realtime::kFastest);
  if (!speed || *speed < realtime::kSlowest) {
    return "--speed wants a percent from " + std::to_string(realtime::kSlowest) + " to " +
           std::to_string(realtime::kFastest) + ", not " + QuotedInput(texts.speed);
  }
  options.speedPercent = static_cast<int>(*speed);
  if (!texts.window.empty()) {
    int w = 0, h = 0;
    // The minimum is tested after ParseSize succeeds, so w and h are compared only when they hold
    // parsed values. The smaller side gets no allowance: 1600x200 is refused for its height.
    if (!ParseSize(texts.window, w, h) || w < kMinWindowWidth || h < kMinWindowHeight) {
      return "--window wants WIDTHxHEIGHT from " + std::to_string(kMinWindowWidth) + "x" +
             std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowSide) + "x" +
             std::to_string(kMaxWindowSide) + ", not " + QuotedInput(texts.window);
    }
    options.windowWidth = w;
    options.windowHeight = h;
  }
  // Comes before the --record and --replay test, so giving all three options reports the --logbook
  // conflict.
  if (std::string complaint = CheckLogbookOptions(options); !complaint.empty()) return complaint;
  if (!options.recordPath.empty() && !options.replayPath.empty()) {
    return "--record and --replay do not go together: a replay is the recording already";
  }
  if (!texts.start.empty()) {
    options.startSecondOfDay = ParseTimeOfDay(texts.start);
    // A negative result marks text that is no time of day. It must stop here, because -1 in this
    // field also means "start at the local time", and a mistyped time would pass for that default.
    if (options.startSecondOfDay < 0) {
      return "--start wants a time of day HH:MM:SS, not " + QuotedInput(texts.start);
    }
  }
  return "";
}

}  // namespace

// Parsing stores the values, then CheckOptions converts and cross-checks them; an empty result
// tells the caller to go on.
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& options) {
  CLI::App app{"KORVELIN, the arcade air-combat game, in a window.", "korvelin"};
  app.set_version_flag("--version", std::string("korvelin ") + KORVELIN_VERSION);
  app.footer(kControls);
  Texts texts;
  AddOptions(app, options, texts);
  try {
    // Help and version requests are thrown too, as kinds of ParseError. Their handlers must stay
    // ahead of the general one, or --help would end with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // Cut before escaping, so no escape sequence is split; the printed line can therefore run
    // longer than the limit. A message of 200 characters keeps its first 120 and gains "...".
    if (what.size() > kMostOptionMessage) what = what.substr(0, kMostOptionMessage) + "...";
    std::fprintf(stderr, "korvelin: %s (korvelin --help lists the options)\n",
                 EscapedText(what).c_str());
    return 2;
  }
  // The count is known only after the parse, and CheckOptions skips the scale unless this is set
  // first.
  texts.scaled = app.count("--scale") > 0;
  if (const std::string complaint = CheckOptions(texts, options); !complaint.empty()) {
    // Printed as it stands: the complaints have already passed the player's text through
    // QuotedInput.
    std::fprintf(stderr, "korvelin: %s\n", complaint.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace hosts::window
