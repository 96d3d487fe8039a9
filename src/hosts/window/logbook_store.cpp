// The logbook store. Implements:
//   folder     - the player's data folder's korvelin/flights (the XDG one, or %APPDATA% on
//                Windows), made when a game is first kept
//   lock       - every read, change and write of it under the lock file's lock (file_lock.h)
//   load       - the index when it reads and lists the flights there, and is newer than they are;
//                else the flights' own result lines (checked by their replay when the index
//                does not list them and the machine is free), or an older flight's replay; a flight
//                that does not read moved into damaged/ with a note; only regular files are read
//   keep       - a run's flight under a name of its own reserved (O_EXCL) at its first game, and
//                written again under a temporary name and renamed over it at each game after;
//                the best and the most recent games kept, the flights none of them needs removed
//   check      - the checks of a flight's games set by its replay
//   clear      - the flights, the index, damaged/ and leftover temporaries removed
#include "hosts/window/logbook_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "hosts/common/file_lock.h"
#include "hosts/common/free_name.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/output_file.h"
#include "hosts/common/quoted_input.h"

namespace hosts::window {

namespace {

namespace fs = std::filesystem;
using flight::LogbookEntry;

constexpr int kMostSetAside = 9999;  // damaged flights of one name set aside, at most

std::string Quoted(const fs::path& path) {
  return QuotedPath(path.string());
}

/// A hidden temporary file that a write of the logbook left behind (output_file.h names them).
bool IsLeftoverTemporary(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.ends_with(".tmp") &&
         (name.starts_with(".korvelin-") || name.starts_with("." + std::string(kIndexName) + "."));
}

/// Whether `path` is a regular file itself, not through a symbolic link.
bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

/// Whether `path` is a folder itself, not through a symbolic link.
bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

/// Creates `path` unless a file has the name; `failed` gets the errno of a create that failed
/// for another reason. Whether it was created.
bool Claim(const std::string& path, int& failed) {
  const int fd = CreateNewFile(path);
  if (fd >= 0) {
    CloseDescriptor(fd);
    return true;
  }
  if (errno != EEXIST) failed = errno;
  return false;
}

bool Claim(const std::string& path) {
  int failed = 0;
  return Claim(path, failed);
}

}  // namespace

fs::path LogbookFolder() {
  const PlayerFolder data = PlayerDataFolder();
  return data.path.empty() ? fs::path() : data.path / "korvelin" / "flights";
}

namespace {

/// Why LogbookFolder() is empty.
std::string NoLogbookFolder() {
  return "no logbook folder (" + PlayerDataFolder().whyNone + ")";
}

}  // namespace

LogbookStore::LogbookStore(fs::path folder) : folder_(std::move(folder)) {}

bool LogbookStore::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool LogbookStore::Load() {
  error_.clear();
  entries_.clear();
  if (folder_.empty()) return Fail(NoLogbookFolder());
  std::error_code ec;
  if (!fs::exists(folder_, ec)) {
    if (ec) return Fail("cannot read the logbook folder " + Quoted(folder_) + ": " + ec.message());
    return true;  // nothing kept yet
  }
  const FileLock lock((folder_ / kLockName).string());
  if (!lock.held()) return Fail(lock.error());
  return LoadLocked();
}

flight::FlightGames LogbookStore::ReadGames(const std::string& name, bool listed, int& converted) {
  std::ifstream in(folder_ / name, std::ios::binary);
  if (!in) return {{}, false, "it cannot be read"};
  const flight::ParsedScript script = flight::ParseScript(in);
  const flight::StartTime started = flight::ReadFlightName(name)->started;
  flight::FlightGames games = flight::GamesOfFlight(script, name, started);
  // A flight the index lists keeps its checks there; one it does not is taken in by its replay.
  if ((!games.needsReplay && listed) || !replay_) return games;
  if (games.needsReplay) ++converted;
  return flight::ReplayedGamesOfFlight(script, name, started, [&] { return replay_(script); });
}

bool LogbookStore::LoadLocked() {
  entries_.clear();
  if (!IsFolder(folder_)) return Fail("the logbook folder " + Quoted(folder_) + " is not a folder");

  std::optional<std::vector<LogbookEntry>> indexed;
  const fs::path indexPath = folder_ / kIndexName;
  const bool indexThere = IsRegularFile(indexPath);
  std::error_code ec;
  const fs::file_time_type indexWritten =
      indexThere ? fs::last_write_time(indexPath, ec) : fs::file_time_type::min();
  if (indexThere) {
    std::ifstream indexIn(indexPath, std::ios::binary);
    std::ostringstream text;
    text << indexIn.rdbuf();
    indexed = flight::ReadIndex(text.str());
    if (!indexed && !text.str().starts_with(flight::kFlightIndexFirstLine)) {
      notes_.push_back("the logbook's index " + Quoted(indexPath) +
                       " was damaged: it is rebuilt from the flights");
    }
  }
  std::map<std::string, std::vector<LogbookEntry>> listed;
  if (indexed)
    for (LogbookEntry& e : *indexed) listed[e.file].push_back(std::move(e));

  std::vector<std::string> names;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (flight::ReadFlightName(name) && IsRegularFile(it->path())) names.push_back(name);
  }
  if (ec) return Fail("cannot read the logbook folder " + Quoted(folder_) + ": " + ec.message());

  bool indexRight = indexed.has_value() && listed.size() == names.size();
  int converted = 0, unconverted = 0;
  for (const std::string& name : names) {
    const auto found = listed.find(name);
    std::error_code timeError;
    // A flight written after the index (its games kept as the index was to follow) is read again.
    const bool newer = fs::last_write_time(folder_ / name, timeError) >= indexWritten;
    if (found != listed.end() && !newer) {
      for (LogbookEntry& e : found->second) entries_.push_back(std::move(e));
      continue;
    }
    indexRight = false;
    flight::FlightGames games = ReadGames(name, found != listed.end(), converted);
    if (games.needsReplay) {
      ++unconverted;  // left as it is until a replay can find its games
      continue;
    }
    if (games.entries.empty()) {
      SetAside(name, games.why);
      continue;
    }
    // A game the index had keeps its check when the flight still says the same of it.
    for (LogbookEntry& e : games.entries) {
      if (found == listed.end()) break;
      for (const LogbookEntry& was : found->second)
        if (was.game == e.game && was.score == e.score && was.end == e.end &&
            was.tookOff == e.tookOff)
          e.check = was.check;
    }
    for (LogbookEntry& e : games.entries) entries_.push_back(std::move(e));
  }
  entries_ = flight::ByRank(std::move(entries_));
  if (converted > 0) {
    notes_.push_back("the logbook's " + std::to_string(converted) + " older flight" +
                     (converted == 1 ? " was" : "s were") +
                     " converted: their games were found by replaying them");
  }
  (void)unconverted;
  // Not written, the index is only rebuilt again next time: nothing to tell of.
  if (!indexRight && (indexThere || !entries_.empty())) WriteIndex();
  return true;
}

void LogbookStore::SetAside(const std::string& file, const std::string& why) {
  const fs::path from = folder_ / file;
  const fs::path damaged = folder_ / kDamagedName;
  std::error_code ec;
  fs::create_directories(damaged, ec);
  const auto named = [&](int n) {
    return (damaged / (n == 1 ? file : file + "." + std::to_string(n))).string();
  };
  // A name that cannot be looked at ends the search, with ec saying why.
  const std::optional<std::string> to =
      ec ? std::nullopt : FirstFreeName(kMostSetAside, named, [&](const std::string& path) {
        return fs::exists(path, ec);
      });
  if (!ec && to) fs::rename(from, *to, ec);
  if (ec || !to) {
    notes_.push_back("the logbook's flight " + Quoted(from) + " is damaged (" + why +
                     ") and could not be set aside: " +
                     (ec ? ec.message() : "no free name for it in " + Quoted(damaged)));
    return;
  }
  notes_.push_back("the logbook's flight " + Quoted(from) + " is damaged (" + why +
                   "): set aside as " + Quoted(*to));
}

fs::path LogbookStore::ReserveName(const flight::StartTime& started) {
  int failed = 0;  // errno of a create that failed for another reason than the name taken
  // Each name is claimed as it is asked: created, unless a file has it.
  const auto claimed = [&](const std::string& path) { return !Claim(path, failed) && failed == 0; };
  const std::optional<std::string> path = FirstFreeName(
      flight::kMostFlightNumber,
      [&](int n) { return (folder_ / flight::FlightName(started, n)).string(); }, claimed);
  if (!path) {
    Fail("no free name for a flight in " + Quoted(folder_));
    return {};
  }
  if (failed != 0) {
    Fail("cannot write " + Quoted(*path) + ": " + std::strerror(failed));
    return {};
  }
  return *path;
}

std::string LogbookStore::KeepRun(std::string_view text, const flight::StartTime& started,
                                  const std::string& file) {
  error_.clear();
  if (folder_.empty()) {
    Fail(NoLogbookFolder());
    return "";
  }
  std::istringstream in{std::string(text)};
  const flight::ParsedScript script = flight::ParseScript(in);
  const flight::FlightGames games = flight::GamesOfFlight(script, "", started);
  if (games.entries.empty()) {
    Fail("the flight holds no game to keep (" +
         (script.error ? script.error->Message() : std::string("it has no result line")) + ")");
    return "";
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    Fail("cannot make the logbook folder " + Quoted(folder_) + ": " + ec.message());
    return "";
  }
  const FileLock lock((folder_ / kLockName).string());
  if (!lock.held()) {
    Fail(lock.error());
    return "";
  }
  if (!LoadLocked()) return "";
  // The run's flight keeps its name; one removed meanwhile (none of its games was kept) has it
  // claimed again, or, taken by then, a name of its own.
  fs::path path = folder_ / file;
  if (file.empty() || (!IsRegularFile(path) && !Claim(path.string()))) path = ReserveName(started);
  if (path.empty()) return "";
  const std::string name = path.filename().string();
  const std::string written = WriteWholeFile(path.string(), [&](std::FILE* out) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  });
  if (!written.empty()) {
    if (file.empty()) fs::remove(path, ec);
    Fail(written);
    return "";
  }
  std::vector<LogbookEntry> before, others;
  for (LogbookEntry& e : entries_) {
    if (e.file == name)
      before.push_back(std::move(e));
    else
      others.push_back(std::move(e));
  }
  for (const LogbookEntry& game : games.entries) {
    LogbookEntry e =
        flight::EntryOfGame(name, started, {game.game, game.tookOff, 0, game.score, game.end});
    for (const LogbookEntry& was : before)
      if (was.game == e.game && was.score == e.score && was.end == e.end &&
          was.tookOff == e.tookOff)
        e.check = was.check;
    others.push_back(std::move(e));
  }
  flight::Kept kept = flight::KeepBestAndLast(std::move(others), name);
  for (const std::string& gone : kept.flightsRemoved) {
    if (!fs::remove(folder_ / gone, ec) && ec) {
      notes_.push_back("the logbook could not remove " + Quoted(folder_ / gone) + ": " +
                       ec.message());
    }
  }
  entries_ = std::move(kept.kept);
  if (!WriteIndex()) {
    notes_.push_back("the logbook's index could not be written (" + error_ +
                     "): it is rebuilt from the flights next time");
    error_.clear();
  }
  return name;
}

bool LogbookStore::WriteIndex() {
  const std::string text = flight::IndexText(entries_);
  const std::string written = WriteWholeFile((folder_ / kIndexName).string(), [&](std::FILE* f) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
  if (!written.empty()) return Fail(written);
  return true;
}

bool LogbookStore::CheckRun(const std::string& file,
                            const std::vector<flight::GameResult>& replayed) {
  error_.clear();
  const FileLock lock((folder_ / kLockName).string());
  if (!lock.held()) return Fail(lock.error());
  if (!LoadLocked()) return false;
  flight::CheckGames(entries_, file, replayed);
  return WriteIndex();
}

void LogbookStore::SetAsideDamaged(const std::string& file, const std::string& why) {
  const FileLock lock((folder_ / kLockName).string());
  SetAside(file, why);
  std::erase_if(entries_, [&](const LogbookEntry& e) { return e.file == file; });
  if (!WriteIndex()) error_.clear();  // rebuilt next time
}

std::vector<std::string> LogbookStore::Flights() const {
  std::vector<std::string> files;
  for (const LogbookEntry& e : entries_)
    if (std::find(files.begin(), files.end(), e.file) == files.end()) files.push_back(e.file);
  return files;
}

int LogbookStore::Clear() {
  error_.clear();
  std::error_code ec;
  if (folder_.empty() || !fs::exists(folder_, ec)) {
    entries_.clear();
    return 0;
  }
  const FileLock lock((folder_ / kLockName).string());
  if (!lock.held()) {
    Fail(lock.error());
    return -1;
  }
  if (!LoadLocked()) return -1;
  const int removed = static_cast<int>(entries_.size());
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool regular = IsRegularFile(it->path());
    if ((regular &&
         (flight::ReadFlightName(name) || name == kIndexName || IsLeftoverTemporary(name))) ||
        (name == kDamagedName && IsFolder(it->path()))) {
      doomed.push_back(it->path());
    }
  }
  if (ec) {
    Fail("cannot read the logbook folder " + Quoted(folder_) + ": " + ec.message());
    return -1;
  }
  for (const fs::path& path : doomed) {
    fs::remove_all(path, ec);
    if (ec) {
      Fail("cannot remove " + Quoted(path) + ": " + ec.message());
      return -1;
    }
  }
  entries_.clear();
  return removed;
}

}  // namespace hosts::window
