// The window's logbook on disk: each run's flight a file of its own in the logbook folder, named
// by its start and written anew as each of its games ends, beside an index of the kept games (the
// text of flight/logbook.h); every read, change and write under one lock that every korvelin
// shares. Flights that do not read are set aside into damaged/, never deleted; older flights (no
// result lines) are converted by replaying them unseen, with the lock let go meanwhile. Only the
// logbook's own regular files are read, written or removed: a link, folder or device under one of
// its names is left alone and named (leftAlone()). The folder itself may be a symbolic link (a
// logbook the player keeps on another disk); nothing inside it is followed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/logbook.h"

namespace hosts::window {

/// The logbook folder: $XDG_DATA_HOME/korvelin/flights, an XDG_DATA_HOME that is not absolute
/// taken as unset, then ~/.local/share/korvelin/flights; empty when there is no HOME either. On
/// Windows %APPDATA%\korvelin\flights.
std::filesystem::path LogbookFolder();

/// The index's name in the logbook folder.
inline constexpr std::string_view kIndexName = "index";
/// The lock's name in the logbook folder: a file every korvelin locks while it reads or changes
/// the logbook.
inline constexpr std::string_view kLockName = "lock";
/// The folder, inside the logbook folder, that damaged flights are set aside into.
inline constexpr std::string_view kDamagedName = "damaged";

class LogbookStore {
 public:
  /// How an older flight's games are found, and the games of a flight the index does not list
  /// checked: its replay, unseen (realtime/unseen_replay.h).
  using Replayer = std::function<flight::Replayed(const flight::ParsedScript&)>;

  /// The logbook kept in `folder` (nothing is read until Load).
  explicit LogbookStore(std::filesystem::path folder);

  /// Converts older flights by `replay` from now on. Without one (while a game runs, the machine
  /// is not free), an older flight is left as it is: neither listed nor removed.
  void SetReplayer(Replayer replay) { replay_ = std::move(replay); }

  /// Reads the logbook: the index, and the flights themselves where the index is missing,
  /// damaged or older, does not list them, or is older than they are; a flight that does not
  /// read is set aside. The index is written again when it was not right. Older flights are
  /// replayed with the lock let go, and read again under it. False, with error(), when the folder
  /// cannot be read or locked.
  bool Load();

  /// Keeps the games of a run whose flight, so far or whole, is `text`, started at `started`:
  /// the flight written (under a temporary name, renamed) as `file`, or, when `file` is "" (the
  /// run's first game kept), under a name of its own reserved now; its games ranked with the
  /// others, the logbook cut to the best and the most recent, the flights no kept game needs
  /// removed, the index written. Returns the flight's name, or "" with error().
  std::string KeepRun(std::string_view text, const flight::StartTime& started,
                      const std::string& file);

  /// Sets the checks of the kept games of the flight `file` by the games its replay had (none:
  /// every one otherwise) and writes the index; false, with error(), when it cannot be.
  bool CheckRun(const std::string& file, const std::vector<flight::GameResult>& replayed);

  /// Sets the kept flight named `file` aside as damaged (`why`), with a note, and writes the
  /// index without its games; all under the lock, and only when the flight still does not read
  /// there (another korvelin may have written it anew or removed it since).
  void SetAsideDamaged(const std::string& file, const std::string& why);

  /// Removes every kept flight, the index and the damaged ones; returns how many games went, or
  /// -1 with error(). What is left alone (leftAlone()) stays, and so does damaged/ holding it.
  int Clear();

  /// The kept games, best first.
  const std::vector<flight::LogbookEntry>& entries() const { return entries_; }
  /// The names of the flights the kept games are of, each once, in rank order of their best.
  std::vector<std::string> Flights() const;
  /// Where the flight named `file` is.
  std::filesystem::path PathOf(const std::string& file) const { return folder_ / file; }
  /// The folder the flights are kept in.
  const std::filesystem::path& folder() const { return folder_; }
  /// What Load and KeepRun did that the player should hear of (a flight set aside, an index
  /// rebuilt, flights converted, a flight that could not be removed), one line each; taken by the
  /// caller.
  std::vector<std::string> TakeNotes() { return std::move(notes_); }
  /// Why the last call failed, or "".
  const std::string& error() const { return error_; }
  /// What stands in the folder under the logbook's own names but is not its own (a symbolic link,
  /// a folder or a device in place of the index, a flight or a set-aside flight; a damaged/ that
  /// is no folder), left alone: "'NAME' (a symbolic link)" each, as the last Load or Clear found.
  const std::vector<std::string>& leftAlone() const { return leftAlone_; }

 private:
  /// An older flight's replay, kept with the text it replayed.
  struct Replay {
    std::string text;
    flight::Replayed replayed;
  };

  bool Fail(std::string why);
  bool LoadLocked();
  bool WriteIndex();
  void SetAside(const std::string& file, const std::string& why);
  void LeaveAlone(const std::string& name, const char* what);
  std::filesystem::path ReserveName(const flight::StartTime& started);
  flight::FlightGames ReadGames(const std::string& file, bool listed, int& converted);

  std::filesystem::path folder_;
  Replayer replay_;
  std::vector<flight::LogbookEntry> entries_;    // best first
  std::map<std::string, std::string> toReplay_;  // flights to replay without the lock: older ones,
                                                 // and those the index does not list
  std::map<std::string, Replay> replays_;        // by flight name
  std::vector<std::string> notes_;
  std::vector<std::string> leftAlone_;
  std::string error_;
};

}  // namespace hosts::window
