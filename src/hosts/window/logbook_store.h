// The window's logbook on disk: each kept flight a file of its own in the logbook folder, named by
// its start, beside an index of them (the text of flight/logbook.h); flights that do not read are
// set aside into damaged/, never deleted.
#pragma once

#include <filesystem>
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
/// The folder, inside the logbook folder, that damaged flights are set aside into.
inline constexpr std::string_view kDamagedName = "damaged";

class LogbookStore {
 public:
  /// The logbook kept in `folder` (nothing is read until Load).
  explicit LogbookStore(std::filesystem::path folder);

  /// Reads the logbook: the index, and the flights themselves where the index is missing or
  /// damaged or does not list them; a flight that does not read is set aside. The index is
  /// written again when it was not right. False, with error(), when the folder cannot be read.
  bool Load();

  /// Keeps a flight's recording, started at `started`: written under a temporary name and
  /// renamed to a name of its own, the logbook cut to the best and the most recent, the index
  /// written. Returns the kept flight's name, or "" with error() when it could not be written.
  std::string Keep(std::string_view text, const flight::StartTime& started);

  /// Sets the check of the flight named `file` and writes the index; false, with error(), when
  /// the index cannot be written.
  bool SetCheck(const std::string& file, flight::Check check);

  /// Sets the kept flight named `file` aside as damaged (`why`), with a note, and writes the
  /// index without it.
  void SetAsideDamaged(const std::string& file, const std::string& why);

  /// Removes every kept flight, the index and the damaged ones; returns how many flights went,
  /// or -1 with error().
  int Clear();

  /// The kept flights, best first.
  const std::vector<flight::LogbookEntry>& entries() const { return entries_; }
  /// Where the flight named `file` is.
  std::filesystem::path PathOf(const std::string& file) const { return folder_ / file; }
  /// The folder the flights are kept in.
  const std::filesystem::path& folder() const { return folder_; }
  /// What Load and Keep did that the player should hear of (a flight set aside, an index
  /// rebuilt, a flight that could not be removed), one line each; taken by the caller.
  std::vector<std::string> TakeNotes() { return std::move(notes_); }
  /// Why the last call failed, or "".
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why);
  bool WriteIndex();
  void SetAside(const std::string& file, const std::string& why);
  std::filesystem::path ReserveName(const flight::StartTime& started);

  std::filesystem::path folder_;
  std::vector<flight::LogbookEntry> entries_;  // best first
  std::vector<std::string> notes_;
  std::string error_;
};

}  // namespace hosts::window
