// The window's logbook on disk: where it is, games of many runs of which the 10 best and the 20
// last stay (a flight removed with the last of its games), a run's flight named at its first game
// and written again at each, a damaged, missing or older index rebuilt from the flights, a flight
// written after the index read again, a damaged flight set aside, a folder that refuses the
// flight (one message, and the flight saved elsewhere), an older logbook converted by replaying
// its flights (by two at once, neither waiting for the other's replays), hostile flights judged
// by a bounded run and never ranked first, two windows ending in the same second with a rename
// held on purpose (both flights kept), a flight set aside only while it still does not read, what
// is not the logbook's own file left alone and named, a linked logbook folder followed, and the
// commands: --logbook's listing, --verify replaying each flight on the machine, --clear asked or
// said with --yes, and --replay best, best:N and last.
#include "hosts/window/logbook_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_wall_clock.h"
#include "game/flow/game.h"
#include "held_rename.h"
#include "hosts/flight/logbook.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/flight/writer.h"
#include "hosts/realtime/unseen_replay.h"
#include "hosts/window/flight_keeping.h"
#include "hosts/window/logbook_command.h"
#include "hosts/window/machine_thread.h"
#include "sim_folder.h"

namespace {

namespace fs = std::filesystem;
using hosts::flight::Check;
using hosts::flight::StartTime;
using hosts::realtime::InputEvent;
using hosts::window::LogbookStore;
using testing_support::ReadFile;
using Kind = InputEvent::Kind;

std::string Closing(int score) {
  return "ended=1 status=0 seconds=261.250000 phase=ClosingScreen score=" + std::to_string(score);
}

/// A recorded run's flight whose games scored `scores`, one every 10 seconds, cut after the last
/// game's result line unless `ended`.
std::string FlightText(std::vector<int> scores, bool ended = true) {
  std::string text = "korvelin-script 3\nstart 08:00:00\nmouse on\n1.5 move 10 20\n";
  for (std::size_t i = 0; i < scores.size(); ++i) {
    text += std::to_string(10 * i + 9) + " game " + std::to_string(i + 1) + " from " +
            std::to_string(10 * i + 1) + " score " + std::to_string(scores[i]) + " rated\n";
  }
  if (ended)
    text += std::to_string(10 * scores.size() + 1) + " end  # " + Closing(scores.back()) + "\n";
  return text;
}

/// The start of run `n`: n minutes after 08:00 on 2025-03-14.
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

/// "FILE.GAME:SCORE" of each kept game, best first.
std::vector<std::string> Kept(const LogbookStore& store) {
  std::vector<std::string> games;
  for (const hosts::flight::LogbookEntry& e : store.entries())
    games.push_back(e.file + "." + std::to_string(e.game) + ":" + std::to_string(e.score));
  return games;
}

/// Two real games flown as the window's machine thread flies them, recorded in memory: BEGIN and
/// the take-off by the mouse; in the first game the guns held from the first attacker's pass until
/// it is shot down (75 points), then held back, so that the next attacker shoots the player down;
/// in the second the guns held back from the start (0 points); Esc on the title panel after.
/// `rated(text)` gets the flight so far as each game is rated, as the window thread does.
struct TwoGames {
  std::string text;
  std::string closingLine;
  std::vector<hosts::flight::GameResult> games;
};
TwoGames FlyTwoGames(const std::function<void(const std::string&)>& rated = {}) {
  constexpr double kLongestMs = 30 * 60 * 1000;  // Esc after this, whatever came of it
  hosts::window::HostLink link;
  testing_support::FakeWallClock clock;
  std::set<std::string> done;  // what was done: each act once at its phase, panel and game
  int rating = 0;
  clock.onWait = [&] {
    int games = 0;
    std::string soFar;
    {
      std::lock_guard<std::mutex> hold(link.lock);
      games = link.gamesRated;
      if (games != rating) soFar = link.flightSoFar;
    }
    if (games != rating) {
      rating = games;
      if (rated) rated(soFar);
    }
    const std::string phase = link.phase.load();
    const std::string key =
        phase + "/" + std::to_string(link.titleMenus.load()) + "/" + std::to_string(games);
    const bool first = done.insert(key).second;
    if (clock.now > kLongestMs && done.insert("late").second) link.Send({Kind::EscPress, 0});
    // The waits run on the machine's thread: the score is the game's own.
    if (done.contains("fire") && flow::game.score > 0 && done.insert("held").second)
      link.Send({Kind::ButtonUp, platform::button::kLeft});
    if (!first) return;
    if (phase == flow::phase::kAwaitPanelChoice && games == 2 && link.titleMenus.load() == 3) {
      link.Send({Kind::EscPress, 0});
    } else if (phase == flow::phase::kAwaitPanelChoice) {
      link.Send({Kind::MoveTo, 250, 95});
      link.Send({Kind::ButtonDown, platform::button::kLeft});
      link.Send({Kind::ButtonUp, platform::button::kLeft});
    } else if (phase == flow::phase::kTakeOff) {
      link.Send({Kind::ButtonDown, platform::button::kRight});
      link.Send({Kind::ButtonUp, platform::button::kRight});
    } else if (phase == flow::phase::kAttackerPass && games == 0 && done.insert("fire").second) {
      link.Send({Kind::ButtonDown, platform::button::kLeft});
    }
  };
  hosts::flight::ScriptRecorder recorder(hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
  recorder.OpenInMemory();
  hosts::window::Flight flight;
  flight.recorder = &recorder;
  hosts::window::CommandLine options;
  options.startSecondOfDay = 12 * 3600;
  hosts::window::RunMachine(link, nullptr, options, flight, clock, flow::Program);
  return {recorder.text(), link.closingLine, link.games};
}

/// `text` as the logbook kept it before games were: version 2, without the made-by and the result
/// lines.
std::string AsAnOlderFlight(const std::string& text) {
  std::string older;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(" game ") == std::string::npos && !line.starts_with("made-by "))
      older += line + "\n";
  return older.replace(older.find("korvelin-script 3"), 17, "korvelin-script 2");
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

TEST_F(LogbookStoreTest, OfTheGamesOfManyRunsTheTenBestAndTheTwentyLastStay) {
  // Runs 0 to 2 of two games (2000 and 50, 1500 and 0, 25 and 30); then 20 runs of one, 75 ...
  // 1500.
  const std::vector<std::vector<int>> runs = {{2000, 50}, {1500, 0}, {25, 30}};
  std::vector<std::string> names;
  for (int n = 0; n < 23; ++n) {
    LogbookStore store(Folder());
    const std::vector<int> scores =
        n < 3 ? runs[static_cast<std::size_t>(n)] : std::vector<int>{75 * (n - 2)};
    const std::string name = store.KeepRun(FlightText(scores), Start(n), "");
    ASSERT_NE(name, "") << store.error();
    EXPECT_EQ(store.TakeNotes(), std::vector<std::string>{});
    names.push_back(name);
  }
  // Runs 0 and 1 keep their best games, run 2 none: its flight goes.
  std::set<std::string> expected(names.begin(), names.end());
  expected.erase(names[2]);
  EXPECT_EQ(FlightsIn(Folder()), expected);

  LogbookStore store(Folder());
  ASSERT_TRUE(store.Load()) << store.error();
  ASSERT_EQ(store.entries().size(), 22u);
  EXPECT_EQ(Kept(store)[0], names[0] + ".1:2000");
  EXPECT_EQ(Kept(store)[1], names[1] + ".1:1500");  // flown before the other 1500
  EXPECT_EQ(Kept(store)[2], names[22] + ".1:1500");
  EXPECT_EQ(store.entries()[2].verdict, "OUTSTANDING MAJOR");
  EXPECT_EQ(ReadFile(store.PathOf(names[22])), FlightText({1500}));
  // The index lists them best first.
  const auto index = hosts::flight::ReadIndex(ReadFile(Folder() / "index"));
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 22u);
  EXPECT_EQ((*index)[0].file, names[0]);
  EXPECT_TRUE(store.TakeNotes().empty());
}

TEST_F(LogbookStoreTest, ARunsFlightIsNamedAtItsFirstGameAndWrittenAgainAtEach) {
  LogbookStore store(Folder());
  const std::string name = store.KeepRun(FlightText({1300}, false), Start(0), "");
  ASSERT_EQ(name, "korvelin-20250314-080000.flight") << store.error();
  EXPECT_EQ(ReadFile(store.PathOf(name)), FlightText({1300}, false));
  ASSERT_TRUE(store.CheckRun(
      name, {{1, 1 * platform::kCyclesPerSecond, 9 * platform::kCyclesPerSecond, 1300}}));
  EXPECT_EQ(store.KeepRun(FlightText({1300, 1275}, false), Start(0), name), name);
  EXPECT_EQ(store.KeepRun(FlightText({1300, 1275}), Start(0), name), name);
  EXPECT_EQ(ReadFile(store.PathOf(name)), FlightText({1300, 1275}));
  EXPECT_EQ(Kept(store), (std::vector<std::string>{name + ".1:1300", name + ".2:1275"}));
  EXPECT_EQ(store.entries()[0].check, Check::AsStored) << "the first game keeps its check";
  EXPECT_EQ(store.entries()[1].check, Check::Unchecked);
  EXPECT_EQ(FlightsIn(Folder()).size(), 1u);

  // A flight without a game's result line holds nothing to keep.
  EXPECT_EQ(store.KeepRun("korvelin-script 3\n1.5 move 10 20\n", Start(1), ""), "");
  EXPECT_EQ(store.error(), "the flight holds no game to keep (it has no result line)");
}

TEST_F(LogbookStoreTest, TwoRunsStartedInTheSameSecondKeepTheirOwnNames) {
  LogbookStore store(Folder());
  EXPECT_EQ(store.KeepRun(FlightText({50}), Start(0), ""), "korvelin-20250314-080000.flight");
  EXPECT_EQ(store.KeepRun(FlightText({50}), Start(0), ""), "korvelin-20250314-080000-2.flight");
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].file, "korvelin-20250314-080000.flight");
  EXPECT_EQ(ReadFile(store.PathOf("korvelin-20250314-080000-2.flight")), FlightText({50}));
}

TEST_F(LogbookStoreTest, AMissingDamagedOrOlderIndexIsRebuiltFromTheFlights) {
  std::vector<std::string> names;
  for (int n = 0; n < 3; ++n) {
    LogbookStore store(Folder());
    names.push_back(store.KeepRun(FlightText({100 * n, 25}), Start(n), ""));
  }
  LogbookStore kept(Folder());
  ASSERT_TRUE(kept.CheckRun(
      names[1], {{1, 1 * platform::kCyclesPerSecond, 9 * platform::kCyclesPerSecond, 100}}));
  const std::string good = ReadFile(Folder() / "index");

  const struct {
    const char* what;
    std::string index;  // "-": no index file
    bool damagedNote;   // the player hears of it
    std::size_t games;  // listed after the load
  } cases[] = {
      {"missing", "-", false, 6},
      {"cut short", good.substr(0, good.size() - 7), true, 6},
      {"not an index", "ended=1 score=2125\n", true, 6},
      {"an older one", "korvelin-logbook 1\n" + names[0] + " unchecked " + Closing(0) + "\n", false,
       6},
      {"a flight of its list gone", good, false, 4},
  };
  for (const auto& c : cases) {
    fs::remove(Folder() / "index");
    if (c.index != "-") Write(Folder() / "index", c.index);
    if (c.games == 4) fs::rename(Folder() / names[0], dir / "aside");
    LogbookStore store(Folder());
    ASSERT_TRUE(store.Load()) << c.what << ": " << store.error();
    const std::vector<std::string> notes = store.TakeNotes();
    EXPECT_EQ(notes.size(), c.damagedNote ? 1u : 0u) << c.what;
    if (c.damagedNote) {
      EXPECT_NE(notes[0].find("index"), std::string::npos) << notes[0];
    }
    ASSERT_EQ(store.entries().size(), c.games) << c.what;
    EXPECT_EQ(store.entries()[0].file, names[2]) << c.what;
    const auto rebuilt = hosts::flight::ReadIndex(ReadFile(Folder() / "index"));
    ASSERT_TRUE(rebuilt) << c.what;
    EXPECT_EQ(rebuilt->size(), c.games) << c.what;
    if (c.games == 4) fs::rename(dir / "aside", Folder() / names[0]);
  }
  // A flight found in the folder but not in the index is added to it.
  LogbookStore store(Folder());
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.entries().size(), 6u);
}

TEST_F(LogbookStoreTest, AFlightWrittenAfterTheIndexIsReadAgain) {
  // Killed between the flight's write and the index's: the flight holds a game the index lacks.
  LogbookStore store(Folder());
  const std::string name = store.KeepRun(FlightText({1300}, false), Start(0), "");
  ASSERT_TRUE(store.CheckRun(
      name, {{1, 1 * platform::kCyclesPerSecond, 9 * platform::kCyclesPerSecond, 1300}}));
  const auto indexWritten = fs::last_write_time(Folder() / "index");
  Write(Folder() / name, FlightText({1300, 1275}, false));
  fs::last_write_time(Folder() / name, indexWritten + std::chrono::seconds(1));
  LogbookStore again(Folder());
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(Kept(again), (std::vector<std::string>{name + ".1:1300", name + ".2:1275"}));
  EXPECT_EQ(again.entries()[0].check, Check::AsStored) << "what the index knew stays";
}

TEST_F(LogbookStoreTest, ADamagedFlightIsSetAsideNeverDeleted) {
  LogbookStore store(Folder());
  const std::string good = store.KeepRun(FlightText({75}), Start(0), "");
  const std::string cut = "korvelin-20250314-080100.flight";
  const std::string empty = "korvelin-20250314-080200.flight";
  const std::string gameless = "korvelin-20250314-080300.flight";
  const std::string cutText = FlightText({50}).substr(0, 60) + "x 1\n";
  Write(Folder() / cut, cutText);
  Write(Folder() / empty, "");
  Write(Folder() / gameless, "korvelin-script 3\n1 move 1 1\n");
  Write(Folder() / "notes.txt", "not the logbook's");  // other names are left alone
  fs::create_symlink(Folder() / good, Folder() / "korvelin-20250314-090000.flight");

  ASSERT_TRUE(store.Load()) << store.error();
  const std::vector<std::string> notes = store.TakeNotes();
  ASSERT_EQ(notes.size(), 3u);
  for (const std::string& note : notes) {
    EXPECT_NE(note.find("is damaged"), std::string::npos) << note;
    EXPECT_NE(note.find("set aside as"), std::string::npos) << note;
  }
  ASSERT_EQ(store.entries().size(), 1u) << "a link is no flight of the logbook's";
  EXPECT_EQ(store.entries()[0].file, good);
  EXPECT_EQ(ReadFile(Folder() / "damaged" / cut), cutText);
  EXPECT_TRUE(fs::exists(Folder() / "damaged" / empty));
  EXPECT_TRUE(fs::exists(Folder() / "damaged" / gameless));
  EXPECT_FALSE(fs::exists(Folder() / cut));
  EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
  EXPECT_TRUE(fs::is_symlink(Folder() / "korvelin-20250314-090000.flight"));

  // One of the same name set aside again keeps the first.
  Write(Folder() / cut, "korvelin-script 3\n");
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(ReadFile(Folder() / "damaged" / cut), cutText);
  EXPECT_EQ(ReadFile(Folder() / "damaged" / (cut + ".2")), "korvelin-script 3\n");
}

TEST_F(LogbookStoreTest, AFolderThatRefusesTheFlightIsOneMessageAndTheFlightIsSavedElsewhere) {
  Write(dir / "data", "a file where the folder should be");
  const std::string tmp = (dir / "tmp").string();
  fs::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  LogbookStore store(Folder());
  hosts::window::RunKeeping keeping(store, Start(0), "");
  const std::vector<std::string> rated = keeping.KeepSoFar(FlightText({150}, false));
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0].rfind("the logbook could not keep this game yet (cannot make the logbook "
                           "folder '",
                           0),
            0u)
      << rated[0];
  const hosts::window::FlightKept kept = keeping.Finish(FlightText({150}));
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
  EXPECT_EQ(ReadFile(saved), FlightText({150}));
  ASSERT_FALSE(kept.shown.empty());
  EXPECT_EQ(kept.shown[0].rfind("The logbook could not keep this flight:", 0), 0u);
  for (const std::string& line : kept.shown) EXPECT_LE(line.size(), 72u) << line;

  // With a whole --record file, that is where the flight is.
  hosts::window::RunKeeping recorded(store, Start(0), "/home/pilot/best.flight");
  const hosts::window::FlightKept there = recorded.Finish(FlightText({150}));
  ASSERT_EQ(there.said.size(), 1u);
  EXPECT_NE(there.said[0].find("It is in the recording '/home/pilot/best.flight'."),
            std::string::npos)
      << there.said[0];
}

TEST_F(LogbookStoreTest, AFolderWithoutWriteRightsIsOneMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  LogbookStore store(Folder());
  ASSERT_NE(store.KeepRun(FlightText({75}), Start(0), ""), "");
  ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
  hosts::window::RunKeeping keeping(store, Start(1), "/x/best.flight");
  const hosts::window::FlightKept kept = keeping.Finish(FlightText({150}));
  chmod(Folder().c_str(), 0755);
  EXPECT_FALSE(kept.kept);
  ASSERT_EQ(kept.said.size(), 1u) << kept.said[0];
  EXPECT_NE(kept.said[0].find("Permission denied"), std::string::npos) << kept.said[0];
  EXPECT_EQ(FlightsIn(Folder()).size(), 1u);
}

TEST_F(LogbookStoreTest, EachGameOfARunIsKeptAsItIsRatedWithItsOwnRank) {
  for (int n = 0; n < 5; ++n) {
    LogbookStore store(Folder());
    store.KeepRun(FlightText({100 * n}), Start(n), "");
  }
  LogbookStore store(Folder());
  hosts::window::RunKeeping keeping(store, Start(10), "");
  const std::string path = (Folder() / "korvelin-20250314-081000.flight").string();
  EXPECT_EQ(keeping.KeepSoFar(FlightText({1300}, false)),
            std::vector<std::string>{"game 1 is in the logbook, this game: 1300 points, 1st best "
                                     "of 6 games: '" +
                                     path + "'"});
  EXPECT_EQ(keeping.KeepSoFar(FlightText({1300, 325}, false)),
            std::vector<std::string>{"game 2 is in the logbook, this game: 325 points, 3rd best "
                                     "of 7 games: '" +
                                     path + "'"});
  const hosts::window::FlightKept kept = keeping.Finish(FlightText({1300, 325}));
  EXPECT_TRUE(kept.kept);
  EXPECT_EQ(kept.said, std::vector<std::string>{"this flight's games are in the logbook: '" + path +
                                                "' (korvelin --logbook lists them)"});
  const std::vector<std::string> shown = keeping.Shown();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], "this game: 325 points, 3rd best of 7 games");
  EXPECT_EQ(shown[1], ">   1  2025-03-14 08:10  game 1     1300  LOOKING SHARP CAPTAIN");
  EXPECT_EQ(shown[3], ">   3  2025-03-14 08:10  game 2      325  NOT BAD ROOKIE");
  EXPECT_EQ(shown[4], "    4  2025-03-14 08:03  game 1      300  NOT BAD ROOKIE");
}

/// Runs --logbook with `options` on the logbook in `folder`; `answer` is the player's, or
/// nothing when there is no terminal. Its status, standard output and error.
struct CommandRun {
  int status;
  std::string out, err;
  std::vector<std::string> asked;
};
CommandRun RunCommand(const hosts::window::CommandLine& options, const fs::path& folder,
                      std::optional<bool> answer = std::nullopt) {
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  LogbookStore s(folder);
  CommandRun run;
  run.status = hosts::window::RunLogbookCommand(options, s, outFile, errFile,
                                                [&](const std::string& question) {
                                                  run.asked.push_back(question);
                                                  return answer;
                                                });
  for (auto [file, text] : {std::pair{outFile, &run.out}, std::pair{errFile, &run.err}}) {
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) *text += static_cast<char>(c);
    std::fclose(file);
  }
  return run;
}

TEST_F(LogbookStoreTest, TheListingAndClearAskedOrSaidWithYes) {
  LogbookStore store(Folder());
  store.KeepRun(FlightText({75}), Start(0), "");
  store.KeepRun(FlightText({150, 0}), Start(1), "");
  Write(Folder() / "notes.txt", "not the logbook's");
  fs::create_directories(Folder() / "damaged");
  Write(Folder() / "damaged" / "korvelin-20250314-090000.flight", "cut");
  hosts::window::CommandLine options;
  options.logbook = true;
  CommandRun run = RunCommand(options, Folder());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "The logbook in '" + Folder().string() +
                         "': 3 games of 2 flights, best first\n"
                         "    1  2025-03-14 08:01  game 1      150  NOT BAD ROOKIE\n"
                         "    2  2025-03-14 08:00  game 1       75  GET YOUR EYES CHECKED ROOKIE!\n"
                         "    3  2025-03-14 08:01  game 2        0  GET YOUR EYES CHECKED ROOKIE! "
                         "(last)\n"
                         "korvelin --replay best:N watches the Nth best of them from its "
                         "take-off, --replay last the last.\n");

  options.clearLogbook = true;
  const std::string question = "Remove all 3 games from the logbook in '" + Folder().string() +
                               "'? This cannot be undone. [y/N] ";
  run = RunCommand(options, Folder());  // no terminal
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.asked, std::vector<std::string>{question});
  EXPECT_EQ(run.err,
            "korvelin: --logbook --clear removes every kept game: with no terminal to ask on, it "
            "needs --yes\n");
  run = RunCommand(options, Folder(), false);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "The logbook is left as it was.\n");
  EXPECT_EQ(FlightsIn(Folder()).size(), 2u);
  run = RunCommand(options, Folder(), true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "The logbook is cleared: 3 games removed from '" + Folder().string() + "'.\n");
  EXPECT_EQ(FlightsIn(Folder()).size(), 0u);
  EXPECT_FALSE(fs::exists(Folder() / "index"));
  EXPECT_FALSE(fs::exists(Folder() / "damaged"));
  EXPECT_TRUE(fs::exists(Folder() / "notes.txt")) << "only the logbook's own files go";

  store.KeepRun(FlightText({75}), Start(0), "");
  options.yes = true;
  run = RunCommand(options, Folder());
  EXPECT_TRUE(run.asked.empty()) << "--yes asks nothing";
  EXPECT_EQ(run.out, "The logbook is cleared: 1 game removed from '" + Folder().string() + "'.\n");

  options.clearLogbook = options.yes = false;
  run = RunCommand(options, Folder());
  EXPECT_EQ(run.out, "The logbook is empty: no game is kept in '" + Folder().string() + "' yet.\n");
}

/// Whether the process `pid` has the file `path` open (Linux's /proc names each descriptor's file).
bool HasOpen(pid_t pid, const fs::path& path) {
  std::error_code ec;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code readError;
    if (fs::read_symlink(it->path(), readError) == path) return true;
  }
  return false;
}

/// Waits up to a minute for `done`, asking again every few milliseconds.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// A window's run in a process of its own: its first game kept as it is rated, then its whole
/// flight `text` as it ends, started at `start`. Exits 0 when the flight is in the logbook or
/// saved elsewhere, as it says, else 1.
pid_t KeepInAProcess(const fs::path& folder, const std::string& text, const StartTime& start) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  LogbookStore store(folder);
  hosts::window::RunKeeping keeping(store, start, "");
  keeping.KeepSoFar(text);
  const hosts::window::FlightKept kept = keeping.Finish(text);
  const bool saved = kept.kept || (kept.said.size() == 1 &&
                                   kept.said[0].find("It is saved as") != std::string::npos);
  _exit(saved ? 0 : 1);
}

/// The exit status of the process `pid` once it ended.
int StatusOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(LogbookStoreTest, TwoWindowsEndingInTheSameSecondKeepBothFlights) {
  // The first window's rename of its flight is held while the second ends: in the logbook the
  // second waits for the lock the first holds; with the logbook refused, both save their flight
  // into the temporary folder under a name each claims.
  const std::string tmp = (dir / "tmp").string();
  const struct {
    const char* what;
    bool refused;  // a file where the logbook's folder would be made
  } cases[] = {{"in the logbook", false}, {"saved elsewhere", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "data");
    fs::remove_all(tmp);
    fs::remove_all(dir / "gate");
    fs::create_directories(tmp);
    fs::create_directories(dir / "gate");
    if (c.refused) Write(dir / "data", "a file where the folder should be");
    setenv("TMPDIR", tmp.c_str(), 1);
    testing_support::HoldFirstRename(dir / "gate", "korvelin-20250314-");
    const pid_t first = KeepInAProcess(Folder(), FlightText({1300}), Start(0));
    ASSERT_TRUE(WaitFor([&] { return testing_support::RenameHeld(dir / "gate"); }));
    const pid_t second = KeepInAProcess(Folder(), FlightText({75}), Start(0));
    testing_support::StopHoldingRenames();
    if (c.refused) {
      EXPECT_EQ(StatusOf(second), 0);
    } else {
      // The second waits on the lock (its file open) while the first holds it.
      EXPECT_TRUE(WaitFor([&] { return HasOpen(second, Folder() / "lock"); }));
    }
    testing_support::ReleaseRename(dir / "gate");
    EXPECT_EQ(StatusOf(first), 0);
    if (!c.refused) {
      EXPECT_EQ(StatusOf(second), 0);
    }
    unsetenv("TMPDIR");

    const fs::path kept = c.refused ? fs::path(tmp) : Folder();
    EXPECT_EQ(FlightsIn(kept), (std::set<std::string>{"korvelin-20250314-080000.flight",
                                                      "korvelin-20250314-080000-2.flight"}));
    std::multiset<std::string> texts;
    for (const std::string& name : FlightsIn(kept)) texts.insert(ReadFile(kept / name));
    EXPECT_EQ(texts, (std::multiset<std::string>{FlightText({1300}), FlightText({75})}));
    if (c.refused) continue;
    EXPECT_FALSE(fs::exists(Folder() / "damaged"));
    LogbookStore store(Folder());
    ASSERT_TRUE(store.Load()) << store.error();
    EXPECT_TRUE(store.TakeNotes().empty());
    ASSERT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.entries()[0].score, 1300);
    EXPECT_EQ(store.entries()[1].score, 75);
  }
}

TEST_F(LogbookStoreTest, AFlightIsSetAsideOnlyWhenItStillDoesNotReadUnderTheLock) {
  // --verify read a flight as damaged; by the time it is set aside another korvelin may have
  // written it anew or removed it.
  const struct {
    const char* what;
    const char* now;  // the flight's text when it is set aside; null: removed
    bool setAside;
  } cases[] = {
      {"written anew", "whole", false},
      {"removed", nullptr, false},
      {"still damaged", "korvelin-script 3\nx\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "data");
    LogbookStore store(Folder());
    const std::string name = store.KeepRun(FlightText({75}), Start(0), "");
    store.KeepRun(FlightText({150}), Start(1), "");
    ASSERT_TRUE(store.Load());
    if (c.now == nullptr) {
      fs::remove(Folder() / name);
    } else if (std::string(c.now) != "whole") {
      Write(Folder() / name, c.now);
    }
    store.SetAsideDamaged(name, "it was cut short");
    EXPECT_EQ(fs::exists(Folder() / "damaged" / name), c.setAside);
    EXPECT_EQ(fs::exists(Folder() / name), c.now != nullptr && !c.setAside);
    const std::vector<std::string> notes = store.TakeNotes();
    EXPECT_EQ(notes.size(), c.setAside ? 1u : 0u);
    EXPECT_EQ(store.entries().size(), c.now != nullptr && !c.setAside ? 2u : 1u);
  }
}

/// Every file under `folder` (links not followed) with its kind and, for a file, its text: what a
/// test holds unchanged.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name] = "folder";
    } else {
      tree[name] = ReadFile(it->path());
    }
  }
  return tree;
}

TEST_F(LogbookStoreTest, WhatIsNotTheLogbooksOwnFileIsLeftAloneAndNamed) {
  const std::string flightName = "korvelin-20250314-090000.flight";
  const struct {
    const char* what;
    std::string name;   // in the logbook folder
    bool folder;        // a folder (holding a file) there, else a link to the outside file
    const char* named;  // its words in the line that names it
  } cases[] = {
      {"the index a link", "index", false, "a symbolic link"},
      {"the index a folder", "index", true, "a folder"},
      {"a flight a link", flightName, false, "a symbolic link"},
      {"a flight a folder", flightName, true, "a folder"},
      {"damaged/ a link", "damaged", false, "a symbolic link"},
      {"a set-aside flight a link", "damaged/" + flightName, false, "a symbolic link"},
      {"a set-aside flight a folder", "damaged/" + flightName + ".2", true, "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "data");
    fs::remove_all(dir / "outside");
    // Outside the logbook: a file that reads as a flight, and a folder of the player's.
    fs::create_directories(dir / "outside" / "folder");
    Write(dir / "outside" / "victim.flight", FlightText({2125}));
    Write(dir / "outside" / "folder" / "own.txt", "the player's own");
    {
      LogbookStore store(Folder());
      ASSERT_NE(store.KeepRun(FlightText({75}), Start(0), ""), "") << store.error();
    }
    if (c.name.starts_with("damaged/")) fs::create_directories(Folder() / "damaged");
    fs::remove(Folder() / c.name);  // the index
    if (c.folder) {
      fs::create_directories(Folder() / c.name);
      Write(Folder() / c.name / "inside.txt", "kept");
    } else {
      fs::create_symlink(
          c.name == "damaged" ? dir / "outside" / "folder" : dir / "outside" / "victim.flight",
          Folder() / c.name);
    }
    // A damaged flight to set aside, while damaged/ may not be the logbook's.
    const std::string cut = "korvelin-20250314-091000.flight";
    Write(Folder() / cut, "korvelin-script 3\nx\n");
    const auto outside = Tree(dir / "outside");
    const std::string line =
        "Left alone, not the logbook's own files: '" + c.name + "' (" + c.named + ").\n";

    hosts::window::CommandLine options;
    options.logbook = true;
    CommandRun run = RunCommand(options, Folder());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with(line)) << run.out;
    EXPECT_NE(run.out.find("1 game of 1 flight"), std::string::npos) << run.out;
    {
      LogbookStore store(Folder());
      ASSERT_NE(store.KeepRun(FlightText({150}), Start(1), ""), "") << store.error();
      EXPECT_EQ(store.entries().size(), 2u);
    }
    EXPECT_EQ(fs::exists(Folder() / cut), c.name == "damaged") << "set aside only into damaged/";
    options.clearLogbook = options.yes = true;
    run = RunCommand(options, Folder());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "The logbook is cleared: 2 games removed from '" + Folder().string() + "'.\n" + line);
    EXPECT_EQ(Tree(dir / "outside"), outside) << "nothing outside read into, written or removed";
    EXPECT_EQ(fs::symlink_status(Folder() / c.name).type(),
              c.folder ? fs::file_type::directory : fs::file_type::symlink)
        << "left where it was";
    if (c.folder) {
      EXPECT_EQ(ReadFile(Folder() / c.name / "inside.txt"), "kept");
    }
    EXPECT_EQ(FlightsIn(Folder()).size(), c.name == flightName ? 1u : 0u);
  }
}

TEST_F(LogbookStoreTest, ALinkedLogbookFolderIsTheLogbookElsewhereAndALinkedLockIsRefused) {
  // The player keeps the logbook on another disk: the folder a link to it.
  fs::create_directories(dir / "disk" / "flights");
  fs::create_directories(Folder().parent_path());
  fs::create_directory_symlink(dir / "disk" / "flights", Folder());
  {
    LogbookStore store(Folder());
    ASSERT_NE(store.KeepRun(FlightText({75}), Start(0), ""), "") << store.error();
  }
  EXPECT_EQ(FlightsIn(dir / "disk" / "flights").size(), 1u);
  LogbookStore store(Folder());
  ASSERT_TRUE(store.Load()) << store.error();
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_TRUE(store.leftAlone().empty());
  EXPECT_EQ(store.Clear(), 1);
  EXPECT_TRUE(fs::is_symlink(Folder())) << "the link stays";
  EXPECT_TRUE(fs::is_empty(dir / "disk" / "flights") ||
              FlightsIn(dir / "disk" / "flights").empty());

  // A lock that is a link is no lock: one line, and its target untouched.
  Write(dir / "victim", "the player's own");
  fs::create_symlink(dir / "victim", dir / "disk" / "flights" / "lock.new");
  fs::rename(dir / "disk" / "flights" / "lock.new", dir / "disk" / "flights" / "lock");
  LogbookStore locked(Folder());
  EXPECT_FALSE(locked.Load());
  EXPECT_EQ(locked.error(),
            "cannot lock '" + (Folder() / "lock").string() + "': it is not a regular file");
  EXPECT_EQ(ReadFile(dir / "victim"), "the player's own");
}

/// Two real games, flown once for the tests that need them.
const TwoGames& Flown() {
  static const TwoGames flown = FlyTwoGames();
  return flown;
}

TEST_F(LogbookStoreTest, TwoRealGamesOfARunAreKeptAsEachIsRatedTheBetterFirst) {
  LogbookStore store(Folder());
  hosts::window::RunKeeping keeping(store, Start(0), "");
  std::vector<std::string> said;
  const TwoGames flown = FlyTwoGames([&](const std::string& soFar) {
    for (std::string& line : keeping.KeepSoFar(soFar)) said.push_back(line);
  });
  ASSERT_EQ(flown.games.size(), 2u) << flown.text;
  EXPECT_EQ(flown.games[0].score, 75);
  EXPECT_EQ(flown.games[1].score, 0);
  EXPECT_EQ(flown.text, Flown().text) << "the same input flies the same games";
  const std::string path = store.PathOf("korvelin-20250314-080000.flight").string();
  EXPECT_EQ(
      said,
      (std::vector<std::string>{
          "game 1 is in the logbook, this game: 75 points, 1st best of 1 game: '" + path + "'",
          "game 2 is in the logbook, this game: 0 points, 2nd best of 2 games: '" + path + "'"}));
  // The flight as the first rating left it holds the first game whole.
  ASSERT_TRUE(keeping.Finish(flown.text).kept);
  std::istringstream in(flown.text);
  const hosts::flight::ParsedScript whole = hosts::flight::ParseScript(in);
  ASSERT_TRUE(store.CheckRun(keeping.file(), hosts::window::WindowReplayUnseen(whole).games));
  EXPECT_EQ(Kept(store),
            (std::vector<std::string>{keeping.file() + ".1:75", keeping.file() + ".2:0"}));
  for (const hosts::flight::LogbookEntry& e : store.entries())
    EXPECT_EQ(e.check, Check::AsStored) << e.game;
  EXPECT_EQ(keeping.Shown()[0], "this game: 0 points, 2nd best of 2 games");
}

TEST_F(LogbookStoreTest, VerifyReplaysEachFlightAndMarksTheGameThatEndsOtherwise) {
  LogbookStore store(Folder());
  const std::string honest = store.KeepRun(Flown().text, Start(0), "");
  // The same flight with a first game its replay does not give.
  std::string forged = Flown().text;
  const std::size_t line = forged.find(" game 1 ");
  forged.replace(forged.find(" score 75 ", line), 10, " score 2125 ");
  const std::string boasted = store.KeepRun(forged, Start(1), "");
  ASSERT_EQ(store.entries()[0].file, boasted);

  hosts::window::CommandLine options;
  options.logbook = options.verifyLogbook = true;
  const CommandRun run = RunCommand(options, Folder());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("korvelin: '" + store.PathOf(boasted).string() +
                              "': game 1 ended otherwise: 75 points rated at ",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.out.find("game 1   (replay differs)"), std::string::npos) << run.out;

  LogbookStore after(Folder());
  ASSERT_TRUE(after.Load());
  ASSERT_EQ(after.entries().size(), 4u);
  for (const hosts::flight::LogbookEntry& e : after.entries()) {
    const bool forgedGame = e.file == boasted && e.game == 1;
    EXPECT_EQ(e.check, forgedGame ? Check::Otherwise : Check::AsStored) << e.file << e.game;
  }
}

TEST_F(LogbookStoreTest, AnOlderLogbookIsConvertedByReplayingItsFlights) {
  // A logbook as the build before games were kept made it: version 2 flights, one of a run of
  // two games kept by its last, the index of a line a flight.
  const std::string older = AsAnOlderFlight(Flown().text);
  ASSERT_EQ(older.find(" game "), std::string::npos);
  const std::string run = "korvelin-20250314-080000.flight";
  const std::string forged = "korvelin-20250314-100000.flight";
  fs::create_directories(Folder());
  Write(Folder() / run, older);
  std::string forgedText = older;
  forgedText.replace(forgedText.rfind("score=0"), 7, "score=2125");
  Write(Folder() / forged, forgedText);
  const std::string index =
      "korvelin-logbook 1\n"
      "# NAME CHECK CLOSING-LINE, best first; rebuilt from the flights when "
      "damaged\n" +
      forged + " unchecked " + forgedText.substr(forgedText.rfind("# ") + 2) + run + " as-stored " +
      Flown().closingLine + "\n";
  Write(Folder() / "index", index);

  // While a game runs nothing can replay: the older flights are left as they are.
  {
    LogbookStore busy(Folder());
    ASSERT_NE(busy.KeepRun(FlightText({25}), Start(200), ""), "");
    EXPECT_EQ(busy.entries().size(), 1u);
    EXPECT_TRUE(fs::exists(Folder() / run));
    EXPECT_TRUE(fs::exists(Folder() / forged));
  }
  LogbookStore store(Folder());
  store.SetReplayer(hosts::window::WindowReplayUnseen);
  ASSERT_TRUE(store.Load()) << store.error();
  EXPECT_EQ(store.TakeNotes(),
            std::vector<std::string>{"the logbook's 2 older flights were converted: their games "
                                     "were found by replaying them"});
  // The forged flight's games, whose replay differs, rank below the others.
  EXPECT_EQ(Kept(store),
            (std::vector<std::string>{run + ".1:75", "korvelin-20250314-112000.flight.1:25",
                                      run + ".2:0", forged + ".1:75", forged + ".2:0"}));
  for (const hosts::flight::LogbookEntry& e : store.entries()) {
    if (e.file == run) {
      EXPECT_EQ(e.check, Check::AsStored) << e.game;
    }
    if (e.file == forged) {
      EXPECT_EQ(e.check, Check::Otherwise) << e.game;
    }
  }
  EXPECT_TRUE(ReadFile(Folder() / "index").starts_with("korvelin-logbook 2\n"));
  EXPECT_EQ(ReadFile(Folder() / run), older) << "the flight itself stays as it was";
  // Converted once: the next load reads the index alone.
  LogbookStore next(Folder());
  ASSERT_TRUE(next.Load());
  EXPECT_TRUE(next.TakeNotes().empty());
  EXPECT_EQ(Kept(next), Kept(store));
}

/// The emulated seconds of a closing line ("... seconds=1205.000093 ..."), -1 without them.
double SecondsOfClosing(const std::string& line) {
  const std::size_t at = line.find("seconds=");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + 8));
}

TEST_F(LogbookStoreTest, AHostileFlightIsJudgedByABoundedRunAndNeverRankedFirst) {
  // Small flights that claim what they never flew: an end or a result far past their last input
  // (at 5 s), a score. Each is judged by a run that stops at most kLongestUnseenRunOn past its
  // last input, and its games rank as that run found them, below the real ones.
  const double bound = 5 + platform::SecondsOf(hosts::flight::kLongestUnseenRunOn);
  const std::string input = "start 12:00:00\nmouse on\n5 move 250 95\n";
  const std::string far = "1000000 game 1 from 6 score 2125 rated\n";
  const std::string claim =
      " end  # ended=1 status=0 seconds=1000001.000000 phase=ClosingScreen score=2125\n";
  const struct {
    const char* what;
    std::string text;
    double stopsBy;  // the emulated seconds its run reaches, at most
  } cases[] = {
      {"an older flight's end line far past its input",
       "korvelin-script 2\n" + input + "1000001" + claim, bound + 1},
      {"a result line far past its input, no end line", "korvelin-script 3\n" + input + far,
       bound + 1},
      {"a result line and an end line far past it",
       "korvelin-script 3\n" + input + far + "1000001" + claim, bound + 1},
      {"a result line claiming a score it never flew",
       "korvelin-script 3\n" + input +
           "9 game 1 from 6 score 2125 rated\n10 end  # ended=1 status=0 seconds=10.000000 "
           "phase=ClosingScreen score=2125\n",
       11},
  };
  const std::string hostile = "korvelin-20250314-090000.flight";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    const hosts::flight::ParsedScript flight = hosts::flight::ParseScript(in);
    ASSERT_FALSE(flight.error) << flight.error->Message();
    // Where the unseen run the conversion and --verify judge it by stops.
    const double stopped = SecondsOfClosing(hosts::window::WindowReplayUnseen(flight).closingLine);
    EXPECT_GT(stopped, 5);
    EXPECT_LT(stopped, c.stopsBy);

    // The conversion: the flight found beside a logbook of one real run.
    fs::remove_all(Folder());
    LogbookStore keeping(Folder());
    const std::string real = keeping.KeepRun(Flown().text, Start(0), "");
    ASSERT_NE(real, "") << keeping.error();
    Write(Folder() / hostile, c.text);
    LogbookStore store(Folder());
    store.SetReplayer(hosts::window::WindowReplayUnseen);
    ASSERT_TRUE(store.Load()) << store.error();
    ASSERT_FALSE(store.entries().empty());
    EXPECT_EQ(store.entries()[0].file, real);
    for (const hosts::flight::LogbookEntry& e : store.entries()) {
      if (e.file == hostile) {
        EXPECT_EQ(e.check, Check::Otherwise) << e.game;
      }
    }

    // --logbook --verify replays it again, bounded, and says so.
    hosts::window::CommandLine options;
    options.logbook = options.verifyLogbook = true;
    const CommandRun run = RunCommand(options, Folder());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(store.PathOf(hostile).string()), std::string::npos) << run.err;
    EXPECT_EQ(c.stopsBy > 11,
              run.err.find("judged by a run stopped at 1205 s") != std::string::npos)
        << run.err;
    const std::vector<std::string> listed = testing_support::Lines(run.out);
    ASSERT_GE(listed.size(), 2u) << run.out;
    EXPECT_TRUE(listed[1].starts_with("    1  2025-03-14 08:00  game 1       75")) << run.out;

    // korvelin-sim --verify runs it as far as the bound, not to what it claims.
    const testing_support::SimRun sim = Sim("--verify", c.text);
    EXPECT_EQ(sim.status, 1) << sim.err;
    const double simStopped = SecondsOfClosing(sim.out);
    EXPECT_GT(simStopped, 5) << sim.out;
    EXPECT_LT(simStopped, c.stopsBy) << sim.out;
  }
}

TEST_F(LogbookStoreTest, AnOlderLogbookConvertedByTwoAtOnceWaitsForNeitherReplay) {
  // An older logbook of two flights, converted by one korvelin while, during its first replay,
  // a second converts it too and a window keeps a game: neither waits for the first's replays.
  const std::string older = AsAnOlderFlight(Flown().text);
  fs::create_directories(Folder());
  Write(Folder() / "korvelin-20250314-080000.flight", older);
  Write(Folder() / "korvelin-20250314-090000.flight", older);
  Write(Folder() / "index", "korvelin-logbook 1\n");
  bool meanwhile = false;
  LogbookStore first(Folder());
  first.SetReplayer([&](const hosts::flight::ParsedScript& flight) {
    if (!meanwhile) {
      meanwhile = true;
      LogbookStore second(Folder());
      second.SetReplayer(hosts::window::WindowReplayUnseen);
      EXPECT_TRUE(second.Load()) << second.error();
      EXPECT_EQ(second.entries().size(), 4u);
      LogbookStore window(Folder());
      EXPECT_NE(window.KeepRun(FlightText({1500}), Start(61), ""), "") << window.error();
      EXPECT_EQ(window.entries().size(), 5u);
    }
    return hosts::window::WindowReplayUnseen(flight);
  });
  ASSERT_TRUE(first.Load()) << first.error();
  EXPECT_TRUE(meanwhile);
  EXPECT_EQ(Kept(first),
            (std::vector<std::string>{
                "korvelin-20250314-090100.flight.1:1500", "korvelin-20250314-080000.flight.1:75",
                "korvelin-20250314-090000.flight.1:75", "korvelin-20250314-080000.flight.2:0",
                "korvelin-20250314-090000.flight.2:0"}));
  EXPECT_TRUE(ReadFile(Folder() / "index").starts_with("korvelin-logbook 2\n"));
}

TEST_F(LogbookStoreTest, ReplayNamesTheLogbooksGamesUnlessAFileIsMeant) {
  LogbookStore store(Folder());
  const std::string low = store.KeepRun(FlightText({75}), Start(0), "");
  const std::string high = store.KeepRun(FlightText({1500, 50}), Start(1), "");
  const std::string middle = store.KeepRun(FlightText({500}), Start(5), "");
  const fs::path here = fs::current_path();
  fs::create_directories(dir / "here");
  fs::current_path(dir / "here");
  Write("last", "a file named last");
  const struct {
    const char* asked;
    std::string path;  // "" when refused
    int game;          // the game named, 0 for a file
    const char* complaint;
  } cases[] = {
      {"best", store.PathOf(high).string(), 1, ""},
      {"best:1", store.PathOf(high).string(), 1, ""},
      {"best:3", store.PathOf(low).string(), 1, ""},
      {"best:4", store.PathOf(high).string(), 2, ""},
      {"last", "last", 0, ""},  // the file here wins
      {"./best", "./best", 0, ""},
      {"my.flight", "my.flight", 0, ""},
      {"best:5", "", 0, "--replay 'best:5': the logbook keeps 4 games, so best:1 to best:4"},
      {"best:00001", store.PathOf(high).string(), 1, ""},
      {"best:99999", "", 0,
       "--replay 'best:99999': the logbook keeps 4 games, so best:1 to best:4"},
      {"best:-1", "", 0, "--replay best:N wants a rank N from 1 on, not 'best:-1'"},
      {"best:0x1", "", 0, "--replay best:N wants a rank N from 1 on, not 'best:0x1'"},
      {"best:0", "", 0, "--replay best:N wants a rank N from 1 on, not 'best:0'"},
      {"best:x", "", 0, "--replay best:N wants a rank N from 1 on, not 'best:x'"},
      {"best:", "", 0, "--replay best:N wants a rank N from 1 on, not 'best:'"},
  };
  for (const auto& c : cases) {
    hosts::window::ReplayAsked replay;
    LogbookStore s(Folder());
    EXPECT_EQ(hosts::window::ResolveReplay(c.asked, s, replay), c.complaint) << c.asked;
    if (c.path == "") continue;
    EXPECT_EQ(replay.path, c.path) << c.asked;
    EXPECT_EQ(replay.game ? replay.game->game : 0, c.game) << c.asked;
  }
  fs::remove("last");
  hosts::window::ReplayAsked replay;
  LogbookStore s(Folder());
  EXPECT_EQ(hosts::window::ResolveReplay("last", s, replay), "");
  EXPECT_EQ(replay.path, store.PathOf(middle).string());
  LogbookStore empty(dir / "nowhere");
  EXPECT_EQ(
      hosts::window::ResolveReplay("best", empty, replay),
      "--replay 'best': the logbook in '" + (dir / "nowhere").string() + "' keeps no game yet");
  fs::current_path(here);
}

}  // namespace
