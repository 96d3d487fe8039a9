// Keeping a flight. Implements: the start's local time, the flight handed to the store, the rank
// line and the best flights for the overlay, one line on standard error, and a flight the store
// refused written into the temporary folder (or found in its --record file) so that it is not
// lost.
#include "hosts/window/flight_keeping.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "hosts/common/free_name.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/output_file.h"
#include "hosts/common/quoted_input.h"

namespace hosts::window {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kShownColumns = 72;  // characters of a line under the closing notice

/// Writes the flight a store refused into the temporary folder, under a name claimed for it
/// (another korvelin ending in the same second takes the next); the sentence that says where it
/// is.
std::string SaveElsewhere(std::string_view text, const flight::StartTime& started) {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return "It is lost: there is no temporary folder either (" + ec.message() + ").";
  int failed = 0;  // errno of a create that failed for another reason than the name taken
  const std::optional<std::string> path = FirstFreeName(
      flight::kMostFlightNumber,
      [&](int n) { return (folder / flight::FlightName(started, n)).string(); },
      [&](const std::string& name) {
        const int fd = CreateNewFile(name);
        if (fd >= 0) CloseDescriptor(fd);
        if (fd < 0 && errno != EEXIST) failed = errno;
        return fd < 0 && failed == 0;
      });
  if (!path)
    return "It is lost: there is no free name for it in " + QuotedPath(folder.string()) + ".";
  if (failed != 0)
    return "It is lost: cannot write " + QuotedPath(*path) + ": " + std::strerror(failed) + ".";
  const std::string error = WriteWholeFile(
      *path,
      [&](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
      },
      AtName::OwnFile);
  if (!error.empty()) {
    fs::remove(*path, ec);
    return "It is lost: " + error + ".";
  }
  return "It is saved as " + QuotedPath(*path) + ".";
}

}  // namespace

flight::StartTime LocalStartTime(std::time_t t) {
  const std::tm local = LocalTime(t);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> RunKeeping::KeepSoFar(std::string_view text) {
  const std::string name = store_.KeepRun(text, started_, file_);
  std::vector<std::string> said = store_.TakeNotes();
  if (name.empty()) {
    said.push_back("the logbook could not keep this game yet (" + store_.error() +
                   "); it is kept with the rest of the flight as the program ends");
    return said;
  }
  file_ = name;
  const std::vector<flight::LogbookEntry>& ranked = store_.entries();
  const flight::LogbookEntry* last = nullptr;
  for (const flight::LogbookEntry& e : ranked)
    if (e.file == file_ && (last == nullptr || e.game > last->game)) last = &e;
  if (last != nullptr) {
    const int rank = flight::RankOf(ranked, file_, last->game);
    said.push_back("game " + std::to_string(last->game) + " is in the logbook, " +
                   flight::ThisGameLine(last->score, rank, static_cast<int>(ranked.size())) + ": " +
                   QuotedPath(store_.PathOf(file_).string()));
  }
  return said;
}

FlightKept RunKeeping::Finish(std::string_view text) {
  FlightKept result;
  const std::string name = store_.KeepRun(text, started_, file_);
  result.said = store_.TakeNotes();
  if (name.empty()) {
    const std::string where = !recordedAt_.empty()
                                  ? "It is in the recording " + QuotedPath(recordedAt_) + "."
                                  : SaveElsewhere(text, started_);
    const std::string why = "The logbook could not keep this flight: " + store_.error() + ".";
    result.shown = Wrapped(why, kShownColumns);
    for (std::string& line : Wrapped(where, kShownColumns)) result.shown.push_back(std::move(line));
    result.said.push_back("the logbook could not keep this flight (" + store_.error() + "). " +
                          where);
    return result;
  }
  file_ = name;
  result.kept = true;
  result.said.push_back(
      "this flight's games are in the logbook: " + QuotedPath(store_.PathOf(name).string()) +
      " (korvelin --logbook lists them)");
  return result;
}

std::vector<std::string> RunKeeping::Shown() const {
  std::vector<std::string> shown;
  const std::vector<flight::LogbookEntry>& ranked = store_.entries();
  const flight::LogbookEntry* last = nullptr;
  for (const flight::LogbookEntry& e : ranked)
    if (e.file == file_ && (last == nullptr || e.game > last->game)) last = &e;
  if (last == nullptr) return shown;
  const int rank = flight::RankOf(ranked, file_, last->game);
  shown.push_back(flight::ThisGameLine(last->score, rank, static_cast<int>(ranked.size())));
  for (std::string& line : flight::TopLines(ranked, file_)) shown.push_back(std::move(line));
  return shown;
}

}  // namespace hosts::window
