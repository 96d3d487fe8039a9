// korvelin: the game in a window. Implements:
//   standard     - closed standard files held on /dev/null from the start (standard_files.h), so
//                  nothing meant for them lands in a recording
//   options      - command_line.cpp, read before anything needs a display
//   record       - --record FILE opened once the display is there, before the window (status 2
//                  when it cannot be), and changed only once the flight begins: a recording that
//                  never began leaves what was there (writer.h); written by the machine thread,
//                  the first failure shown at once; a file that could not be written whole is
//                  status 1; a recording on standard output leaves the text screen to standard
//                  error
//   replay       - --replay FILE read before the window (status 2 for a bad one, and why), or the
//                  logbook's best, best:N or last; a cut last line left out with a warning; how
//                  the replay ended beside how the flight had, on standard error
//   logbook      - every flight recorded (in memory, or with --record); each game kept as it is
//                  rated, by this thread as the machine hands the flight so far over, and the
//                  whole flight when the program ends (flight_keeping.cpp), its games then checked
//                  by an unseen replay and an older logbook converted; the last game's rank and
//                  the best games under the closing notice; --logbook needs no display
//   window       - opened here; no display is an error of its own (one line, status 1), and so
//                  is a display lost on the way (x11_errors.cpp), once the run is ended as a close
//                  ends it and its flight kept as after SIGTERM
//   audio        - the default device when there is one; none is no error, said in one line;
//                  the machine thread, which renders the sound, at the audio thread's priority
//                  where allowed
//   pacing       - the machine thread paces itself (machine_thread.cpp) and hands over the
//                  display's scan once a refresh; this thread presents the ones that changed
//   capture      - controls.cpp
//   controllers  - SDL's GameController API where it starts (none is no error); a controller
//                  made for the tests with KORVELIN_VIRTUAL_PAD (virtual_pad.h)
//   screenshot   - Ctrl+F5, controls.cpp and screenshot.cpp
//   signals      - SIGINT and SIGTERM (SDL's) and SIGHUP end it through the closing screen;
//                  SIGPIPE is ignored, so a recording's reader that goes away stops the
//                  recording (a failed write, shown), never the game
//   watching     - the programs run in turn: a game, and the logbook's games the player watches
//                  (the title's game ended through its closing screen first), each replay from its
//                  game's take-off and ending in a plain sentence, the logbook open again after;
//                  leaving it goes back to a new game at the title or to the closing notice
//   ending       - a game that ended on the text screen leaves it on standard output, and the
//                  window shows it until a key, a click, a controller's button or the close
//                  button (L opens the logbook over it)
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/common/input_file.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/standard_files.h"
#include "hosts/common/text_screen.h"
#include "hosts/common/waiting_open.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/logbook.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/flight/writer.h"
#include "hosts/realtime/logbook_screen.h"
#include "hosts/realtime/unseen_replay.h"
#include "hosts/window/audio_out.h"
#include "hosts/window/command_line.h"
#include "hosts/window/controls.h"
#include "hosts/window/event_log.h"
#include "hosts/window/flight_keeping.h"
#include "hosts/window/host_link.h"
#include "hosts/window/logbook_command.h"
#include "hosts/window/logbook_store.h"
#include "hosts/window/machine_thread.h"
#include "hosts/window/screenshot.h"
#include "hosts/window/virtual_pad.h"
#include "hosts/window/window.h"
#include "hosts/window/x11_errors.h"
#include "platform/display.h"

namespace {

using namespace hosts::window;
using namespace platform;  // a host speaks the machine's terms throughout
using Clock = std::chrono::steady_clock;
using hosts::flight::LogbookEntry;

constexpr int kIdleWaitMs = 250;  // the title's notices expire meanwhile
constexpr int kFinalWaitMs = 100;
constexpr Uint32 kLastWakeUpMs = 100;
// How long the machine may take to end the run once the display is lost, at most: its closing
// runs at once, so only a machine stuck on the server it lost takes longer.
constexpr auto kLongestEndWithoutDisplay = std::chrono::seconds(10);
constexpr auto kAskEndedEvery = std::chrono::milliseconds(10);

/// Counts for KORVELIN_STATS: one line a second on standard error.
struct Stats {
  bool on = std::getenv("KORVELIN_STATS") != nullptr;
  Clock::time_point since = Clock::now();
  double cpuSince = CpuSeconds();
  long presents = 0;  // pictures that changed and were presented
  platform::Cycles emulatedSince = 0;

  static double CpuSeconds() { return hosts::ProcessCpuSeconds(); }

  void Tick(const HostLink& link, const AudioOut& audio, const GameWindow& window) {
    if (!on) return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - since).count();
    if (seconds < 1.0) return;
    const double cpu = CpuSeconds();
    const platform::Cycles emulated = link.emulatedNow.load();
    std::fprintf(stderr,
                 "stats: cpu %.1f%% presented %.1f/s phase %s emulated %.3f s/s stalls %ld "
                 "renderer %s (present waits %s) audio %s underruns %ld resyncs %ld margin %d "
                 "(kept %d) of %d\n",
                 (cpu - cpuSince) / seconds * 100, presents / seconds, link.phase.load(),
                 platform::SecondsOf(emulated - emulatedSince) / seconds, link.stalls.load(),
                 window.rendererName().c_str(), window.PresentWaits() ? "yes" : "no",
                 audio.open() ? "on" : "off", audio.underruns(), audio.resyncs(),
                 audio.marginAfterCallback(), audio.margin(), audio.frames());
    since = now;
    cpuSince = cpu;
    presents = 0;
    emulatedSince = emulated;
  }
};

/// Takes the machine's latest picture into `frame`; false when there is none newer.
bool TakeFrame(HostLink& link, Frame& frame, std::uint64_t& serial) {
  std::lock_guard<std::mutex> hold(link.frameLock);
  if (link.frameSerial == serial) return false;
  serial = link.frameSerial;
  frame = link.frame;
  return true;
}

/// KORVELIN_LOG: a picture presented, with where the menu cursor (its white) and a jet (its
/// green canopy) stand in it, -1 where there is none; measurements of the input latency look
/// for the first picture that shows the response.
void LogPresent(const Frame& frame) {
  constexpr std::uint8_t kCursorWhite = 15;
  constexpr std::uint8_t kCanopyGreen = 2;
  int cursorX = -1, cursorY = -1, jetX = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto& row = frame.pixels[static_cast<std::size_t>(y)];
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t c = row[static_cast<std::size_t>(x)];
      if (c == kCursorWhite && cursorY < 0) cursorY = y;
      if (c == kCursorWhite && (cursorX < 0 || x < cursorX)) cursorX = x;
      if (c == kCanopyGreen && (jetX < 0 || x < jetX)) jetX = x;
    }
  }
  if (frame.text) cursorX = cursorY = jetX = -1;
  EventLog::Get().Write("present cursor " + std::to_string(cursorX) + " " +
                        std::to_string(cursorY) + " jet " + std::to_string(jetX));
}

/// Whether the user asked SDL for no sound (SDL_AUDIODRIVER=dummy or disk): then silence needs no
/// word.
bool SilenceAskedFor() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr &&
         (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk");
}

/// Whether SDL was built with the video driver `name`.
bool HasVideoDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (name == SDL_GetVideoDriver(i)) return true;
  return false;
}

/// SDL falls back to a video driver without a screen; that only counts when asked for by name.
bool RealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return true;
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted != nullptr && name == wanted;
}

/// Reads the flight at `path` to replay (`logbooks`: the logbook's own file, never read through a
/// link put in its place); the complaint, or "" when it can be played.
std::string ReadFlight(const std::string& path, bool logbooks,
                       hosts::flight::ParsedScript& replay) {
  if (logbooks) {
    std::string why;
    const std::optional<std::string> text = hosts::ReadRegularFile(path, why);
    if (!text) return "cannot read the recording " + hosts::QuotedPath(path) + ": " + why;
    std::istringstream in(*text);
    replay = hosts::flight::ParseScript(in);
  } else {
    hosts::InputFile file(path);
    if (!file.open())
      return "cannot read the recording " + hosts::QuotedPath(path) + ": " + file.error();
    std::istream in(&file);
    replay = hosts::flight::ParseScript(in);
  }
  if (const std::string why = hosts::flight::ReplayRefusal(replay); !why.empty())
    return hosts::QuotedPath(path) + ": " + why;
  return "";
}

/// Reads the recording to replay (`asked`: a file, or a game of the logbook, which `from` is then
/// its take-off); the complaint, or "" when it can be played.
std::string ReadReplay(const std::string& asked, hosts::flight::ParsedScript& replay,
                       platform::Cycles& from) {
  LogbookStore store(LogbookFolder());
  store.SetReplayer(WindowReplayUnseen);  // nothing runs yet: an older one converted
  ReplayAsked named;
  const std::string complaint = ResolveReplay(asked, store, named);
  for (const std::string& note : store.TakeNotes())
    std::fprintf(stderr, "korvelin: %s\n", note.c_str());
  if (!complaint.empty()) return complaint;
  if (named.game) {
    from = named.game->tookOff;
    std::fprintf(stderr, "korvelin: game %d of %s, %d points: replayed from its take-off\n",
                 named.game->game, hosts::QuotedPath(named.path).c_str(), named.game->score);
  }
  return ReadFlight(named.path, named.game.has_value(), replay);
}

/// Says each line on standard error.
void SayAll(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "korvelin: %s\n", line.c_str());
}

/// Keeps the run's games as each is rated: the flight the machine handed over since last time.
/// Whether there was one.
bool KeepRatedGames(HostLink& link, RunKeeping& keeping, int& kept) {
  std::string text;
  {
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.gamesRated == kept) return false;
    kept = link.gamesRated;
    text.swap(link.flightSoFar);
  }
  SayAll(keeping.KeepSoFar(text));
  return true;
}

/// Checks the run's kept games by replaying its flight unseen (the machine is free now) and
/// converts an older logbook the same way.
void CheckKeptRun(LogbookStore& store, const RunKeeping& keeping, std::string_view text) {
  std::istringstream in{std::string(text)};
  const hosts::flight::ParsedScript flight = hosts::flight::ParseScript(in);
  if (!store.CheckRun(keeping.file(), WindowReplayUnseen(flight).games))
    std::fprintf(stderr, "korvelin: the logbook's checks are not written: %s\n",
                 store.error().c_str());
  store.SetReplayer(hosts::window::WindowReplayUnseen);
  store.Load();
  SayAll(store.TakeNotes());
}

/// The logbook's best games, as the window lists them: the entries, and a line each.
struct LogbookRows {
  std::vector<LogbookEntry> entries;
  std::vector<std::string> lines;
};

/// The best games of `store`, as loaded or kept.
LogbookRows RowsOf(const LogbookStore& store) {
  LogbookRows rows;
  for (const LogbookEntry& e : store.entries()) {
    if (rows.entries.size() == static_cast<std::size_t>(hosts::realtime::kLogbookRowsShown)) break;
    rows.entries.push_back(e);
    rows.lines.push_back(
        hosts::flight::RankedLine(static_cast<int>(rows.entries.size()), e, false));
  }
  return rows;
}

/// The logbook's best games as the store has them now (none when it cannot be read), read
/// between programs: an older flight is converted.
LogbookRows ReadLogbookRows() {
  LogbookStore store(LogbookFolder());
  store.SetReplayer(WindowReplayUnseen);
  if (!store.Load()) return {};
  return RowsOf(store);
}

/// What closes the window at the closing screen, the controller named while one is connected.
std::string ClosesTheWindow(const Controls& controls) {
  return controls.pads() > 0 ? "a key, a click or a controller's button closes the window"
                             : "a key or a click closes the window";
}

/// What the window says at the closing screen.
std::string ClosingHint(const Controls& controls) {
  return controls.pads() > 0
             ? "L or the D-pad: the logbook; a key, a click or another button closes the window"
             : "L: the logbook; " + ClosesTheWindow(controls);
}

/// One program the window runs: the player's game, recorded, or a replay.
struct Run {
  Flight flight;
  std::unique_ptr<hosts::flight::ScriptRecorder> ownRecorder;  // a game flown again records here
  std::unique_ptr<hosts::flight::ParsedScript> ownReplay;      // a game watched from the logbook
  std::string recordPath;                                      // --record's, for the first game
};

/// Reads the flight of the logbook's game at `row` into `next`; the complaint, or "".
std::string ReadWatched(const LogbookRows& logbook, int row, Run& next) {
  if (row < 0 || row >= static_cast<int>(logbook.entries.size()))
    return "the logbook lists no such game";
  const LogbookEntry& entry = logbook.entries[static_cast<std::size_t>(row)];
  next.flight.watchFrom = entry.tookOff;
  next.ownReplay = std::make_unique<hosts::flight::ParsedScript>();
  return ReadFlight(LogbookStore(LogbookFolder()).PathOf(entry.file).string(), true,
                    *next.ownReplay);
}

/// How a program run in the window ended.
struct Ran {
  int status = 0;
  Frame frame;                            // its last picture
  std::vector<std::string> logbookLines;  // the player's game's rank and the best games
  std::string sentence;                   // a replay's end, in plain words
  Asked asked;                            // what the player asked for while it ran
};

/// The notice, the help card and the logbook screen of `controls` given to the window; whether
/// any changed.
bool ShowOverlay(GameWindow& window, const Controls& controls, std::string notice) {
  bool changed = false;
  if (notice != window.notice()) {
    if (EventLog::Get().on()) EventLog::Get().Write("notice " + notice);
    window.SetNotice(std::move(notice));
    changed = true;
  }
  if (std::vector<std::string> card = controls.Card(); card != window.card()) {
    window.SetCard(std::move(card));
    changed = true;
  }
  if (std::vector<std::string> logbook = controls.Logbook();
      logbook != window.logbook() || controls.LogbookChosenLine() != window.logbookChosen()) {
    window.SetLogbook(std::move(logbook), controls.LogbookChosenLine());
    changed = true;
  }
  return changed;
}

/// Ends a recording; false, with one line, when it could not be written whole. A recording that
/// never began (no window) leaves everything as it was.
bool FinishRecording(hosts::flight::ScriptRecorder& recorder) {
  if (!recorder.begun()) {
    recorder.Abandon();
    return true;
  }
  const bool whole = recorder.Finish();
  if (!whole) {
    std::fprintf(stderr, "korvelin: the recording is not whole: %s\n", recorder.error().c_str());
  }
  return whole;
}

/// Keeps the flight of a run whose machine has ended, when it flew a game, and says what was kept.
FlightKept KeepEndedRun(HostLink& link, RunKeeping& keeping,
                        hosts::flight::ScriptRecorder& recorder) {
  RecordShotOutcomes(link, recorder);
  if (link.games.empty()) return {};
  // A recording that failed on the way does not hold the flight whole.
  if (!recorder.error().empty()) keeping.RecordingNotWhole();
  FlightKept kept = keeping.Finish(recorder.text());
  SayAll(kept.said);
  return kept;
}

/// The display is gone: the run ended as a close ends it (a game under way ended early) and its
/// flight kept as after SIGTERM; false when the machine did not end in time, which leaves the
/// games rated so far kept, each as it was rated.
bool KeepWithoutDisplay(HostLink& link, std::thread& machine, RunKeeping& keeping, int& gamesKept,
                        hosts::flight::ScriptRecorder& recorder) {
  link.Send({InputEvent::Kind::Close});
  const Clock::time_point until = Clock::now() + kLongestEndWithoutDisplay;
  while (!link.done.load() && Clock::now() < until) std::this_thread::sleep_for(kAskEndedEvery);
  if (!link.done.load()) {
    KeepRatedGames(link, keeping, gamesKept);
    return false;
  }
  machine.join();
  SaveTakenShots(link);
  KeepEndedRun(link, keeping, recorder);
  return true;
}

/// Runs `run` in the window, the machine on its own thread, until the program ends; keeps the
/// player's games in the logbook, and in `logbook`, as each is rated.
Ran FlyOne(GameWindow& window, AudioOut& audio, Controls& controls, const CommandLine& options,
           Run& run, LogbookRows& logbook, Stats& stats, VirtualPad* virtualPad) {
  Flight& flight = run.flight;
  std::atomic<bool> displayLost{false};
  HostLink link;
  const Uint32 frameEvent = SDL_RegisterEvents(1);
  link.notify = [frameEvent, &displayLost] {
    if (displayLost.load()) return;  // SDL would wake this thread through the server that is gone
    SDL_Event e{};
    e.type = frameEvent;
    SDL_PushEvent(&e);
  };
  controls.Begin(link, options.speedPercent, flight.replay != nullptr);
  const hosts::flight::StartTime started = LocalStartTime(std::time(nullptr));
  LogbookStore store(LogbookFolder());
  RunKeeping keeping(store, started, run.recordPath);
  int gamesKept = 0;  // the games rated that the flight kept so far holds
  // The machine renders the sound the device takes: on a busy machine it must not wait behind
  // other programs for the processor longer than the ring lasts, so it runs at the priority SDL
  // gives its own audio thread, where the system lets it (as root, or through the desktop's
  // realtime service); the game goes on where it does not.
  std::thread machine =
      StartMachineThread(link, audio.open() ? &audio : nullptr, options, flight,
                         [] { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); });
  bool flightTaken = false;  // the program's end below has the flight to keep
  WhenDisplayLost([&] {
    displayLost.store(true);
    if (flight.recorder == nullptr) return;
    if (!flightTaken && !KeepWithoutDisplay(link, machine, keeping, gamesKept, *flight.recorder))
      return;
    if (!run.recordPath.empty()) FinishRecording(*flight.recorder);
  });

  Ran ran;
  Frame& frame = ran.frame;
  std::uint64_t serial = 0;
  bool fresh = false;  // the machine has a new picture
  while (!link.done.load()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, controls.WaitMs(kIdleWaitMs))) {
      do {
        if (e.type == frameEvent) {
          fresh = true;
        } else if (virtualPad == nullptr || !virtualPad->Take(e)) {
          controls.Handle(e);
        }
      } while (SDL_PollEvent(&e));
    }
    controls.Update();
    if (const Asked asked = controls.TakeAsked(); asked.kind != Asked::Kind::Nothing)
      ran.asked = asked;
    fresh |= ShowOverlay(window, controls, controls.Notice());
    const bool force = controls.TakeForcePresent();
    if (fresh || force) {
      fresh = false;
      TakeFrame(link, frame, serial);
      if (serial != 0 && window.Present(frame, force)) {
        ++stats.presents;
        if (EventLog::Get().on()) LogPresent(frame);
      }
    }
    controls.SaveTakenShots();
    controls.TakeRecordingFailure();
    // A game kept is in the logbook screen at once.
    if (flight.recorder != nullptr && KeepRatedGames(link, keeping, gamesKept)) {
      logbook = RowsOf(store);
      controls.SetLogbookRows(logbook.lines);
    }
    window.SetTitle(controls.Title());
    stats.Tick(link, audio, window);
  }
  machine.join();
  flightTaken = true;
  controls.SaveTakenShots();
  const FlightKept kept =
      flight.recorder != nullptr ? KeepEndedRun(link, keeping, *flight.recorder) : FlightKept{};
  // After a replay: how it ended beside how the recorded flight had, and in plain words.
  if (flight.replay != nullptr) {
    std::fprintf(stderr, "korvelin: %s\n", link.verdict.c_str());
    if (!link.gamesVerdict.empty())
      std::fprintf(stderr, "korvelin: %s\n", link.gamesVerdict.c_str());
    ran.sentence = hosts::flight::WatchedSentence(*flight.replay, flight.watchFrom, link.games,
                                                  link.closingLine, link.replayStopped);
    if (EventLog::Get().on()) EventLog::Get().Write("replay ended: " + ran.sentence);
  }
  TakeFrame(link, frame, serial);
  controls.LetGo();
  if (!ran.sentence.empty()) controls.Say(ran.sentence);
  window.SetTitle("KORVELIN");
  ran.status = link.result.ended ? link.result.exitStatus : 1;
  // A game left for a replay ends through its closing screen: its notice is no one's to read.
  if (frame.text && ran.asked.kind != Asked::Kind::Watch) {
    // Standard output may be the recording, which must hold nothing else.
    std::FILE* to =
        flight.recorder != nullptr && flight.recorder->onStandardOutput() ? stderr : stdout;
    const std::string rows =
        hosts::TextScreenLines(platform::Display().text, hosts::EmptyRowsAtEnd::Dropped);
    std::fwrite(rows.data(), 1, rows.size(), to);
    std::fflush(to);
  }
  // The machine's last picture and text are taken: it is free for the replay that checks.
  if (kept.kept) {
    CheckKeptRun(store, keeping, flight.recorder->text());
    ran.logbookLines = keeping.Shown();
  }
  WhenDisplayLost({});  // what it would keep ends here
  return ran;
}

/// After a program: `closing` shown with `lines` under its text and the notice `said`, or, while
/// the logbook is open, `last` (a replay's last picture) under it, until the player asks for a
/// game to watch, a new game, or is done.
Asked AfterTheProgram(GameWindow& window, Controls& controls, VirtualPad* virtualPad,
                      const Frame& closing, const std::vector<std::string>& lines,
                      const Frame& last, const std::string& said) {
  Frame shownClosing = closing;
  DrawUnderText(lines, shownClosing.pixels);
  bool fresh = true;
  for (;;) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, controls.WaitMs(kFinalWaitMs))) {
      do {
        if (virtualPad == nullptr || !virtualPad->Take(e)) controls.Handle(e);
      } while (SDL_PollEvent(&e));
    }
    controls.Update();
    if (controls.closeRequested()) return {Asked::Kind::Dismiss};
    if (const Asked asked = controls.TakeAsked(); asked.kind != Asked::Kind::Nothing) return asked;
    // Over the logbook, how a replay ended.
    fresh |= ShowOverlay(window, controls, controls.logbookOpen() ? controls.Notice() : said);
    fresh |= controls.TakeForcePresent();
    if (fresh) {
      fresh = false;
      window.Present(controls.logbookOpen() ? last : shownClosing, true);
    }
    window.SetTitle(controls.Title());
  }
}

/// The window, the machine and the sound from start to end: the player's game (or the replay
/// asked for), then whatever the player asks for, games watched from the logbook and games
/// flown again; returns the exit status.
int RunWindowed(const CommandLine& options, Flight flight) {
  GameWindow window;
  std::string error;
  if (!window.Create(options.windowWidth, options.windowHeight, options.fullscreen, options.scale,
                     error)) {
    std::fprintf(stderr, "korvelin: cannot open the window (%s)\n", error.c_str());
    return 1;
  }
  AudioOut audio;
  if (!audio.Open() && !SilenceAskedFor()) {
    std::fprintf(stderr, "korvelin: no sound device, so the game plays silently\n");
  }
  Controls controls(window, audio, options.mute);
  // The tests' controller plays on throughout (virtual_pad.h).
  const std::unique_ptr<VirtualPad> virtualPad = VirtualPad::FromEnvironment();
  Stats stats;
  LogbookRows logbook = ReadLogbookRows();
  controls.SetLogbookRows(logbook.lines);

  Run run;
  run.flight = flight;
  run.recordPath = options.recordPath;
  int status = 1;
  bool flown = false;                     // the player flew a game
  Frame closing;                          // the last game's closing notice
  std::vector<std::string> closingLines;  // and the logbook's lines under it
  bool closed = false;                    // the player's game ended on its closing notice
  for (;;) {
    const bool playerFlew = run.flight.replay == nullptr;
    Ran ran = FlyOne(window, audio, controls, options, run, logbook, stats, virtualPad.get());
    // Between programs every flight is kept: a display lost now leaves --record's file to end.
    WhenDisplayLost([&flight, &options] {
      if (flight.recorder != nullptr && !options.recordPath.empty())
        FinishRecording(*flight.recorder);
    });
    if (playerFlew || !flown) status = ran.status;
    flown |= playerFlew;
    if (playerFlew) {
      logbook = ReadLogbookRows();
      controls.SetLogbookRows(logbook.lines);
    }
    if (playerFlew && ran.frame.text && ran.asked.kind != Asked::Kind::Watch) {
      closing = ran.frame;
      closingLines = ran.logbookLines;
      closed = true;
    }
    if (controls.closeRequested()) break;
    // A game that did not end on its closing notice has nothing to show after it.
    if (playerFlew && !ran.frame.text && ran.asked.kind == Asked::Kind::Nothing) break;
    const auto after = [&] {
      if (closed)
        return AfterTheProgram(window, controls, virtualPad.get(), closing, closingLines, ran.frame,
                               ClosingHint(controls));
      if (ran.frame.text)  // a replay asked for on the command line
        return AfterTheProgram(window, controls, virtualPad.get(), ran.frame, {ran.sentence},
                               ran.frame, ClosingHint(controls));
      return AfterTheProgram(window, controls, virtualPad.get(), ran.frame, {}, ran.frame,
                             ran.sentence + ": " + ClosesTheWindow(controls));
    };
    Asked asked = ran.asked.kind != Asked::Kind::Nothing ? ran.asked : after();
    Run next;
    // A flight that cannot be read any more is said so, and the player stays where they were.
    while (asked.kind == Asked::Kind::Watch) {
      const std::string why = ReadWatched(logbook, asked.row, next);
      if (why.empty()) break;
      std::fprintf(stderr, "korvelin: %s\n", why.c_str());
      controls.Say("This flight cannot be replayed: " + why);
      asked = after();
    }
    if (asked.kind == Asked::Kind::Watch) {
      next.flight.replay = next.ownReplay.get();
    } else if (asked.kind == Asked::Kind::FlyAgain) {
      next.ownRecorder = std::make_unique<hosts::flight::ScriptRecorder>(
          hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
      next.ownRecorder->OpenInMemory();
      next.flight.recorder = next.ownRecorder.get();
    } else {
      break;
    }
    run = std::move(next);
  }
  WhenDisplayLost({});
  audio.Close();
  controls.LetGo();
  window.SetTitle("KORVELIN");
  // SDL wakes a waiting thread with a message to the window over a second connection; the
  // event that ended the run sent one. Let the server take it before the window goes, or it
  // answers BadWindow.
  SDL_Delay(kLastWakeUpMs);
  return status;
}

/// Opens the recording once nothing else can refuse before the window: the display is there.
/// Returns the complaint, or "" when it is open.
std::string OpenRecording(const std::string& path, bool stdoutClosed,
                          hosts::flight::ScriptRecorder& recorder) {
  // While a FIFO waits for its reader, Ctrl+C and SIGTERM end the program as they would before
  // the window, not through SDL's handlers, which only queue a close nobody takes yet.
  if (!hosts::WithPlainInterrupts([&] { return recorder.Open(path); })) return recorder.error();
  recorder.AlsoInMemory();  // for the logbook
  if (recorder.onStandardOutput() && stdoutClosed) {
    recorder.Abandon();
    return "cannot write the recording to standard output: it is closed";
  }
  return "";
}

/// SDL and the display around the windowed run, the recording opened between them; returns the
/// exit status.
int RunWithDisplay(const CommandLine& options, Flight flight, bool stdoutClosed) {
  SDL_SetHint(SDL_HINT_APP_NAME, "KORVELIN");
  // Without a Wayland session, trying Wayland only prints its own complaint. (An SDL without
  // X11, Windows', has one driver for its one system.)
  if (std::getenv("WAYLAND_DISPLAY") == nullptr && HasVideoDriver("x11"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetMainReady();  // main is the program's own on every system, never SDL's
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "korvelin: no display to open the window on (%s)\n", SDL_GetError());
    return 1;
  }
  if (!RealDisplay()) {
    std::fprintf(stderr, "korvelin: no display to open the window on (DISPLAY is not set)\n");
    SDL_Quit();
    return 1;
  }
  // The game is flown with the mouse alone where SDL finds no controllers.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0 && EventLog::Get().on())
    EventLog::Get().Write(std::string("no controllers: ") + SDL_GetError());
  if (flight.recorder != nullptr && options.recordPath.empty()) {
    flight.recorder->OpenInMemory();  // for the logbook alone
  } else if (flight.recorder != nullptr) {
    if (const std::string complaint =
            OpenRecording(options.recordPath, stdoutClosed, *flight.recorder);
        !complaint.empty()) {
      std::fprintf(stderr, "korvelin: %s\n", complaint.c_str());
      SDL_Quit();
      return 2;
    }
  }
  HandleX11Errors();
  // SDL turns SIGTERM into a close request, which runs the closing screen.
  hosts::HangUpEndsAsTerminate();
  const int status = RunWindowed(options, flight);
  HandleX11Errors();
  SDL_Quit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  hosts::WriteToStartingConsole();
  const hosts::ClosedStandardFiles closed = hosts::ReserveStandardFiles();
  hosts::IgnoreBrokenPipes();
  hosts::SetWaitingNoticeName("korvelin");
  CommandLine options;
  if (const auto status = ReadCommandLine(argc, argv, options)) return *status;
  if (options.logbook) {
    LogbookStore store(LogbookFolder());
    return RunLogbookCommand(options, store, stdout, stderr, [](const std::string& question) {
      return AskOnTerminal(question, stdout);
    });
  }
  Flight flight;
  hosts::flight::ParsedScript replay;
  if (!options.replayPath.empty()) {
    if (const std::string complaint = ReadReplay(options.replayPath, replay, flight.watchFrom);
        !complaint.empty()) {
      std::fprintf(stderr, "korvelin: %s\n", complaint.c_str());
      return 2;
    }
    if (replay.warning) {
      std::fprintf(stderr, "korvelin: warning: %s: %s\n",
                   hosts::QuotedPath(options.replayPath).c_str(),
                   replay.warning->Message().c_str());
    }
    flight.replay = &replay;
  }
  hosts::flight::ScriptRecorder recorder(hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
  // Every flight but a replay is recorded: into --record's file (and a copy in memory) or into
  // memory alone, for the logbook.
  if (flight.replay == nullptr) flight.recorder = &recorder;
  const int status = RunWithDisplay(options, flight, closed.out);
  if (flight.recorder != nullptr && !options.recordPath.empty() && !FinishRecording(recorder))
    return 1;
  return status;
}
