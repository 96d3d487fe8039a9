// The logbook's commands. Implements:
//   list    - korvelin --logbook: the kept flights best first, the last one marked, where they are
//   verify  - --verify: each flight replayed headless on the machine thread's own code, as fast
//             as the machine goes, its check kept in the index; a flight that does not read set
//             aside
//   clear   - --clear: every kept flight removed
//   replay  - --replay best, best:N, last: a file of that name, or a path with a slash, first
#include "hosts/window/logbook_command.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "game/flow/game.h"
#include "hosts/common/decimal_number.h"
#include "hosts/common/quoted_input.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/made_by.h"
#include "hosts/realtime/pacer.h"
#include "hosts/window/host_link.h"
#include "hosts/window/machine_thread.h"

namespace hosts::window {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBestOfWord = "best:";
constexpr long long kMostRank = 1'000'000'000;  // a rank beyond this is no rank at all

/// A wall clock that never waits: each wait passes at once, so the machine runs flat out.
class InstantClock final : public realtime::WallClock {
 public:
  double NowMs() override { return now_; }
  void Wait(double ms) override { now_ += ms; }

 private:
  double now_ = 0;
};

std::string Flights(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " flight" : " flights");
}

void SayNotes(LogbookStore& store, std::FILE* err) {
  for (const std::string& note : store.TakeNotes())
    std::fprintf(err, "korvelin: %s\n", note.c_str());
}

/// Replays each kept flight and keeps its check; false when one replays otherwise.
bool Verify(LogbookStore& store, std::FILE* err) {
  bool allAsStored = true;
  const std::vector<flight::LogbookEntry> entries = store.entries();
  for (const flight::LogbookEntry& entry : entries) {
    std::ifstream in(store.PathOf(entry.file));
    const flight::ParsedScript script = flight::ParseScript(in);
    if (!in.is_open() || script.error) {
      store.SetAsideDamaged(entry.file,
                            in.is_open() ? script.error->Message() : "it cannot be read");
      continue;
    }
    const std::string closingLine = ReplayHeadless(script);
    const bool asStored = closingLine == entry.closingLine;
    if (!asStored) {
      allAsStored = false;
      std::fprintf(err, "korvelin: %s: %s\n", QuotedPath(store.PathOf(entry.file).string()).c_str(),
                   flight::ReplayVerdict(entry.closingLine, closingLine, script.madeBy,
                                         flight::MadeByWords(flight::kWindowProgram))
                       .c_str());
    }
    if (!store.SetCheck(entry.file, asStored ? flight::Check::AsStored : flight::Check::Otherwise))
      std::fprintf(err, "korvelin: the check is not written: %s\n", store.error().c_str());
  }
  SayNotes(store, err);
  return allAsStored;
}

void List(const LogbookStore& store, bool verified, std::FILE* out) {
  const std::vector<flight::LogbookEntry>& entries = store.entries();
  const std::string folder = QuotedPath(store.folder().string());
  if (entries.empty()) {
    std::fprintf(out, "The logbook is empty: no flight is kept in %s yet.\n", folder.c_str());
    return;
  }
  std::fprintf(out, "The logbook in %s: %s, best first\n", folder.c_str(),
               Flights(entries.size()).c_str());
  const flight::LogbookEntry* last = flight::MostRecent(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const flight::LogbookEntry& e = entries[i];
    std::string line = flight::RankedLine(static_cast<int>(i) + 1, e, false);
    if (verified && e.check == flight::Check::AsStored) line += " (replay as stored)";
    if (&e == last) line += " (last)";
    std::fprintf(out, "%s\n", line.c_str());
  }
  std::fprintf(out,
               "korvelin --replay best:N replays the Nth best of them, --replay last the last.\n");
}

}  // namespace

std::string ResolveReplay(const std::string& asked, LogbookStore& store, std::string& path) {
  path = asked;
  std::error_code ec;
  if (asked.find('/') != std::string::npos || fs::exists(asked, ec)) return "";
  std::size_t rank = 1;
  const bool last = asked == kLastWord;
  if (asked.starts_with(kBestOfWord)) {
    // Decimal as every number of the command line, leading zeros and all; a rank past what the
    // logbook keeps is told how many it keeps.
    const std::optional<long long> number =
        ParseWholeNumber(std::string_view(asked).substr(kBestOfWord.size()), kMostRank);
    rank = number ? static_cast<std::size_t>(*number) : 0;
    if (rank == 0) return "--replay best:N wants a rank N from 1 on, not " + QuotedInput(asked);
  } else if (asked != kBestWord && !last) {
    return "";  // a file's name
  }
  if (!store.Load()) return "--replay " + QuotedInput(asked) + ": " + store.error();
  const std::vector<flight::LogbookEntry>& entries = store.entries();
  if (entries.empty()) {
    return "--replay " + QuotedInput(asked) + ": the logbook in " +
           QuotedPath(store.folder().string()) + " keeps no flight yet";
  }
  if (rank > entries.size()) {
    return "--replay " + QuotedInput(asked) + ": the logbook keeps " + Flights(entries.size()) +
           ", so best:1 to best:" + std::to_string(entries.size());
  }
  path = store.PathOf(last ? flight::MostRecent(entries)->file : entries[rank - 1].file).string();
  return "";
}

std::string ReplayHeadless(const flight::ParsedScript& script) {
  HostLink link;
  InstantClock clock;
  Flight flight;
  flight.replay = &script;
  RunMachine(link, nullptr, CommandLine{}, flight, clock, flow::Program, true);
  return link.closingLine;
}

int RunLogbookCommand(const CommandLine& options, LogbookStore& store, std::FILE* out,
                      std::FILE* err) {
  if (!store.Load()) {
    std::fprintf(err, "korvelin: %s\n", store.error().c_str());
    return 1;
  }
  SayNotes(store, err);
  if (options.clearLogbook) {
    const int removed = store.Clear();
    if (removed < 0) {
      std::fprintf(err, "korvelin: the logbook is not cleared: %s\n", store.error().c_str());
      return 1;
    }
    std::fprintf(out, "The logbook is cleared: %s removed from %s.\n",
                 Flights(static_cast<std::size_t>(removed)).c_str(),
                 QuotedPath(store.folder().string()).c_str());
    return 0;
  }
  const bool allAsStored = !options.verifyLogbook || Verify(store, err);
  List(store, options.verifyLogbook, out);
  return allAsStored ? 0 : 1;
}

}  // namespace hosts::window
