// The logbook from the command line: korvelin --logbook prints it (--verify replays each flight
// unseen first, --clear empties it, asked on a terminal or said with --yes), and --replay best,
// best:N or last names one of its games.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "hosts/flight/logbook.h"
#include "hosts/window/command_line.h"
#include "hosts/window/logbook_store.h"

namespace hosts::window {

/// The words --replay takes for the logbook's games: the best, the Nth best, the last one.
inline constexpr std::string_view kBestWord = "best";
inline constexpr std::string_view kLastWord = "last";

/// What --replay names: a flight's file, and when it names a game of the logbook, that game (a
/// replay of it may start at its take-off).
struct ReplayAsked {
  std::string path;
  std::optional<flight::LogbookEntry> game;
};

/// What --replay `asked` names: a path with a slash, or a file of that name here, is that file;
/// else "best", "best:N" and "last" name a game of `store` (loaded here) and its flight. Sets
/// `replay` and returns "", or returns the complaint.
std::string ResolveReplay(const std::string& asked, LogbookStore& store, ReplayAsked& replay);

/// A flight replayed unseen as the window replays it (realtime/unseen_replay.h): a check, a
/// conversion.
flight::Replayed WindowReplayUnseen(const flight::ParsedScript& flight);

/// Asks `question` of the player and says whether the answer is yes; nothing when there is no
/// terminal to ask on.
using AskPlayer = std::function<std::optional<bool>(const std::string& question)>;

/// Asks on the terminal of standard input, the question on `out`: "y" or "yes" is yes.
std::optional<bool> AskOnTerminal(const std::string& question, std::FILE* out);

/// korvelin --logbook [--verify | --clear [--yes]]: prints the logbook of `store` into `out`,
/// problems into `err`; --clear without --yes asks through `ask`. Returns the exit status: 0; 1
/// when the logbook cannot be read or cleared, or when --verify found a game that replays
/// otherwise than it is kept; 2 when --clear cannot ask and has no --yes.
int RunLogbookCommand(const CommandLine& options, LogbookStore& store, std::FILE* out,
                      std::FILE* err, const AskPlayer& ask);

}  // namespace hosts::window
