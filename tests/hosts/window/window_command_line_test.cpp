// korvelin's command line in-process: what each option sets, and the one line and status 2 for
// what cannot be used (the whole program's answers are command_line.test.sh's).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/window/command_line.h"

namespace {

using hosts::window::CommandLine;
using hosts::window::ReadCommandLine;

/// Reads `args` (after the program's name); the status, and what went to standard error.
struct Read {
  // Empty when the words were accepted. A refusal holds the exit status, 2 in each refused case
  // below.
  std::optional<int> status;
  // New for each reading, so an option that was not among the words keeps its default and nothing
  // carries over from an earlier call.
  CommandLine options;
  std::string err;
};

// Builds an argument vector as main would get it and reads it with standard error captured, so a
// refusal's text can be compared and does not mix with the test's own output.
Read ReadArgs(const std::vector<std::string>& args) {
  // The reader gets the program's name as word 0, so the options begin at word 1.
  std::vector<std::string> words = {"korvelin"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings in `words`, so they are taken only once every word is in: a
  // later insert could move the strings and leave the pointers dangling.
  for (std::string& w : words) argv.push_back(w.data());
  Read read;
  ::testing::internal::CaptureStderr();
  read.status = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), read.options);
  // This also ends the capture. GoogleTest allows one capture of standard error at a time, so it
  // must end before the next call starts another.
  read.err = ::testing::internal::GetCapturedStderr();
  return read;
}

TEST(WindowCommandLineTest, EachOptionSetsWhatItSays) {
  const Read none = ReadArgs({});
  EXPECT_FALSE(none.status);
  EXPECT_EQ(none.options.speedPercent, 100);
  // A second of the day runs from 0 to 86399, so -1 cannot be mistaken for midnight.
  EXPECT_EQ(none.options.startSecondOfDay, -1);
  const Read all = ReadArgs({"--fullscreen", "--window", "1600x1200", "--speed", "175", "--mute",
                             "--start", "23:59:59", "--no-mouse", "--record", "f.flight"});
  // Stops the test here if the line was refused, showing the refusal, as the values below would
  // then tell nothing.
  ASSERT_FALSE(all.status) << all.err;
  EXPECT_TRUE(all.options.fullscreen);
  EXPECT_EQ(all.options.windowWidth, 1600);
  EXPECT_EQ(all.options.windowHeight, 1200);
  EXPECT_EQ(all.options.speedPercent, 175);
  EXPECT_TRUE(all.options.mute);
  // 23 * 3600 + 59 * 60 + 59 = 86399, the last second of the day.
  EXPECT_EQ(all.options.startSecondOfDay, 86399);
  EXPECT_TRUE(all.options.noMouse);
  EXPECT_EQ(all.options.recordPath, "f.flight");
  // 320x240 and 50 percent are the least values allowed, so these two show that the lower bounds
  // are included.
  EXPECT_EQ(ReadArgs({"--window", "320x240"}).options.windowWidth, 320);
  EXPECT_EQ(ReadArgs({"--speed", "50"}).options.speedPercent, 50);
  // Numbers are decimal, leading zeros and all, as korvelin-sim reads them.
  EXPECT_EQ(ReadArgs({"--speed", "0100"}).options.speedPercent, 100);
  // Read as octal, 064 would be 52, which is also within 50 to 200 and would pass without a word;
  // only the value shows the difference.
  EXPECT_EQ(ReadArgs({"--speed", "064"}).options.speedPercent, 64);
  EXPECT_EQ(ReadArgs({"--window", "01600x0960"}).options.windowHeight, 960);
  EXPECT_EQ(ReadArgs({"--replay", "r"}).options.replayPath, "r");
  // 0 is refused when typed, so it can stand for no scale given.
  EXPECT_EQ(none.options.scale, 0) << "fit";
  EXPECT_EQ(ReadArgs({"--scale", "1"}).options.scale, 1);
  EXPECT_EQ(ReadArgs({"--scale", "10"}).options.scale, 10);
  EXPECT_EQ(ReadArgs({"--scale", "02"}).options.scale, 2) << "decimal, not octal";
  const Read logbook = ReadArgs({"--logbook", "--verify"});
  ASSERT_FALSE(logbook.status) << logbook.err;
  EXPECT_TRUE(logbook.options.logbook);
  EXPECT_TRUE(logbook.options.verifyLogbook);
  EXPECT_FALSE(logbook.options.clearLogbook);
  EXPECT_TRUE(ReadArgs({"--logbook", "--clear"}).options.clearLogbook);
}

TEST(WindowCommandLineTest, WhatCannotBeUsedIsOneLineAndStatusTwo) {
  struct {
    std::vector<std::string> args;
    // A part of the message, looked for anywhere in it, so a row can give just the words that
    // matter to its case.
    const char* says;
  } cases[] = {
      {{"--speed", "49"}, "korvelin: --speed wants a percent from 50 to 200, not '49'"},
      {{"--speed", "201"}, "korvelin: --speed wants a percent from 50 to 200, not '201'"},
      {{"--speed", "0x64"}, "korvelin: --speed wants a percent from 50 to 200, not '0x64'"},
      {{"--speed", "+100"}, "not '+100'"},
      {{"--speed", ""}, "not ''"},
      {{"--window", "0x400x300"}, "not '0x400x300'"},
      // What the player typed is shown escaped, never sent to the terminal as it is.
      {{"--start", "\x1b[31m"}, "korvelin: --start wants a time of day HH:MM:SS, not '\\x1b[31m'"},
      {{"--window",
        "\xe2\x80\xae"
        "009x008"},
       "not '\\u202e009x008'"},
      {{"--\x1b]0;owned\x07"}, "--\\x1b]0;owned\\x07"},
      {{"--window", "319x240"}, "korvelin: --window wants WIDTHxHEIGHT from 320x240 to "},
      {{"--window", "99999x480"}, "not '99999x480'"},
      {{"--window", "800x"}, "not '800x'"},
      {{"--window", "8OOx600"}, "not '8OOx600'"},
      {{"--start", "24:00:00"}, "korvelin: --start wants a time of day HH:MM:SS, not '24:00:00'"},
      {{"--record", "a", "--replay", "b"}, "korvelin: --record and --replay do not go together"},
      {{"--scale", "0"}, "korvelin: --scale wants a whole number from 1 to 10, not '0'"},
      {{"--scale", "11"}, "korvelin: --scale wants a whole number from 1 to 10, not '11'"},
      {{"--scale", "0x2"}, "korvelin: --scale wants a whole number from 1 to 10, not '0x2'"},
      {{"--scale", "2.5"}, "korvelin: "},
      {{"--scale", "-1"}, "korvelin: "},
      {{"--verify"}, "korvelin: --verify requires --logbook"},
      {{"--clear"}, "korvelin: --clear requires --logbook"},
      {{"--logbook", "--verify", "--clear"}, "korvelin: --verify excludes --clear"},
      {{"--logbook", "--replay", "best"}, "korvelin: --logbook prints the logbook and plays "},
      {{"--logbook", "--record", "f"}, "it does not go with --record or --replay"},
      {{"--bogus"}, "korvelin: "},
      {{"extra"}, "(korvelin --help lists the options)"},
  };
  for (const auto& c : cases) {
    const Read read = ReadArgs(c.args);
    // An empty status never equals 2, so a line that was wrongly accepted fails here too.
    EXPECT_EQ(read.status, 2) << c.args[0];
    EXPECT_NE(read.err.find(c.says), std::string::npos) << read.err;
    // Counts line ends: exactly one means the message is finished and neither it nor the typed
    // text it quotes spreads over more lines.
    EXPECT_EQ(std::count(read.err.begin(), read.err.end(), '\n'), 1) << read.err;
  }
}

}  // namespace
