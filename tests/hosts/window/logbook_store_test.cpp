// The window's logbook on disk: where it is, 25 flights of which the 10 best and the 20 last stay
// (the rest removed), a damaged or missing index rebuilt from the flights, a damaged flight set
// aside, a folder that refuses the flight (one message, and the flight saved elsewhere), and the
// commands: --logbook's listing, --verify replaying each flight on the machine, --clear, and
// --replay best, best:N and last.
#include "hosts/window/logbook_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fake_wall_clock.h"
#include "game/flow/game.h"
#include "hosts/flight/logbook.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/writer.h"
#include "hosts/window/flight_keeping.h"
#include "hosts/window/logbook_command.h"
#include "hosts/window/machine_thread.h"
#include "sim_folder.h"

namespace {

namespace fs = std::filesystem;
using hosts::flight::Check;
using hosts::flight::StartTime;
using hosts::window::LogbookStore;
using testing_support::ReadFile;

std::string Closing(int score) {
  return "ended=1 status=0 seconds=61.250000 phase=ClosingScreen score=" + std::to_string(score);
}

/// A recorded flight that ended with `score`.
std::string FlightText(int score) {
  return "korvelin-script 2\nstart 08:00:00\nmouse on\n1.5 move 10 20\n61.25 end  # " +
         Closing(score) + "\n";
}

/// The start of flight `n`: n minutes after 08:00 on 2025-03-14.
StartTime Start(int n) {
  return {2025, 3, 14, 8 + n / 60, n % 60, 0};
}

/// The names of the flights in `folder`, sorted.
std::set<std::string> FlightsIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (hosts::flight::ReadFlightName(e.path().filename().string()))
      names.insert(e.path().filename().string());
  return names;
}

/// Runs `program` as the window's machine thread does, recorded in memory; Esc at `escMs`.
std::string FlyAndRecord(double escMs, hosts::window::HostLink& link) {
  testing_support::FakeWallClock clock;
  bool sent = false;
  clock.onWait = [&] {
    if (!sent && clock.now >= escMs) {
      link.Send({hosts::realtime::InputEvent::Kind::EscPress, 0});
      sent = true;
    }
  };
  hosts::flight::ScriptRecorder recorder(hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
  recorder.OpenInMemory();
  hosts::window::Flight flight;
  flight.recorder = &recorder;
  hosts::window::CommandLine options;
  options.startSecondOfDay = 12 * 3600;
  hosts::window::RunMachine(link, nullptr, options, flight, clock, flow::Program);
  return recorder.text();
}

class LogbookStoreTest : public testing_support::SimFolderTest {
 protected:
  fs::path Folder() const { return dir / "data" / "korvelin" / "flights"; }
  void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(LogbookStoreTest, TheFolderFollowsTheXdgRules) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string savedData = data != nullptr ? data : "";
  const struct {
    const char* dataHome;  // null: unset
    const char* home;
    const char* folder;
  } cases[] = {
      {"/srv/data", "/home/pilot", "/srv/data/korvelin/flights"},
      {nullptr, "/home/pilot", "/home/pilot/.local/share/korvelin/flights"},
      {"", "/home/pilot", "/home/pilot/.local/share/korvelin/flights"},
      {"data", "/home/pilot", "/home/pilot/.local/share/korvelin/flights"},  // not absolute
      {"data", nullptr, ""},
  };
  for (const auto& c : cases) {
    if (c.dataHome != nullptr) {
      setenv("XDG_DATA_HOME", c.dataHome, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    if (c.home != nullptr) {
      setenv("HOME", c.home, 1);
    } else {
      unsetenv("HOME");
    }
    EXPECT_EQ(hosts::window::LogbookFolder().string(), c.folder)
        << (c.dataHome ? c.dataHome : "(unset)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  if (data != nullptr) {
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(LogbookStoreTest, OfTwentyFiveFlightsTheTenBestAndTheTwentyLastStay) {
  // The five oldest 2000, 50, 1500, 0, 25; then 75, 150, ... 1500.
  const int oldest[] = {2000, 50, 1500, 0, 25};
  std::vector<std::string> names;
  for (int n = 0; n < 25; ++n) {
    LogbookStore store(Folder());
    const std::string name = store.Keep(FlightText(n < 5 ? oldest[n] : 75 * (n - 4)), Start(n));
    ASSERT_NE(name, "") << store.error();
    EXPECT_EQ(store.TakeNotes(), std::vector<std::string>{});
    names.push_back(name);
  }
  std::set<std::string> expected(names.begin(), names.end());
  for (const int gone : {1, 3, 4}) expected.erase(names[static_cast<std::size_t>(gone)]);
  EXPECT_EQ(FlightsIn(Folder()), expected);

  LogbookStore store(Folder());
  ASSERT_TRUE(store.Load()) << store.error();
  ASSERT_EQ(store.entries().size(), 22u);
  EXPECT_EQ(store.entries()[0].file, names[0]);
  EXPECT_EQ(store.entries()[1].file, names[2]);  // 1500, flown before the other 1500
  EXPECT_EQ(store.entries()[2].file, names[24]);
  EXPECT_EQ(store.entries()[2].verdict, "OUTSTANDING MAJOR");
  EXPECT_EQ(ReadFile(store.PathOf(names[24])), FlightText(1500));
  // The index lists them best first.
  const auto index = hosts::flight::ReadIndex(ReadFile(Folder() / "index"));
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 22u);
  EXPECT_EQ((*index)[0].file, names[0]);
  EXPECT_TRUE(store.TakeNotes().empty());
}

TEST_F(LogbookStoreTest, TwoFlightsStartedInTheSameSecondKeepTheirOwnNames) {
  LogbookStore store(Folder());
  EXPECT_EQ(store.Keep(FlightText(50), Start(0)), "korvelin-20250314-080000.flight");
  EXPECT_EQ(store.Keep(FlightText(50), Start(0)), "korvelin-20250314-080000-2.flight");
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].file, "korvelin-20250314-080000.flight");
  EXPECT_EQ(ReadFile(store.PathOf("korvelin-20250314-080000-2.flight")), FlightText(50));
}

TEST_F(LogbookStoreTest, AMissingOrDamagedIndexIsRebuiltFromTheFlights) {
  std::vector<std::string> names;
  for (int n = 0; n < 3; ++n) {
    LogbookStore store(Folder());
    names.push_back(store.Keep(FlightText(100 * n), Start(n)));
  }
  LogbookStore kept(Folder());
  ASSERT_TRUE(kept.Load());
  ASSERT_TRUE(kept.SetCheck(names[1], Check::AsStored));
  const std::string good = ReadFile(Folder() / "index");

  const struct {
    const char* what;
    std::string index;    // "-": no index file
    bool damagedNote;     // the player hears of it
    std::size_t flights;  // listed after the load
  } cases[] = {
      {"missing", "-", false, 3},
      {"cut short", good.substr(0, good.size() - 7), true, 3},
      {"not an index", "ended=1 score=2125\n", true, 3},
      {"a flight of its list gone", good, false, 2},
  };
  for (const auto& c : cases) {
    fs::remove(Folder() / "index");
    if (c.index != "-") Write(Folder() / "index", c.index);
    if (c.flights == 2) fs::rename(Folder() / names[0], dir / "aside");
    LogbookStore store(Folder());
    ASSERT_TRUE(store.Load()) << c.what << ": " << store.error();
    const std::vector<std::string> notes = store.TakeNotes();
    EXPECT_EQ(notes.size(), c.damagedNote ? 1u : 0u) << c.what;
    if (c.damagedNote) {
      EXPECT_NE(notes[0].find("index"), std::string::npos) << notes[0];
    }
    ASSERT_EQ(store.entries().size(), c.flights) << c.what;
    EXPECT_EQ(store.entries()[0].file, names[2]) << c.what;
    const auto rebuilt = hosts::flight::ReadIndex(ReadFile(Folder() / "index"));
    ASSERT_TRUE(rebuilt) << c.what;
    EXPECT_EQ(rebuilt->size(), c.flights) << c.what;
    if (c.flights == 2) fs::rename(dir / "aside", Folder() / names[0]);
  }
  // A flight found in the folder but not in the index is added to it.
  LogbookStore store(Folder());
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.entries().size(), 3u);
}

TEST_F(LogbookStoreTest, ADamagedFlightIsSetAsideNeverDeleted) {
  LogbookStore store(Folder());
  const std::string good = store.Keep(FlightText(75), Start(0));
  const std::string cut = "korvelin-20250314-080100.flight";
  const std::string empty = "korvelin-20250314-080200.flight";
  const std::string cutText = FlightText(50).substr(0, 60);
  Write(Folder() / cut, cutText);
  Write(Folder() / empty, "");
  Write(Folder() / "notes.txt", "not the logbook's");  // other names are left alone

  ASSERT_TRUE(store.Load()) << store.error();
  const std::vector<std::string> notes = store.TakeNotes();
  ASSERT_EQ(notes.size(), 2u);
  for (const std::string& note : notes) {
    EXPECT_NE(note.find("is damaged"), std::string::npos) << note;
    EXPECT_NE(note.find("set aside as"), std::string::npos) << note;
  }
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.entries()[0].file, good);
  EXPECT_EQ(ReadFile(Folder() / "damaged" / cut), cutText);
  EXPECT_TRUE(fs::exists(Folder() / "damaged" / empty));
  EXPECT_FALSE(fs::exists(Folder() / cut));
  EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));

  // One of the same name set aside again keeps the first.
  Write(Folder() / cut, "korvelin-script 2\n");
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(ReadFile(Folder() / "damaged" / cut), cutText);
  EXPECT_EQ(ReadFile(Folder() / "damaged" / (cut + ".2")), "korvelin-script 2\n");
}

TEST_F(LogbookStoreTest, AFolderThatRefusesTheFlightIsOneMessageAndTheFlightIsSavedElsewhere) {
  Write(dir / "data", "a file where the folder should be");
  const std::string tmp = (dir / "tmp").string();
  fs::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  LogbookStore store(Folder());
  const hosts::window::FlightKept kept =
      hosts::window::KeepFlight(store, FlightText(150), Start(0), "");
  unsetenv("TMPDIR");
  EXPECT_FALSE(kept.kept);
  ASSERT_EQ(kept.said.size(), 1u);
  EXPECT_EQ(kept.said[0].rfind("the logbook could not keep this flight (cannot make the logbook "
                               "folder '" +
                                   Folder().string() + "': ",
                               0),
            0u)
      << kept.said[0];
  const fs::path saved = fs::path(tmp) / "korvelin-20250314-080000.flight";
  EXPECT_NE(kept.said[0].find("It is saved as '" + saved.string() + "'."), std::string::npos)
      << kept.said[0];
  EXPECT_EQ(ReadFile(saved), FlightText(150));
  ASSERT_FALSE(kept.shown.empty());
  EXPECT_EQ(kept.shown[0].rfind("The logbook could not keep this flight:", 0), 0u);
  for (const std::string& line : kept.shown) EXPECT_LE(line.size(), 72u) << line;

  // With a whole --record file, that is where the flight is.
  const hosts::window::FlightKept recorded =
      hosts::window::KeepFlight(store, FlightText(150), Start(0), "/home/pilot/best.flight");
  ASSERT_EQ(recorded.said.size(), 1u);
  EXPECT_NE(recorded.said[0].find("It is in the recording '/home/pilot/best.flight'."),
            std::string::npos)
      << recorded.said[0];
}

TEST_F(LogbookStoreTest, AFolderWithoutWriteRightsIsOneMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  LogbookStore store(Folder());
  ASSERT_NE(store.Keep(FlightText(75), Start(0)), "");
  ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
  const hosts::window::FlightKept kept =
      hosts::window::KeepFlight(store, FlightText(150), Start(1), "/x/best.flight");
  chmod(Folder().c_str(), 0755);
  EXPECT_FALSE(kept.kept);
  ASSERT_EQ(kept.said.size(), 1u) << kept.said[0];
  EXPECT_NE(kept.said[0].find("Permission denied"), std::string::npos) << kept.said[0];
  EXPECT_EQ(FlightsIn(Folder()).size(), 1u);
}

TEST_F(LogbookStoreTest, AKeptFlightShowsItsRankAndTheBestFive) {
  for (int n = 0; n < 6; ++n) {
    LogbookStore store(Folder());
    store.Keep(FlightText(100 * n), Start(n));
  }
  LogbookStore store(Folder());
  const hosts::window::FlightKept kept =
      hosts::window::KeepFlight(store, FlightText(325), Start(10), "");
  EXPECT_TRUE(kept.kept);
  ASSERT_EQ(kept.shown.size(), 6u);
  EXPECT_EQ(kept.shown[0], "Last flight: 325 points, 3rd best of 7 flights");
  EXPECT_EQ(kept.shown[3], ">   3  2025-03-14 08:10     325  NOT BAD ROOKIE");
  ASSERT_EQ(kept.said.size(), 1u);
  EXPECT_EQ(kept.said[0], "this flight is in the logbook, 3rd best of 7 flights: '" +
                              (Folder() / "korvelin-20250314-081000.flight").string() +
                              "' (korvelin --logbook lists them)");
}

TEST_F(LogbookStoreTest, TheListingAndClear) {
  LogbookStore store(Folder());
  store.Keep(FlightText(75), Start(0));
  store.Keep(FlightText(150), Start(1));
  Write(Folder() / "notes.txt", "not the logbook's");
  fs::create_directories(Folder() / "damaged");
  Write(Folder() / "damaged" / "korvelin-20250314-090000.flight", "cut");
  hosts::window::CommandLine options;
  options.logbook = true;
  const auto run = [&](const hosts::window::CommandLine& o, std::string& out, std::string& err) {
    std::FILE* outFile = std::tmpfile();
    std::FILE* errFile = std::tmpfile();
    LogbookStore s(Folder());
    const int status = hosts::window::RunLogbookCommand(o, s, outFile, errFile);
    for (auto [file, text] : {std::pair{outFile, &out}, std::pair{errFile, &err}}) {
      std::rewind(file);
      text->clear();
      for (int c; (c = std::fgetc(file)) != EOF;) *text += static_cast<char>(c);
      std::fclose(file);
    }
    return status;
  };
  std::string out, err;
  EXPECT_EQ(run(options, out, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "The logbook in '" + Folder().string() +
                     "': 2 flights, best first\n"
                     "    1  2025-03-14 08:01     150  NOT BAD ROOKIE (last)\n"
                     "    2  2025-03-14 08:00      75  GET YOUR EYES CHECKED ROOKIE!\n"
                     "korvelin --replay best:N replays the Nth best of them, --replay last the "
                     "last.\n");

  options.clearLogbook = true;
  EXPECT_EQ(run(options, out, err), 0);
  EXPECT_EQ(out, "The logbook is cleared: 2 flights removed from '" + Folder().string() + "'.\n");
  EXPECT_EQ(FlightsIn(Folder()).size(), 0u);
  EXPECT_FALSE(fs::exists(Folder() / "index"));
  EXPECT_FALSE(fs::exists(Folder() / "damaged"));
  EXPECT_TRUE(fs::exists(Folder() / "notes.txt")) << "only the logbook's own files go";

  options.clearLogbook = false;
  EXPECT_EQ(run(options, out, err), 0);
  EXPECT_EQ(out, "The logbook is empty: no flight is kept in '" + Folder().string() + "' yet.\n");
}

TEST_F(LogbookStoreTest, VerifyReplaysEachFlightAndMarksTheOneThatEndsOtherwise) {
  hosts::window::HostLink link;
  const std::string flown = FlyAndRecord(6000, link);
  ASSERT_EQ(link.closingLine.rfind("ended=1 status=0 seconds=6.", 0), 0u) << link.closingLine;
  EXPECT_EQ(hosts::window::ReplayHeadless([&] {
              std::istringstream in(flown);
              return hosts::flight::ParseScript(in);
            }()),
            link.closingLine);

  LogbookStore store(Folder());
  const std::string honest = store.Keep(flown, Start(0));
  // The same flight with a score its replay does not give.
  std::string forged = flown;
  forged.replace(forged.rfind("score=0"), 7, "score=2125");
  const std::string boasted = store.Keep(forged, Start(1));
  ASSERT_EQ(store.entries()[0].file, boasted);

  hosts::window::CommandLine options;
  options.logbook = options.verifyLogbook = true;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  LogbookStore verified(Folder());
  EXPECT_EQ(hosts::window::RunLogbookCommand(options, verified, out, err), 1);
  std::rewind(err);
  char line[512] = "";
  ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
  EXPECT_EQ(std::string(line).rfind(
                "korvelin: '" + store.PathOf(boasted).string() +
                    "': the replay ended otherwise than the flight: " + link.closingLine,
                0),
            0u)
      << line;
  std::fclose(out);
  std::fclose(err);

  LogbookStore after(Folder());
  ASSERT_TRUE(after.Load());
  ASSERT_EQ(after.entries().size(), 2u);
  EXPECT_EQ(after.entries()[0].check, Check::Otherwise);
  EXPECT_EQ(after.entries()[1].file, honest);
  EXPECT_EQ(after.entries()[1].check, Check::AsStored);
}

TEST_F(LogbookStoreTest, ReplayNamesTheLogbooksFlightsUnlessAFileIsMeant) {
  LogbookStore store(Folder());
  const std::string low = store.Keep(FlightText(75), Start(0));
  const std::string high = store.Keep(FlightText(1500), Start(1));
  const std::string middle = store.Keep(FlightText(500), Start(2));
  const fs::path here = fs::current_path();
  fs::create_directories(dir / "here");
  fs::current_path(dir / "here");
  Write("last", "a file named last");
  const struct {
    const char* asked;
    std::string path;  // "" when refused
    const char* complaint;
  } cases[] = {
      {"best", store.PathOf(high).string(), ""},
      {"best:1", store.PathOf(high).string(), ""},
      {"best:3", store.PathOf(low).string(), ""},
      {"last", "last", ""},  // the file here wins
      {"./best", "./best", ""},
      {"my.flight", "my.flight", ""},
      {"best:4", "", "--replay 'best:4': the logbook keeps 3 flights, so best:1 to best:3"},
      {"best:00001", store.PathOf(high).string(), ""},
      {"best:99999", "", "--replay 'best:99999': the logbook keeps 3 flights, so best:1 to best:3"},
      {"best:-1", "", "--replay best:N wants a rank N from 1 on, not 'best:-1'"},
      {"best:0x1", "", "--replay best:N wants a rank N from 1 on, not 'best:0x1'"},
      {"best:0", "", "--replay best:N wants a rank N from 1 on, not 'best:0'"},
      {"best:x", "", "--replay best:N wants a rank N from 1 on, not 'best:x'"},
      {"best:", "", "--replay best:N wants a rank N from 1 on, not 'best:'"},
  };
  for (const auto& c : cases) {
    std::string path;
    LogbookStore s(Folder());
    EXPECT_EQ(hosts::window::ResolveReplay(c.asked, s, path), c.complaint) << c.asked;
    if (c.path != "") {
      EXPECT_EQ(path, c.path) << c.asked;
    }
  }
  fs::remove("last");
  std::string path;
  LogbookStore s(Folder());
  EXPECT_EQ(hosts::window::ResolveReplay("last", s, path), "");
  EXPECT_EQ(path, store.PathOf(middle).string());
  LogbookStore empty(dir / "nowhere");
  EXPECT_EQ(
      hosts::window::ResolveReplay("best", empty, path),
      "--replay 'best': the logbook in '" + (dir / "nowhere").string() + "' keeps no flight yet");
  fs::current_path(here);
}

}  // namespace
