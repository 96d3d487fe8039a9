// The machine side of the windowed host: the shared real-time host (realtime/realtime_host.h)
// over the window's devices. Implements:
//   pacing     - the steady clock; caught up, the machine sleeps on the link until the next
//                picture or sound block is due or input comes (at the title panel, quiet, until
//                the clock hand's second); a pause waits on the link too
//   input      - from the link, in the order the window thread sent it
//   log        - phases and mouse reads into KORVELIN_LOG (event_log.h)
//   audio      - the shared synthesis rendered as the wall clock passes, into the sound sink
//   pictures   - each completed scan that differs from the one before handed to the link
//   clock      - TimerSeconds starts at the local time of day (to the cycle), or the one asked for
//   screenshot - the display's last completed scan at the moment the machine takes the request,
//                handed to the window thread to save
//   record     - the flight as the shared host records it (a screenshot's line once the window
//                thread has saved it); the first write that fails handed to the window thread
//                to show; the flight so far handed over as each game is rated, to be kept
//   replay     - a recording's start and mouse, unless the command line says otherwise; its
//                inputs fed by the shared host, unseen up to the moment it is watched from
//   the end    - how the run ended handed to the window thread
#include "hosts/window/machine_thread.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "game/flow/game.h"
#include "hosts/common/operating_system.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/realtime/flight_recorder.h"
#include "hosts/realtime/realtime_host.h"
#include "hosts/window/event_log.h"
#include "hosts/window/screenshot.h"
#include "platform/scan.h"
#include "platform/sound.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// Input wakes the sleeps, so they may be long: a quarter of a second at most while the title
// panel waits, otherwise until the next picture or sound block.
constexpr realtime::Pacing kPacing{.longestWaitMs = 250, .sleepsUntilDue = true};
constexpr auto kPausedPoll = std::chrono::milliseconds(5);

/// The steady clock, in milliseconds since the machine started; a wait ends early when input
/// comes to the link.
class SteadyClock final : public realtime::WallClock {
 public:
  explicit SteadyClock(HostLink& link) : link_(link) {}
  double NowMs() override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin_)
        .count();
  }
  void Wait(double ms) override {
    std::unique_lock<std::mutex> hold(link_.lock);
    link_.wake.wait_for(hold, std::chrono::duration<double, std::milli>(ms),
                        [this] { return !link_.input.empty(); });
  }

 private:
  HostLink& link_;
  const std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

/// The machine's clock starts at the local time of day, its fraction of a second included.
void StartAtLocalTimeOfDay(MachineConfig& config) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(t);
  config.startSecondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         now - std::chrono::system_clock::from_time_t(t))
                         .count();
  config.startCyclesIntoSecond =
      std::clamp<Cycles>(nanos * kCyclesPerSecond / 1'000'000'000, 0, kCyclesPerSecond - 1);
}

/// The machine for `options`, a replay's own start and mouse where the options leave them.
MachineConfig ConfigFor(const CommandLine& options, const hosts::flight::ParsedScript* replay) {
  MachineConfig config;
  if (replay != nullptr) config = hosts::flight::ReplayConfig(*replay);
  if (options.startSecondOfDay >= 0) {
    config.startSecondOfDay = options.startSecondOfDay;
    config.startCyclesIntoSecond = 0;
  } else if (replay == nullptr) {
    StartAtLocalTimeOfDay(config);
  }
  config.mouseInstalled = config.mouseInstalled && !options.noMouse;
  return config;
}

/// The recording of a flight, as the shared host records into it; the first write that fails
/// goes to the window thread at once.
class WindowRecorder final : public realtime::FlightRecorder {
 public:
  WindowRecorder(hosts::flight::ScriptRecorder& script, HostLink& link)
      : FlightRecorder(script), link_(link) {}

 private:
  /// Hands the recording's error to the window thread, the first time there is one.
  void AfterWrite() override {
    if (told_ || script().error().empty()) return;
    told_ = true;
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      link_.recordingError = script().error();
    }
    link_.notify();
  }

  HostLink& link_;
  bool told_ = false;
};

class MachineHost final : public realtime::RealtimeHost {
 public:
  MachineHost(HostLink& link, realtime::WallClock& clock, realtime::SoundSink* sound,
              WindowRecorder* recorder, Flight flight)
      : RealtimeHost(flight::MadeByWords(flight::kWindowProgram), clock, kPacing, sound, recorder,
                     flight.replay),
        link_(link),
        script_(flight.recorder),
        recorder_(recorder) {}

  Cycles Service(Cycles now) override {
    const Cycles next = RealtimeHost::Service(now);
    link_.stalls.store(stalls());
    link_.emulatedNow.store(now);
    return next;
  }

  void BeforeMouseRead() override {
    RealtimeHost::BeforeMouseRead();
    if (EventLog::Get().on()) EventLog::Get().Write("read");
  }

  void GameRated(const hosts::flight::GameResult&) override {
    if (script_ == nullptr) return;
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      link_.flightSoFar = script_->text();
      ++link_.gamesRated;
    }
    link_.notify();
  }

  void PhaseEntered(std::string_view name) override {
    RealtimeHost::PhaseEntered(name);
    link_.phase.store(CurrentPhase());
    if (name == flow::phase::kTitleMenu) ++link_.titleMenus;
    if (EventLog::Get().on()) EventLog::Get().Write("phase " + std::string(name));
  }

 private:
  void TakeInput(std::vector<realtime::InputEvent>& into) override {
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      // The moment a replay goes unseen to the next sortie or game, for the tests of what it shows.
      if (EventLog::Get().on()) {
        for (const realtime::InputEvent& e : link_.input) {
          if (e.kind == realtime::InputEvent::Kind::SkipAhead) EventLog::Get().Write("skip ahead");
        }
      }
      into.insert(into.end(), link_.input.begin(), link_.input.end());
      link_.input.clear();
      if (script_ == nullptr || link_.shotOutcomes.empty()) return;
    }
    RecordShotOutcomes(link_, *script_);
    recorder_->Flush();
  }

  void WaitHeld() override {
    std::unique_lock<std::mutex> hold(link_.lock);
    if (link_.input.empty()) link_.wake.wait_for(hold, kPausedPoll);
  }

  // Under a lock of its own: applying input can complete a scan while the input lock is held.
  void Show(const Page& pixels, const realtime::Palette& rgb, bool text,
            const realtime::Rect&) override {
    {
      std::lock_guard<std::mutex> hold(link_.frameLock);
      link_.frame.pixels = pixels;
      link_.frame.rgb = rgb;
      link_.frame.text = text;
      ++link_.frameSerial;
    }
    link_.notify();
  }

  // The picture the display shows now: the rows due by now are scanned as they were (the inputs
  // taken at this same moment come after them), so the moment alone names the picture.
  void TakeScreenshot() override {
    ScanUpTo(Now());
    Shot shot;
    const ScannedPicture& picture = LastScan();
    shot.frame.pixels = picture.pixels;
    shot.frame.text = picture.text;
    shot.frame.rgb = realtime::StandardPalette();
    const ShotResult named = NewScreenshotPath();
    shot.path = named.path;
    shot.error = named.error;
    if (script_ != nullptr && shot.error.empty()) script_->Shot(Now(), shot.path.stem().string());
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      link_.shots.push_back(std::move(shot));
    }
    link_.notify();
  }

  HostLink& link_;
  hosts::flight::ScriptRecorder* script_;
  WindowRecorder* recorder_;  // over script_, when there is one
};

}  // namespace

void RunMachine(HostLink& link, realtime::SoundSink* sound, const CommandLine& options,
                Flight flight, realtime::WallClock& clock, const std::function<void()>& program,
                bool unseen) {
  std::optional<WindowRecorder> recorder;
  if (flight.recorder != nullptr) recorder.emplace(*flight.recorder, link);
  MachineHost host(link, clock, sound, recorder ? &*recorder : nullptr, flight);
  host.WatchFrom(flight.watchFrom);
  const realtime::Flown flown = host.Fly(ConfigFor(options, flight.replay), program, !unseen);
  link.closingLine = flown.closingLine;
  link.verdict = flown.verdict;
  link.gamesVerdict = flown.gamesVerdict;
  link.games = flown.games;
  link.replayStopped = flown.stopped;
  link.result = flown.result;
  link.done.store(true);
  link.wake.notify_all();
  link.notify();
}

void RecordShotOutcomes(HostLink& link, hosts::flight::ScriptRecorder& recorder) {
  std::deque<ShotOutcome> outcomes;
  {
    std::lock_guard<std::mutex> hold(link.lock);
    outcomes.swap(link.shotOutcomes);
  }
  for (const ShotOutcome& shot : outcomes) recorder.ShotSaved(shot.name, shot.saved);
}

std::thread StartMachineThread(HostLink& link, realtime::SoundSink* sound,
                               const CommandLine& options, Flight flight,
                               std::function<void()> first) {
  return std::thread([&link, sound, options, flight, first = std::move(first)] {
    first();
    SteadyClock clock(link);
    RunMachine(link, sound, options, flight, clock, flow::Program);
  });
}

}  // namespace hosts::window
