// The machine's side of a host that shows the game as it runs (the window's machine thread, the
// page): the platform's host that paces the program to a wall clock and applies the player's
// input by one set of rules, so that the same input gives the same game in every such host; a
// flight replayed at its recorded cycles, the flight flown recorded from its first line to its
// end line with each game's result line as the game ends (and the host told, so that it keeps
// the game at once), and the program's run from the machine's start to the final frame. A replay
// may be watched from a moment on (a game's take-off): up to there it runs unseen, unheard and
// unpaced, and the player may send it unseen again to the next sortie or game. A host derives
// from it and supplies its devices alone: where input comes from, how it waits while held, where
// pictures go.
//
//   1. Recorder      - where a host keeps each change the input made, at its cycle
//   2. Pacing        - a host's own parameters of the waits
//   3. Flown         - how a program run ended
//   4. RealtimeHost  - the run, the service loop, input, replay, pictures, the final frames
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/realtime/clicks.h"
#include "hosts/realtime/input_event.h"
#include "hosts/realtime/pacer.h"
#include "hosts/realtime/picture_changes.h"
#include "hosts/realtime/sound_sink.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace hosts::realtime {

using platform::Cycles;

// ---- 1. Recorder -----------------------------------------------------------------------------

/// Where a host records the input the machine took, each at the cycle it took effect (a flight:
/// flight_recorder.h).
class Recorder {
 public:
  virtual ~Recorder() = default;
  /// The machine `config` starts (a flight's first lines); nothing by default.
  virtual void Begin(const platform::MachineConfig& /*config*/) {}
  /// A game of the run ended (a flight's result line); nothing by default.
  virtual void Game(const flight::GameResult& /*game*/) {}
  /// The program ended at `at`, how it ended in `closingLine` (a flight's end line); nothing by
  /// default.
  virtual void End(Cycles /*at*/, const std::string& /*closingLine*/) {}
  /// The driver's position after the mouse moved at `at`.
  virtual void MouseAt(Cycles at, int x, int y) = 0;
  /// A button of the driver (its bit) went down or up at `at`.
  virtual void Button(Cycles at, int bit, bool down) = 0;
  /// Esc went in at `at` with this shift-state byte.
  virtual void Esc(Cycles at, std::uint8_t shiftState) = 0;
  /// The window was closed at `at`.
  virtual void WindowClosed(Cycles at) = 0;
  /// A batch of input has been applied: what was recorded may go to the system.
  virtual void Flush() = 0;
};

// ---- 2. Pacing -------------------------------------------------------------------------------

/// A host's own parameters of the waits.
struct Pacing {
  double shortestWaitMs = 0;  // the machine runs on while it is less than this ahead
  double longestWaitMs = std::numeric_limits<double>::infinity();  // input is taken between
  Cycles soundBatch = 0;  // sound rendered this much at once at least, but before a wait
  // Caught up, the machine sleeps behind the wall clock until a picture or a sound block is due
  // or input comes, and while the program only waits for input, silent and its picture shown,
  // until a device's next event (longestWaitMs at most); then it runs up to the clock in one go.
  bool sleepsUntilDue = false;
};

// ---- 3. Flown --------------------------------------------------------------------------------

/// How a program run by RealtimeHost::Fly ended.
struct Flown {
  platform::RunResult result;
  std::string closingLine;  // flight::ClosingLine of the run
  std::string verdict;      // a replay's, flight::ReplayVerdict; "" when the player flew
  std::vector<flight::GameResult> games;  // the run's games, the last ended early when the
                                          //   program ended in it: what the logbook keeps
  std::string gamesVerdict;  // a replay's, flight::GamesVerdict: "" when its games went as the
                             //   flight's result lines say (or the player flew)
  bool stopped = false;      // a replay the player stopped (StopReplay) before its end
};

// ---- 4. RealtimeHost -------------------------------------------------------------------------

class RealtimeHost : public platform::Host {
 public:
  /// The host is served every millisecond of emulated time: the input and sound latency.
  static constexpr Cycles kServiceEvery = platform::kCyclesPerSecond / 1000;
  /// A sleeping host sleeps through a phase that only waits for input once its sound has been
  /// silence this long at 100% (the page rests its sound device after 1.5 s of it).
  static constexpr Cycles kSilenceBeforeQuiet = 2 * platform::kCyclesPerSecond;
  /// Mouse reads further apart than this: the program did more than wait for input between.
  static constexpr Cycles kLongestReadGap = platform::kRefreshCycles / 4;

  /// Paced to `clock` with `pacing`; `sound` (none: no sound rendered), `recorder` (none:
  /// nothing recorded) and `replay` (none: the player's input alone) outlive the host. `madeBy`
  /// names the host's program and build (flight::MadeByWords), which a replay's verdict names
  /// beside the flight's when they differ.
  RealtimeHost(std::string madeBy, WallClock& clock, Pacing pacing, SoundSink* sound,
               Recorder* recorder, const flight::ParsedScript* replay = nullptr);

  /// Runs `program` on a freshly started machine set up by `config`, the display scanned unless
  /// `scanned` is false (a replay checked unseen): the recording begun before and ended with the
  /// closing line after, the sound flowing meanwhile (rendered only with a sink), then the final
  /// frame served.
  Flown Fly(const platform::MachineConfig& config, const std::function<void()>& program,
            bool scanned = true);

  /// Feeds the replay's input due, takes and applies the input, holds while paused, scans the
  /// display, plays the sound due and waits until the wall clock reaches `now` (or the replay's
  /// next input). A host that overrides it calls it.
  Cycles Service(Cycles now) override;
  /// Feeds the replay's input due, as korvelin-sim feeds a version 2 script, and lets the held
  /// clicks that a read has seen go up. A host that overrides it calls it.
  void BeforeMouseRead() override;
  /// Follows the run's games: a game rated is recorded and told to GameRated. A host that
  /// overrides it calls it.
  void PhaseEntered(std::string_view name) override;
  /// Shows the completed picture when it differs from the one shown before. A host that
  /// overrides it calls it.
  void ScanCompleted(const platform::ScannedPicture& picture) override;

  /// After the program's end: the display goes on scanning for two refreshes, so that the
  /// picture the program left (the closing notice) is shown.
  void ServeFinalFrame();

  /// A replay is watched from `at` on: up to there the machine runs as fast as it goes, its
  /// display not scanned and its sound not rendered, then as the player chose (before Fly).
  void WatchFrom(Cycles at) { watchFrom_ = at; }

  /// Holds at the next service as a pause does, until WaitHeld has returned once (the page's
  /// test mode holding a picture).
  void HoldAtNextService() { holdAsked_ = true; }

  /// The machine's speed, percent of the real one.
  int speed() const { return pacer_.speed(); }
  /// Times the machine fell too far behind and was rebased, since start.
  long stalls() const { return pacer_.stalls(); }
  /// Whether the window was closed (the machine runs on unpaced to the end).
  bool closing() const { return closing_; }

 protected:
  /// Appends the input that came since the last call to `into`, oldest first.
  virtual void TakeInput(std::vector<InputEvent>& into) = 0;
  /// Waits while the machine holds (paused), until input may have come.
  virtual void WaitHeld() = 0;
  /// Shows a picture (colour numbers, their RGB, whether it is the text screen); `changed`
  /// holds every pixel that differs from the picture shown before.
  virtual void Show(const platform::Page& pixels, const Palette& rgb, bool text,
                    const Rect& changed) = 0;
  /// Screenshot input: the host takes the picture shown now. None by default.
  virtual void TakeScreenshot() {}
  /// A game was rated, its result line recorded and handed to the system: the host keeps the
  /// game (and the flight so far) now, so that nothing after can lose it. Nothing by default.
  virtual void GameRated(const flight::GameResult& /*game*/) {}

  /// Shows a picture of the host's own making whole, changed or not (the page's test mode).
  void ShowAlways(const platform::Page& pixels, const Palette& rgb);

 private:
  void NoteActivity(Cycles now);
  bool Quiet(Cycles now) const;
  void TakeAndApply();
  void Apply(const InputEvent& e);
  void SetButton(int bit, bool down);
  void HoldWhenAsked(Cycles now);
  void PlaySound(Cycles upTo);
  void GoUnseen();
  void GoSeen();
  Cycles SleepUntilDue(Cycles now, Cycles heard);

  const std::string madeBy_;
  WallClock& clock_;
  const Pacing pacing_;
  SoundSink* const sound_;
  Recorder* const recorder_;
  Pacer pacer_;
  Clicks clicks_;
  PictureChanges pictures_;
  const Palette standard_ = StandardPalette();
  bool started_ = false;
  bool closing_ = false;
  bool holdAsked_ = false;
  flight::RunGames games_;  // the run's games so far
  bool scanned_ = true;     // Fly's: the display is scanned when seen
  Cycles watchFrom_ = 0;    // a replay is seen from here
  bool unseen_ = false;     // running unseen: up to watchFrom_, or skipping ahead
  bool skipping_ = false;   // unseen until the next sortie or take-off
  bool stopped_ = false;    // the player stopped the replay
  const flight::ParsedScript* const replayed_;  // the flight replayed, if any
  std::optional<flight::ReplayFeed> replay_;    // its input, fed at its cycles
  std::vector<InputEvent> taken_;               // input taken from the host, being applied
  Cycles rendered_ = 0;                         // sound rendered up to here
  std::vector<std::int16_t> samples_;
  // Sleeping (Pacing::sleepsUntilDue):
  Cycles lastActive_ = 0;     // the last moment input, a device's event or the program's work came
  Cycles lastLoud_ = 0;       // the end of the last sound rendered that was not silence
  Cycles lastRead_ = 0;       // the program's last mouse read
  Cycles secondEventAt_ = 0;  // the devices' next events at the last service
  Cycles soundEventAt_ = 0;
};

}  // namespace hosts::realtime
