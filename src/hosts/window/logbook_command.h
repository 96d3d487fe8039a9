// The logbook from the command line: korvelin --logbook prints it (--verify replays each flight
// headless first, --clear empties it), and --replay best, best:N or last names one of its flights.
#pragma once

#include <cstdio>
#include <string>

#include "hosts/flight/reader.h"
#include "hosts/window/command_line.h"
#include "hosts/window/logbook_store.h"

namespace hosts::window {

/// The words --replay takes for the logbook's flights: the best, the Nth best, the last one.
inline constexpr std::string_view kBestWord = "best";
inline constexpr std::string_view kLastWord = "last";

/// The file --replay `asked` names: a path with a slash, or a file of that name here, is that
/// file; else "best", "best:N" and "last" name a flight of `store` (loaded here). Sets `path`
/// and returns "", or returns the complaint.
std::string ResolveReplay(const std::string& asked, LogbookStore& store, std::string& path);

/// Replays `flight` on the machine as the window does, headless and as fast as the machine goes
/// (no window, no sound, a clock that never waits); returns the closing line it ends with.
std::string ReplayHeadless(const flight::ParsedScript& flight);

/// korvelin --logbook [--verify | --clear]: prints the logbook of `store` into `out`, problems
/// into `err`. Returns the exit status: 0; 1 when the logbook cannot be read or cleared, or when
/// --verify found a flight that replays otherwise than it is kept.
int RunLogbookCommand(const CommandLine& options, LogbookStore& store, std::FILE* out,
                      std::FILE* err);

}  // namespace hosts::window
