// The logbook store. Implements:
//   folder     - the player's data folder's korvelin/flights (the XDG one, or %APPDATA% on
//                Windows), made when a game is first kept; a symbolic link there is followed
//                (the player's own, to keep the logbook elsewhere), no name inside it is
//   lock       - every read, change and write of it under the lock file's lock (file_lock.h),
//                but an older flight's replay: the lock is let go while it runs, and the flight
//                read again under the lock, its replay used only when it is still the same text
//   load       - the index when it reads and lists the flights there, and is newer than they are;
//                else the flights' own result lines (checked by their replay when the index
//                does not list them and the machine is free), or an older flight's replay; a flight
//                that does not read moved into damaged/ with a note; only regular files are read,
//                never through a link (input_file.h), and only regular files written in place of
//                regular files (AtName::OwnFile)
//   keep       - a run's flight under a name of its own reserved (O_EXCL) at its first game, and
//                written again under a temporary name and renamed over it at each game after;
//                the best and the most recent games kept, the flights none of them needs removed
//   check      - the checks of a flight's games set by its replay
//   clear      - the flights, the index, damaged/'s flights and leftover temporaries removed
//   left alone - a link, folder or device under one of the logbook's names: never read, written
//                or removed, each named once
#include "hosts/window/logbook_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "hosts/common/file_lock.h"
#include "hosts/common/free_name.h"
#include "hosts/common/input_file.h"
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
  // The two prefixes tie a match to this program: ".index.x1.tmp" and ".korvelin-x1.tmp" match,
  // while "index.tmp", without the leading dot, and another program's ".x1.tmp" do not. Clear
  // deletes whatever matches, so widening this test widens what it deletes.
  return name.size() > 1 && name[0] == '.' && name.ends_with(".tmp") &&
         (name.starts_with(".korvelin-") || name.starts_with("." + std::string(kIndexName) + "."));
}

/// Whether `path` is a regular file itself, not through a symbolic link.
bool IsRegularFile(const fs::path& path) {
  return KindOfName(path.string()) == FileKind::Regular;
}

/// Whether `path` is a folder itself, not through a symbolic link.
bool IsFolder(const fs::path& path) {
  return KindOfName(path.string()) == FileKind::Folder;
}

/// What a name stands for, in the words of a line that names it.
const char* KindWords(FileKind kind) {
  switch (kind) {
    case FileKind::Regular:
      return "a file";
    case FileKind::Folder:
      return "a folder";
    case FileKind::Fifo:
      return "a FIFO";
    case FileKind::Link:
      return "a symbolic link";
    case FileKind::Missing:
    case FileKind::Other:
      break;
  }
  return "not a regular file";
}

/// A flight as damaged/ holds it: its name, or its name and ".N" (one of the same name before).
bool IsSetAsideName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return flight::ReadFlightName(name) ||
         (dot != std::string::npos && flight::ReadFlightName(name.substr(0, dot)) &&
          dot + 1 < name.size() &&
          name.find_first_not_of("0123456789", dot + 1) == std::string::npos);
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

// The false it returns lets a bool method fail in one statement; methods with another result call
// it and then return their own failure value.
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
  // Older flights found under the lock are replayed without it, so that another korvelin keeps
  // its games meanwhile, and read again under it: a flight changed since is replayed next time.
  for (int pass = 0;; ++pass) {
    {
      const FileLock lock((folder_ / kLockName).string());
      if (!lock.held()) return Fail(lock.error());
      if (!LoadLocked()) return false;
      if (toReplay_.empty() || pass == 1) {
        toReplay_.clear();
        return true;
      }
    }
    for (const auto& [name, text] : toReplay_) {
      std::istringstream in(text);
      replays_[name] = {text, replay_(flight::ParseScript(in))};
    }
  }
}

flight::FlightGames LogbookStore::ReadGames(const std::string& name, bool listed, int& converted) {
  std::string why;
  const std::optional<std::string> text = ReadRegularFile((folder_ / name).string(), why);
  if (!text) return {{}, false, "it cannot be read (" + why + ")"};
  std::istringstream in(*text);
  const flight::ParsedScript script = flight::ParseScript(in);
  const flight::StartTime started = flight::ReadFlightName(name)->started;
  flight::FlightGames games = flight::GamesOfFlight(script, name, started);
  // A flight the index lists keeps its checks there; one it does not is taken in by its replay,
  // run without the lock and used while the flight is still the text it was made from.
  if ((!games.needsReplay && listed) || !replay_) return games;
  const auto replay = replays_.find(name);
  if (replay == replays_.end() || replay->second.text != *text) {
    toReplay_[name] = *text;  // left as it is until its replay, run without the lock
    return games;
  }
  if (games.needsReplay) ++converted;
  return flight::ReplayedGamesOfFlight(script, name, started,
                                       [&] { return replay->second.replayed; });
}

void LogbookStore::LeaveAlone(const std::string& name, const char* what) {
  leftAlone_.push_back(QuotedPath(name) + " (" + what + ")");
}

bool LogbookStore::LoadLocked() {
  entries_.clear();
  leftAlone_.clear();
  toReplay_.clear();
  // The folder itself is followed: the player may keep the logbook elsewhere through a link.
  if (KindOfPath(folder_.string()) != FileKind::Folder)
    return Fail("the logbook folder " + Quoted(folder_) + " is not a folder");

  std::optional<std::vector<LogbookEntry>> indexed;
  const fs::path indexPath = folder_ / kIndexName;
  const FileKind indexKind = KindOfName(indexPath.string());
  const bool indexThere = indexKind == FileKind::Regular;
  if (indexKind != FileKind::Missing && !indexThere)
    LeaveAlone(std::string(kIndexName), KindWords(indexKind));
  std::error_code ec;
  const fs::file_time_type indexWritten =
      indexThere ? fs::last_write_time(indexPath, ec) : fs::file_time_type::min();
  if (indexThere) {
    std::string why;
    const std::string text = ReadRegularFile(indexPath.string(), why).value_or("");
    indexed = flight::ReadIndex(text);
    if (!indexed && !text.starts_with(flight::kFlightIndexFirstLine)) {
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
    const FileKind kind = KindOfName(it->path().string());
    if (flight::ReadFlightName(name) && kind == FileKind::Regular) {
      names.push_back(name);
    } else if (flight::ReadFlightName(name) ||
               (IsLeftoverTemporary(name) && kind != FileKind::Regular)) {
      LeaveAlone(name, KindWords(kind));
    } else if (name == kDamagedName && kind != FileKind::Folder) {
      LeaveAlone(name, KindWords(kind));
    } else if (name == kDamagedName) {
      for (fs::directory_iterator in(it->path(), ec), last; !ec && in != last; in.increment(ec)) {
        const std::string aside = in->path().filename().string();
        const FileKind asideKind = KindOfName(in->path().string());
        if (IsSetAsideName(aside) && asideKind != FileKind::Regular)
          LeaveAlone(std::string(kDamagedName) + "/" + aside, KindWords(asideKind));
      }
      ec.clear();  // a damaged/ that cannot be read holds nothing this needs
    }
  }
  if (ec) return Fail("cannot read the logbook folder " + Quoted(folder_) + ": " + ec.message());
  std::sort(leftAlone_.begin(), leftAlone_.end());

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
  // Not written, the index is only rebuilt again next time: nothing to tell of. With flights to
  // replay it is written once they are.
  if (!indexRight && toReplay_.empty() && (indexThere || !entries_.empty())) WriteIndex();
  return true;
}

void LogbookStore::SetAside(const std::string& file, const std::string& why) {
  const fs::path from = folder_ / file;
  const fs::path damaged = folder_ / kDamagedName;
  const FileKind damagedKind = KindOfName(damaged.string());
  if (damagedKind != FileKind::Missing && damagedKind != FileKind::Folder) {
    notes_.push_back("the logbook's flight " + Quoted(from) + " is damaged (" + why +
                     ") and is left where it is: " + Quoted(damaged) + " is " +
                     KindWords(damagedKind) + ", not a folder of the logbook's own");
    return;
  }
  std::error_code ec;
  if (damagedKind == FileKind::Missing) fs::create_directory(damaged, ec);
  const auto named = [&](int n) {
    return (damaged / (n == 1 ? file : file + "." + std::to_string(n))).string();
  };
  // Any name there counts as taken, a link to nothing too.
  const std::optional<std::string> to =
      ec ? std::nullopt : FirstFreeName(kMostSetAside, named, [&](const std::string& path) {
        return KindOfName(path) != FileKind::Missing;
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
  const std::string written = WriteWholeFile(
      path.string(),
      [&](std::FILE* out) { return std::fwrite(text.data(), 1, text.size(), out) == text.size(); },
      AtName::OwnFile);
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
    if (IsRegularFile(folder_ / gone) && !fs::remove(folder_ / gone, ec) && ec) {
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
  const fs::path path = folder_ / kIndexName;
  const FileKind kind = KindOfName(path.string());
  if (kind != FileKind::Missing && kind != FileKind::Regular)
    return true;  // left alone (named): the logbook is read from its flights
  const std::string text = flight::IndexText(entries_);
  const std::string written = WriteWholeFile(
      path.string(),
      [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); },
      AtName::OwnFile);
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
  if (!lock.held()) {
    notes_.push_back("the logbook's flight " + Quoted(folder_ / file) + " is damaged (" + why +
                     ") and is left where it is: " + lock.error());
    return;
  }
  // Written anew or removed by another korvelin since it was read, it is not this one's to move.
  std::string unread;
  const std::optional<std::string> text = ReadRegularFile(PathOf(file).string(), unread);
  if (text) {
    std::istringstream in(*text);
    if (!flight::ParseScript(in).error) {
      LoadLocked();
      return;
    }
  }
  if (IsRegularFile(PathOf(file))) SetAside(file, why);
  // Read again: another korvelin may have kept games since this one's entries were read.
  LoadLocked();
  error_.clear();  // the next load says it again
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
  // The logbook's own regular files: its flights, its index, its temporaries, and the flights
  // damaged/ holds; damaged/ itself once it is empty. Nothing else is removed (leftAlone_).
  std::vector<fs::path> doomed;
  const fs::path damaged = folder_ / kDamagedName;
  for (const fs::path& in : {folder_, damaged}) {
    if (in == damaged && !IsFolder(damaged)) break;
    for (fs::directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const bool own = in == damaged ? IsSetAsideName(name)
                                     : flight::ReadFlightName(name) || name == kIndexName ||
                                           IsLeftoverTemporary(name);
      if (own && IsRegularFile(it->path())) doomed.push_back(it->path());
    }
    if (ec) {
      Fail("cannot read the logbook folder " + Quoted(in) + ": " + ec.message());
      return -1;
    }
  }
  for (const fs::path& path : doomed) {
    if (!fs::remove(path, ec) && ec) {
      Fail("cannot remove " + Quoted(path) + ": " + ec.message());
      return -1;
    }
  }
  if (IsFolder(damaged) && fs::is_empty(damaged, ec)) fs::remove(damaged, ec);
  entries_.clear();
  return removed;
}

}  // namespace hosts::window
