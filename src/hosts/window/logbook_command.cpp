// The logbook's commands. Implements:
//   list    - korvelin --logbook: the kept games best first, the last one marked, where they are,
//             and in one line what the folder holds under the logbook's names that is not its own
//   verify  - --verify: each flight replayed unseen on the machine as the window replays it,
//             bounded by its last input (said when it claims more), its games' checks kept in the
//             index; a flight that does not read set aside
//   clear   - --clear: every kept game removed, once the player said yes on the terminal or with
//             --yes
//   replay  - --replay best, best:N, last: a file of that name, or a path with a slash, first
#include "hosts/window/logbook_command.h"

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "hosts/common/decimal_number.h"
#include "hosts/common/input_file.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/realtime/unseen_replay.h"

namespace hosts::window {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBestOfWord = "best:";
constexpr long long kMostRank = 1'000'000'000;  // a rank beyond this is no rank at all
constexpr std::size_t kLongestAnswer = 64;      // characters of an answer read from the terminal

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Games(std::size_t count) {
  return Counted(count, "game", "games");
}

void SayNotes(LogbookStore& store, std::FILE* err) {
  for (const std::string& note : store.TakeNotes())
    std::fprintf(err, "korvelin: %s\n", note.c_str());
}

/// The one line that names what the logbook left alone, when it left anything.
void SayLeftAlone(const LogbookStore& store, std::FILE* out) {
  if (store.leftAlone().empty()) return;
  std::string line = "Left alone, not the logbook's own files:";
  for (std::size_t i = 0; i < store.leftAlone().size(); ++i)
    line += (i == 0 ? " " : ", ") + store.leftAlone()[i];
  std::fprintf(out, "%s.\n", line.c_str());
}

/// Replays each kept flight and keeps its games' checks; false when one replays otherwise.
bool Verify(LogbookStore& store, std::FILE* err) {
  bool allAsStored = true;
  for (const std::string& file : store.Flights()) {
    const std::string path = QuotedPath(store.PathOf(file).string());
    std::string unread;
    const std::optional<std::string> text = ReadRegularFile(store.PathOf(file).string(), unread);
    std::istringstream in(text.value_or(""));
    const flight::ParsedScript script = flight::ParseScript(in);
    if (!text || script.error) {
      store.SetAsideDamaged(file,
                            text ? script.error->Message() : "it cannot be read (" + unread + ")");
      continue;
    }
    const flight::Replayed replayed = WindowReplayUnseen(script);
    if (const std::string cut = flight::UnseenReplayCut(script); !cut.empty())
      std::fprintf(err, "korvelin: %s: %s\n", path.c_str(), cut.c_str());
    // An older flight's games (one without result lines) are its replay's: they stand as long as
    // it ends as its end line says.
    const bool older = script.games.empty();
    const bool endAsStored = replayed.closingLine == script.endNote;
    const std::string games =
        older ? "" : flight::GamesVerdict(script.games, script.endAt.has_value(), replayed.games);
    if (!games.empty()) std::fprintf(err, "korvelin: %s: %s\n", path.c_str(), games.c_str());
    if (older && !endAsStored) {
      std::fprintf(err, "korvelin: %s: %s\n", path.c_str(),
                   flight::ReplayVerdict(script.endNote, replayed.closingLine, script.madeBy,
                                         flight::MadeByWords(flight::kWindowProgram))
                       .c_str());
    }
    const std::vector<flight::GameResult> truth =
        older && !endAsStored ? std::vector<flight::GameResult>{} : replayed.games;
    if (!store.CheckRun(file, truth))
      std::fprintf(err, "korvelin: the checks are not written: %s\n", store.error().c_str());
    for (const flight::LogbookEntry& e : store.entries())
      if (e.file == file && e.check == flight::Check::Otherwise) allAsStored = false;
  }
  SayNotes(store, err);
  return allAsStored;
}

void List(const LogbookStore& store, bool verified, std::FILE* out) {
  const std::vector<flight::LogbookEntry>& entries = store.entries();
  const std::string folder = QuotedPath(store.folder().string());
  if (entries.empty()) {
    std::fprintf(out, "The logbook is empty: no game is kept in %s yet.\n", folder.c_str());
    SayLeftAlone(store, out);
    return;
  }
  std::fprintf(out, "The logbook in %s: %s of %s, best first\n", folder.c_str(),
               Games(entries.size()).c_str(),
               Counted(store.Flights().size(), "flight", "flights").c_str());
  const flight::LogbookEntry* last = flight::MostRecent(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const flight::LogbookEntry& e = entries[i];
    std::string line = flight::RankedLine(static_cast<int>(i) + 1, e, false);
    if (verified && e.check == flight::Check::AsStored) line += " (replay as stored)";
    if (&e == last) line += " (last)";
    std::fprintf(out, "%s\n", line.c_str());
  }
  std::fprintf(out,
               "korvelin --replay best:N watches the Nth best of them from its take-off, --replay "
               "last the last.\n");
  SayLeftAlone(store, out);
}

/// --clear: the games removed once the player said so. The exit status.
int Clear(const CommandLine& options, LogbookStore& store, std::FILE* out, std::FILE* err,
          const AskPlayer& ask) {
  const std::string folder = QuotedPath(store.folder().string());
  if (!options.yes && !store.entries().empty()) {
    const std::optional<bool> yes =
        ask("Remove all " + Games(store.entries().size()) + " from the logbook in " + folder +
            "? This cannot be undone. [y/N] ");
    if (!yes) {
      std::fprintf(err,
                   "korvelin: --logbook --clear removes every kept game: with no terminal to ask "
                   "on, it needs --yes\n");
      return 2;
    }
    if (!*yes) {
      std::fprintf(out, "The logbook is left as it was.\n");
      return 0;
    }
  }
  const int removed = store.Clear();
  if (removed < 0) {
    std::fprintf(err, "korvelin: the logbook is not cleared: %s\n", store.error().c_str());
    return 1;
  }
  std::fprintf(out, "The logbook is cleared: %s removed from %s.\n",
               Games(static_cast<std::size_t>(removed)).c_str(), folder.c_str());
  SayLeftAlone(store, out);
  return 0;
}

}  // namespace

std::string ResolveReplay(const std::string& asked, LogbookStore& store, ReplayAsked& replay) {
  replay = ReplayAsked{asked, std::nullopt};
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
           QuotedPath(store.folder().string()) + " keeps no game yet";
  }
  if (rank > entries.size()) {
    return "--replay " + QuotedInput(asked) + ": the logbook keeps " + Games(entries.size()) +
           ", so best:1 to best:" + std::to_string(entries.size());
  }
  const flight::LogbookEntry& game = last ? *flight::MostRecent(entries) : entries[rank - 1];
  replay = ReplayAsked{store.PathOf(game.file).string(), game};
  return "";
}

flight::Replayed WindowReplayUnseen(const flight::ParsedScript& flight) {
  return realtime::ReplayUnseen(flight, flight::MadeByWords(flight::kWindowProgram));
}

std::optional<bool> AskOnTerminal(const std::string& question, std::FILE* out) {
  if (!StandardInputIsTerminal()) return std::nullopt;
  std::fputs(question.c_str(), out);
  std::fflush(out);
  std::string answer;
  for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
    if (answer.size() < kLongestAnswer) answer += static_cast<char>(std::tolower(c));
  return answer == "y" || answer == "yes";
}

int RunLogbookCommand(const CommandLine& options, LogbookStore& store, std::FILE* out,
                      std::FILE* err, const AskPlayer& ask) {
  store.SetReplayer(WindowReplayUnseen);
  if (!store.Load()) {
    std::fprintf(err, "korvelin: %s\n", store.error().c_str());
    return 1;
  }
  SayNotes(store, err);
  if (options.clearLogbook) return Clear(options, store, out, err, ask);
  const bool allAsStored = !options.verifyLogbook || Verify(store, err);
  List(store, options.verifyLogbook, out);
  return allAsStored ? 0 : 1;
}

}  // namespace hosts::window
