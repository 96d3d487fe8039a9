// The logbook store. Implements:
//   folder     - the player's data folder's korvelin/flights (the XDG one, or %APPDATA% on
//                Windows), made when a flight is first kept
//   load       - the index when it reads and lists the flights there; else the flights' own end
//                lines; a flight that does not read moved into damaged/ with a note
//   keep       - a name of its own reserved (O_EXCL), the flight written under a temporary name
//                and renamed over it, the best and the most recent kept, the rest removed
//   clear      - the flights, the index, damaged/ and leftover temporaries removed
#include "hosts/window/logbook_store.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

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
  if (!fs::is_directory(folder_, ec))
    return Fail("the logbook folder " + Quoted(folder_) + " is not a folder");

  std::optional<std::vector<LogbookEntry>> indexed;
  const fs::path indexPath = folder_ / kIndexName;
  std::ifstream indexIn(indexPath, std::ios::binary);
  const bool indexThere = indexIn.is_open();
  if (indexThere) {
    std::ostringstream text;
    text << indexIn.rdbuf();
    indexed = flight::ReadIndex(text.str());
    if (!indexed) {
      notes_.push_back("the logbook's index " + Quoted(indexPath) +
                       " was damaged: it is rebuilt from the flights");
    }
  }
  std::map<std::string, LogbookEntry> listed;
  if (indexed)
    for (LogbookEntry& e : *indexed) listed.emplace(e.file, std::move(e));

  std::vector<std::string> names;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (flight::ReadFlightName(name) && it->is_regular_file(typeError)) names.push_back(name);
  }
  if (ec) return Fail("cannot read the logbook folder " + Quoted(folder_) + ": " + ec.message());

  bool indexRight = indexed.has_value() && listed.size() == names.size();
  for (const std::string& name : names) {
    if (auto found = listed.find(name); found != listed.end()) {
      entries_.push_back(std::move(found->second));
      continue;
    }
    indexRight = false;
    std::ifstream in(folder_ / name, std::ios::binary);
    const flight::FlightReading reading =
        in ? flight::ReadFlight(in, name, flight::ReadFlightName(name)->started)
           : flight::FlightReading{std::nullopt, "it cannot be read"};
    if (reading.entry) {
      entries_.push_back(*reading.entry);
    } else {
      SetAside(name, reading.why);
    }
  }
  entries_ = flight::ByRank(std::move(entries_));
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
  const auto claimed = [&](const std::string& path) {
    const int fd = CreateNewFile(path);
    if (fd >= 0) CloseDescriptor(fd);
    if (fd < 0 && errno != EEXIST) failed = errno;
    return fd < 0 && errno == EEXIST;
  };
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

std::string LogbookStore::Keep(std::string_view text, const flight::StartTime& started) {
  error_.clear();
  if (folder_.empty()) {
    Fail(NoLogbookFolder());
    return "";
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    Fail("cannot make the logbook folder " + Quoted(folder_) + ": " + ec.message());
    return "";
  }
  if (!Load()) return "";
  const fs::path path = ReserveName(started);
  if (path.empty()) return "";
  const std::string written = WriteWholeFile(path.string(), [&](std::FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
  const std::string name = path.filename().string();
  if (!written.empty()) {
    fs::remove(path, ec);
    Fail(written);
    return "";
  }
  std::istringstream in{std::string(text)};
  const flight::FlightReading reading = flight::ReadFlight(in, name, started);
  if (!reading.entry) {
    SetAside(name, reading.why);
    Fail("the flight does not read back (" + reading.why + ")");
    return "";
  }
  entries_.push_back(*reading.entry);
  flight::Kept kept = flight::KeepBestAndLast(std::move(entries_), name);
  for (const LogbookEntry& gone : kept.removed) {
    if (!fs::remove(folder_ / gone.file, ec) && ec) {
      notes_.push_back("the logbook could not remove " + Quoted(folder_ / gone.file) + ": " +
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

bool LogbookStore::SetCheck(const std::string& file, flight::Check check) {
  error_.clear();
  for (LogbookEntry& e : entries_)
    if (e.file == file) e.check = check;
  return WriteIndex();
}

void LogbookStore::SetAsideDamaged(const std::string& file, const std::string& why) {
  SetAside(file, why);
  std::erase_if(entries_, [&](const LogbookEntry& e) { return e.file == file; });
  if (!WriteIndex()) error_.clear();  // rebuilt next time
}

int LogbookStore::Clear() {
  error_.clear();
  std::error_code ec;
  if (folder_.empty() || !fs::exists(folder_, ec)) {
    entries_.clear();
    return 0;
  }
  int removed = 0;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (flight::ReadFlightName(name)) ++removed;
    if (flight::ReadFlightName(name) || name == kIndexName || name == kDamagedName ||
        IsLeftoverTemporary(name)) {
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
  fs::remove(folder_, ec);  // only when nothing else is left in it
  entries_.clear();
  return removed;
}

}  // namespace hosts::window
