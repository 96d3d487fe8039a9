// korvelin-sim end to end: its command line, script, snapshots, trace and closing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "game/flow/game.h"
#include "sim_folder.h"
#include "test_host.h"

namespace {

using testing_support::Lines;
using testing_support::PhaseLine;
using testing_support::ReadFile;
using testing_support::SimRun;
namespace fs = std::filesystem;

class SimTest : public testing_support::SimFolderTest {};

TEST_F(SimTest, WithoutAMouseTheMessageStandsAtRows10_13_14FromColumn15) {
  const SimRun run = Sim("--no-mouse");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = Lines(ReadFile(dir / "final.txt"));
  ASSERT_EQ(rows.size(), 25u);
  // Rows count from 1 in the test's name and from 0 here, so rows[9] is row 10, and 14 spaces put
  // the first character in column 15. The comparison is exact, so a blank after the text would
  // fail too.
  EXPECT_EQ(rows[9], std::string(14, ' ') + "SORRY COMMANDER ................ MOUSE NOT INSTALLED");
  EXPECT_EQ(rows[12], std::string(14, ' ') + "        PLEASE CHECK MOUSE AND MOUSE-DRIVER");
  EXPECT_EQ(rows[13], std::string(14, ' ') + "            INSTALLATION THEN TRY AGAIN");
  for (int r : {0, 8, 10, 11, 14, 24}) EXPECT_EQ(rows[r], "") << "row " << r + 1;
  const auto state = Json("final");
  EXPECT_EQ(state["screen"], "text");
  EXPECT_EQ(state["exitStatus"], 0);
  EXPECT_EQ(state["state"]["mouseStatus"], 0);
  // The program ends while the text screen is up, so there are no graphics pixels to write.
  EXPECT_FALSE(fs::exists(dir / "final.pix"));
  // The whole closing line has to match: ended=1 says the program stopped by itself, and the
  // leading 0 of the seconds says it did so within the first emulated second, with no input.
  EXPECT_TRUE(std::regex_match(
      run.out, std::regex("ended=1 status=0 seconds=0\\.[0-9]{6} phase=NoMouseMessage score=0\n")))
      << run.out;
}

// Caps lock, num lock, shift, ctrl or alt in force at 0.5 s keeps Esc from ending the program,
// while scroll lock does not. The last row lets go of alt at 0.2 s, which shows that only the
// state at the key press counts.
TEST_F(SimTest, EscEndsThroughTheClosingNoticeButNotWithALockOrModifier) {
  struct {
    std::string before;
    bool ends;
  } cases[] = {{"", true},
               {"0 lock caps on\n", false},
               {"0 lock num on\n", false},
               {"0 lock scroll on\n", true},
               {"0 hold shift on\n", false},
               {"0 hold ctrl on\n", false},
               {"0 hold alt on\n", false},
               {"0 hold alt on\n0.2 hold alt off\n", true}};
  for (const auto& c : cases) {
    const SimRun run = Sim("--limit 8", c.before + "0.5 key esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Finding the text at position 0 makes this a test of how the line starts. A run in which Esc
    // had no effect goes on to the 8 s limit and reports ended=0, still with status 0.
    EXPECT_EQ(run.out.rfind(c.ends ? "ended=1 status=0" : "ended=0", 0), 0u) << c.before << run.out;
    if (c.ends) {
      EXPECT_NE(run.out.find("phase=ClosingScreen"), std::string::npos);
      EXPECT_NE(ReadFile(dir / "final.txt").find("Fly again soon."), std::string::npos);
    }
  }
}

TEST_F(SimTest, AHeldEscRunsTheClosingScreenOnce) {
  std::string script;
  // Twenty key presses 10 ms apart, from 0.50 to 0.69 s, stand for the repeats of a held key. The
  // start at 50 keeps two decimals in each time; a single digit would turn 0.05 into 0.5 and put
  // the script out of order.
  for (int i = 0; i < 20; ++i) script += "0." + std::to_string(50 + i) + " key esc\n";
  const SimRun run = Sim("--trace " + (dir / "trace").string(), script);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string trace = ReadFile(dir / "trace");
  int handlerRuns = 0;
  // The trace gets a line for each run of the handler, so a second start of the closing screen
  // would show here even if the final picture looked the same.
  for (const auto& line : Lines(trace))
    if (line.find(" handler ClosingScreen") != std::string::npos) ++handlerRuns;
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_NE(trace.find(" trap escapeTrap Off"), std::string::npos);
  // A trace line starts with its time, which is cut off at the first space so that only the event
  // is compared. The exit has to be the very last event.
  EXPECT_EQ(Lines(trace).back().substr(Lines(trace).back().find(' ')), " exit 0");
}

TEST_F(SimTest, ClosingTheWindowGoesToTheClosingScreenWhateverTheLocks) {
  // Caps lock would stop Esc, as the table of the Esc test shows, so reaching the closing screen
  // here proves that quit does not go through the same check.
  const SimRun run = Sim("", "0 lock caps on\n1.25 quit\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("ended=1 status=0", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("phase=ClosingScreen"), std::string::npos);
}

TEST_F(SimTest, SnapshotsCarryThePictureThePixelsAndTheState) {
  const SimRun run = Sim("--limit 5 --start 23:00:00", "4.5 snap shown\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The script asks for the snapshot named shown only; the final files are written at the end of
  // the run without being asked for.
  for (const char* file : {"shown.png", "shown.pix", "shown.json", "final.png", "final.json"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  const auto pix = Lines(ReadFile(dir / "shown.pix"));
  // The .pix file is text with a line for each of the 200 screen rows and a character for each of
  // the 640 pixels. The row count is asserted first, as the loop would pass on an empty file.
  ASSERT_EQ(pix.size(), 200u);
  for (const auto& row : pix) ASSERT_EQ(row.size(), 640u);
  const auto state = Json("shown");
  EXPECT_NEAR(state["seconds"].get<double>(), 4.5, 0.01);
  // The timer counts seconds since midnight: a start at 23:00:00 is 82800, and the snapshot at 4.5
  // s reads about 82804.5. The tolerance is there because a snapshot is taken near its time, not
  // exactly at it.
  EXPECT_NEAR(state["timer"].get<double>(), 23 * 3600 + 4.5, 0.01);
  EXPECT_EQ(state["screen"], "graphics");
  EXPECT_EQ(state["traps"]["escapeTrap"]["state"], "On");
  EXPECT_EQ(state["traps"]["escapeTrap"]["pending"], false);
  for (const char* key : {"phase", "activePage", "visualPage", "foreground", "background",
                          "cursorShown", "mouse", "soundQueue"})
    EXPECT_TRUE(state.contains(key)) << key;
  EXPECT_EQ(state["mouse"]["limits"].size(), 4u);
  EXPECT_EQ(state["state"]["cursorRecord"].get<std::string>().size(), 132u);
  EXPECT_FALSE(state.contains("exitStatus")) << "the program had not ended";
  // Only the whole seconds are compared, since the run may stop a little after its limit.
  EXPECT_EQ(run.out.rfind("ended=0 status=0 seconds=5.", 0), 0u) << run.out;
}

TEST_F(SimTest, ThePhaseRuleSnapsAtTheFirstMouseReadAfterEachEntry) {
  // Two clicks, at 5 and 7 s, take the game from the title menu into a sortie, which the row about
  // the random waits needs.
  const std::string takeOff =
      "5 move 250 95\n5.1 press left\n5.2 release left\n7 press right\n"
      "7.1 release right\n";
  const struct {
    std::string script;
    int limit;
    int snapshots;      // NAME-1 to NAME-n; -1: one for each entry the trace shows
    std::string shown;  // the phase each snapshot shows
  } cases[] = {
      // The title menu opens at 3.5 s; its first mouse read is the panel's.
      {"0 on TitleMenu snap shot\n", 8, 1, flow::phase::kAwaitPanelChoice},
      // A rule holds from its time on: the opening at 3.5 s came before it.
      {"5 on TitleMenu snap shot\n", 8, 0, ""},
      // Every wait of the sorties reads the mouse at once: one snapshot for each.
      {"0 on RandomWait snap shot\n" + takeOff, 90, -1, flow::phase::kRandomWait},
      // No mouse read follows the closing screen's entry: no snapshot.
      {"0 on ClosingScreen snap shot\n5 key esc\n", 8, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // All rows share one folder. Without this, snapshots numbered by an earlier row would still be
    // there, and the check that no further one exists would fail for a row that expects fewer.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().stem().string().starts_with("shot-")) fs::remove(entry.path());
    const SimRun run = Sim(
        "--limit " + std::to_string(c.limit) + " --trace " + (dir / "trace").string(), c.script);
    ASSERT_EQ(run.status, 0) << run.err;
    int expected = c.snapshots;
    // The trace tells how often the phase was entered, so the row does not depend on how many
    // sorties fit into 90 s. At least two are required, or the numbering after the first snapshot
    // would go untested.
    if (expected < 0) {
      expected = 0;
      for (const std::string& line : Lines(ReadFile(dir / "trace")))
        expected += line.ends_with(" " + PhaseLine(c.shown));
      EXPECT_GE(expected, 2);
    }
    // Snapshots are numbered from 1 without gaps, and the one after the last must be absent. When
    // none is expected the loop does nothing and the check falls on shot-1.
    for (int n = 1; n <= expected; ++n)
      EXPECT_EQ(Json("shot-" + std::to_string(n))["phase"], c.shown) << n;
    EXPECT_FALSE(fs::exists(dir / ("shot-" + std::to_string(expected + 1) + ".json")));
  }
}

TEST_F(SimTest, TheSameArgumentsGiveTheSameRunByteForByte) {
  const std::string script = "1 move 300 95\n2 press left\n3.5 snap a\n6 key esc\n";
  const std::string trace = "--trace " + (dir / "trace").string();
  ASSERT_EQ(Sim(trace, script).status, 0);
  // The second run writes to the same paths, as its arguments must be the same, so the first
  // results are read into memory before it starts.
  const std::string first =
      ReadFile(dir / "trace") + ReadFile(dir / "a.pix") + ReadFile(dir / "a.json");
  ASSERT_EQ(Sim(trace, script).status, 0);
  EXPECT_EQ(ReadFile(dir / "trace") + ReadFile(dir / "a.pix") + ReadFile(dir / "a.json"), first);
}

TEST_F(SimTest, ARecordingsSettingsApplyUnlessTheCommandLineSaysOtherwise) {
  struct {
    std::string settings, args;
    std::string phase;  // at the end
    // 23:59:59.75 plus one second passes midnight and reads 0.75, not 86400.75. A value of -1
    // means no check: without a mouse the program ends before the snapshot at 1 s is due.
    double timer;       // TimerSeconds at the snapshot, one second in
  } cases[] = {
      {"", "", flow::phase::kAwaitPanelChoice, 12 * 3600 + 1},
      {"start 23:59:59.75\n", "", flow::phase::kAwaitPanelChoice, 0.75},
      {"start 23:59:59.75\n", "--start 10:00:00", flow::phase::kAwaitPanelChoice, 10 * 3600 + 1},
      {"start 06:00:00.000000021\nmouse on\n", "", flow::phase::kAwaitPanelChoice, 6 * 3600 + 1},
      {"mouse off\n", "", flow::phase::kNoMouseMessage, -1},
      {"mouse on\n", "--no-mouse", flow::phase::kNoMouseMessage, -1},
  };
  for (const auto& c : cases) {
    // The settings go between the version line and the first timed line. Where a row gives both,
    // the command line wins: --start 10:00:00 beats the recorded 23:59:59.75, and --no-mouse beats
    // mouse on.
    const SimRun run =
        Sim("--limit 20 " + c.args, "korvelin-script 2\n" + c.settings + "1 snap one\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("phase=" + c.phase), std::string::npos) << c.settings << run.out;
    if (c.timer >= 0) {
      EXPECT_NEAR(Json("one")["timer"].get<double>(), c.timer, 0.01) << c.settings;
    }
  }
}

// A shot is the display's last completed scan at its moment: the same picture --frames wrote for
// the last refresh scanned whole by then.
TEST_F(SimTest, AShotIsTheLastCompletedScanOfTheDisplay) {
  const SimRun run = Sim("--limit 6 --frames 0 4.5 " + (dir / "frames").string(),
                         "korvelin-script 2\n2 move 300 95\n4.5 shot s\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string shot = ReadFile(dir / "s.pix");
  ASSERT_EQ(Lines(shot).size(), 200u);
  // 4.5 s is the start of refresh 270, whose last row comes later: 269 is the last one whole.
  std::string last;
  // Refreshes come 60 a second, so 4.5 s is number 270. Not every number needs to have a file, so
  // the search goes back from 269 to the nearest one that exists.
  for (int n = 269; n >= 0 && last.empty(); --n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.pix", n);
    if (fs::exists(dir / "frames" / name)) last = ReadFile(dir / "frames" / name);
  }
  // Stops here when no frame was found, so that a missing folder is reported as such and not as a
  // picture that differs.
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(shot, last);
  EXPECT_TRUE(fs::exists(dir / "s.png"));
  EXPECT_FALSE(fs::exists(dir / "s.json")) << "a shot is the picture alone";
}

// The earliest reason to stop wins: the end line, an explicit --limit, or the program's own exit.
// An end line at 4000 s is honoured when an input at 3999 s leads up to it, but with no input
// before it the run stops at 1200 s.
TEST_F(SimTest, TheEndLineStopsTheRunJustAfterItEvenPastTheDefaultLimit) {
  struct {
    std::string script, args, closing;
  } cases[] = {
      {"2.5 end\n", "", "ended=0 status=0 seconds=2.50"},
      {"3999 move 1 1\n4000 end\n", "", "ended=0 status=0 seconds=4000.0"},
      // Far past its last input (none here): stopped where an unseen replay stops.
      {"4000 end\n", "", "ended=0 status=0 seconds=1200.0"},
      {"2.5 end\n", "--limit 1", "ended=0 status=0 seconds=1.0"},
      {"1 key esc\n30 end\n", "", "ended=1 status=0"},  // it ended first, by itself
  };
  for (const auto& c : cases) {
    const SimRun run = Sim(c.args, "korvelin-script 2\n" + c.script);
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected text is only the start of the closing line. With seconds=2.50 the run may stop
    // up to a hundredth of a second after the end line, but not before it.
    EXPECT_EQ(run.out.rfind(c.closing, 0), 0u) << c.script << run.out;
  }
}

// A flight replayed otherwise than its end line says is said on standard error in one line (with
// both builds when the flight names another); --verify makes it status 1, and wants an end line.
TEST_F(SimTest, AReplayThatEndsOtherwiseThanTheFlightSaysSo) {
  const std::string head = "korvelin-script 3\nmade-by korvelin 1.0 test\n";
  const std::string inputs = "1 key esc\n";
  const SimRun flown = Sim("", head + inputs + "30 end\n");
  ASSERT_EQ(flown.status, 0) << flown.err;
  // The closing line without its newline, so that it can follow the # on the end line of the
  // flights below, where the replay looks for the result to compare with.
  const std::string closing = flown.out.substr(0, flown.out.size() - 1);
  const std::string edited = std::regex_replace(closing, std::regex("score=0$"), "score=75");
  // If the run ended with another score, the replacement would change nothing, and the rows meant
  // to differ would compare equal results.
  ASSERT_NE(edited, closing);
  const std::string older = "korvelin 0.9 0123456789ab";
  // Left without its closing bracket, because the rows finish it differently: a flight by the same
  // build ends there, while one by another build goes on to name both builds. Another build alone,
  // with a result that agrees, is no reason for a message.
  const std::string otherwise = "korvelin-sim: '" + (dir / "script").string() +
                                "': the replay ended otherwise than the flight: " + closing +
                                " (the flight: " + edited;
  const struct {
    std::string madeBy, note, args;
    int status;
    std::string err;  // the start of standard error
  } cases[] = {
      {"korvelin 1.0 test", closing, "", 0, ""},
      {"korvelin 1.0 test", closing, "--verify", 0, ""},
      {older, closing, "--verify", 0, ""},
      {"korvelin 1.0 test", edited, "", 0, otherwise + ")\n"},
      {"korvelin 1.0 test", edited, "--verify", 1, otherwise + ")\n"},
      {older, edited, "--verify", 1,
       otherwise + "; made by " + older + ", replayed by korvelin-sim "},
  };
  for (const auto& c : cases) {
    const SimRun run = Sim(c.args, "korvelin-script 3\nmade-by " + c.madeBy + "\n" + inputs +
                                       "30 end  # " + c.note + "\n");
    EXPECT_EQ(run.status, c.status) << c.note << " " << c.args << run.err;
    // The closing line tells what the replay did, so it stays the same whatever the flight's note
    // claims and whether or not --verify is given.
    EXPECT_EQ(run.out, flown.out) << c.note << " " << c.args;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.note << " " << c.args;
    // The comparison above covers only the expected start, and an empty expectation matches
    // anything. Counting newlines makes sure that a silent row prints no line and the others
    // exactly one.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.err.empty() ? 0 : 1) << run.err;
  }
  for (const std::string& script : {head + inputs, head + inputs + "30 end\n"}) {
    // The runs above left a final.json behind; it has to go before its absence can show that
    // nothing ran. Both scripts are refused, the one with no end line and the one whose end line
    // carries no result.
    fs::remove(dir / "final.json");
    const SimRun run = Sim("--verify", script);
    EXPECT_EQ(run.status, 2) << script;
    EXPECT_NE(run.err.find("--verify wants a flight with an end line"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "final.json")) << "nothing runs";
  }
}

// A game that replays otherwise than its result line says is said in one line; --verify makes it
// status 1. A flight without result lines (recorded before there were any) has only its end line
// to go by. (Flights whose games replay as their lines say, the window's and the page's, are
// replayed by their tests.)
TEST_F(SimTest, AGameThatReplaysOtherwiseThanItsResultLineSaysSo) {
  // BEGIN, the take-off, and no more input: the first attacker shoots the player down.
  const std::string head =
      "korvelin-script 3\nmade-by korvelin 1.0 test\n5 move 250 95\n5 press left\n5.1 release "
      "left\n8 press right\n8.1 release right\n";
  const std::string script = dir.string() + "/script";
  // The result lines disagree in different ways: a score of 75 against 0, or the word early where
  // the replay says rated. The row with two result lines still expects a single message, about
  // game 1. Result lines are enough for --verify, even in the row without an end line.
  const struct {
    std::string lines;  // after the input
    std::string args;
    int status;
    std::string err;  // what standard error says after the script's name
  } cases[] = {
      {"150 key esc\n151 end\n", "", 0, ""},  // no result line: the end line alone
      {"100 game 1 from 5.1 score 75 rated\n150 key esc\n151 end\n", "--verify", 1,
       "game 1 ended otherwise: 0 points rated at "},
      {"100 game 1 from 5.1 score 75 rated\n", "--verify --limit 200", 1,
       "game 1 ended otherwise: 0 points rated at "},
      {"100 game 1 from 5.1 score 0 rated\n101 game 2 from 100 score 0 rated\n", "--limit 200", 0,
       "game 1 ended otherwise: 0 points rated at "},
      // A game past the last result line of a flight with its end line.
      {"100 game 1 from 5.1 score 0 early\n150 key esc\n151 end\n", "", 0,
       "game 1 ended otherwise: 0 points rated at "},
  };
  for (const auto& c : cases) {
    const SimRun run = Sim(c.args, head + c.lines);
    EXPECT_EQ(run.status, c.status) << c.lines << run.err;
    // Stays empty for a row that expects silence; the comparison then holds for any output, and
    // the newline count decides.
    const std::string said = c.err.empty() ? "" : "korvelin-sim: '" + script + "': " + c.err;
    EXPECT_EQ(run.err.substr(0, said.size()), said) << c.lines << c.args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.err.empty() ? 0 : 1) << run.err;
  }
}

TEST_F(SimTest, VersionAndHelpAnswerOnStandardOutputAndRunNothing) {
  const SimRun version = Sim("--version", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("korvelin-sim [0-9]+\\.[0-9]+\n")))
      << version.out;
  const SimRun help = Sim("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("  --frames FROM TO DIR  "), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find(" x 3"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  for (const SimRun& run : {version, help}) EXPECT_EQ(run.err, "");
  // An ordinary run writes final.json at its end, so its absence shows that the program was never
  // started.
  EXPECT_FALSE(fs::exists(dir / "final.json")) << "nothing runs";
}

TEST_F(SimTest, BadScriptsAndOptionsAreRefusedWithStatus2) {
  struct {
    std::string script, args, message;
  } cases[] = {
      {"0 jump\n", "", "script line 1: unknown command 'jump'"},
      {"# comment\n\n1 snap a\n0.5 snap b\n", "", "script line 4: time goes backwards"},
      {"x key esc\n", "", "script line 1: bad time 'x'"},
      {"1 press thumb\n", "", "script line 1: unknown button 'thumb'"},
      {"1 move 10\n", "", "script line 1: 'move' takes 2 argument(s)"},
      {"1 snap ../escape\n", "", "script line 1: bad snapshot name '../escape'"},
      {"1 snap /etc/passwd\n", "", "script line 1: bad snapshot name '/etc/passwd'"},
      {"1 hold shift maybe\n", "", "script line 1: expected on or off"},
      {"1 on TitleMenu snap\n", "", "script line 1: expected 'on PHASE snap NAME'"},
      {"1 key enter\n", "", "script line 1: unknown key 'enter'"},
      {"korvelin-script 2\n1.5000000001 quit\n", "", "script line 2: time '1.5000000001' has more"},
      {"", "--start 25:00:00", "--start wants HH:MM:SS"},
      {"", "--limit -3", "--limit"},
      {"", "--frobnicate", "frobnicate"},
  };
  for (const auto& c : cases) {
    const SimRun run = Sim(c.args, c.script);
    EXPECT_EQ(run.status, 2) << c.script << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The script is checked whole before the run starts: even a valid snapshot line ahead of the
    // bad one leads to no run.
    EXPECT_FALSE(fs::exists(dir / "final.json")) << "nothing runs";
  }
}

}  // namespace
