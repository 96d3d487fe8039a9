// What the script reader must do with any input whatever, shared by the libFuzzer target and
// the generated-input test: either every event, in order and from real lines, or one
// "script line N: WHY" with N a line of the input and no events.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "hosts/flight/reader.h"

namespace script_check {

/// Lines as the reader counts them: every newline ends one, and text after the last one is one.
inline int LineCount(std::string_view input) {
  const auto newlines = static_cast<int>(std::count(input.begin(), input.end(), '\n'));
  return newlines + (!input.empty() && input.back() != '\n' ? 1 : 0);
}

/// Reads `input`; returns "" when the outcome keeps the rules above, else what broke them.
/// `parsed` receives the outcome.
inline std::string Check(std::string_view input, hosts::flight::ParsedScript& parsed) {
  std::istringstream in{std::string(input)};
  parsed = hosts::flight::ParseScript(in);
  const int lines = LineCount(input);
  if (parsed.error) {
    const std::string message = parsed.error->Message();
    const std::string prefix = "script line " + std::to_string(parsed.error->line) + ": ";
    if (parsed.error->line < 1 || parsed.error->line > lines)
      return "error on line " + std::to_string(parsed.error->line) + " of " + std::to_string(lines);
    if (message.rfind(prefix, 0) != 0 || parsed.error->why.empty())
      return "unclear message: " + message;
    if (!parsed.events.empty()) return "events kept beside an error";
    return "";
  }
  if (parsed.events.size() > static_cast<std::size_t>(lines))
    return std::to_string(parsed.events.size()) + " events from " + std::to_string(lines) +
           " lines";
  std::int64_t lastAt = 0;
  for (const hosts::flight::ScriptEvent& e : parsed.events) {
    if (e.at < lastAt || e.at < 0) return "event cycle out of order";
    if (parsed.endAt && e.at > *parsed.endAt) return "an event after the end";
    const bool named = e.command == hosts::flight::Command::Snap ||
                       e.command == hosts::flight::Command::Shot ||
                       e.command == hosts::flight::Command::OnPhase;
    if (named && (e.name >= parsed.names.size() || !hosts::flight::IsSafeName(parsed.NameOf(e))))
      return "an event without its snapshot name";
    lastAt = e.at;
  }
  if (parsed.warning && parsed.warning->line != lines) return "a warning not of the last line";
  constexpr std::int64_t kCyclesPerDay = 86400LL * 48'000'000;
  if (parsed.startCycleOfDay &&
      (*parsed.startCycleOfDay < 0 || *parsed.startCycleOfDay >= kCyclesPerDay))
    return "a start outside the day";
  if (parsed.version < 1 || parsed.version > hosts::flight::kNewestVersion)
    return "version " + std::to_string(parsed.version);
  if (!parsed.madeBy.empty()) {
    if (parsed.version < hosts::flight::kMadeByVersion) return "a made-by line in an older version";
    if (parsed.madeBy.size() > 100 ||
        std::count(parsed.madeBy.begin(), parsed.madeBy.end(), ' ') != 2)
      return "a made-by line of another shape";
    for (char c : parsed.madeBy)
      if (c < ' ' || c > '~') return "a made-by line with a byte that does not print";
  }
  return "";
}

}  // namespace script_check
