// The machine side of the windowed host. Implements:
//   pacing     - Service sleeps until the wall clock reaches emulated time (at the chosen speed),
//                in slices short enough to keep input and pictures flowing; never catches up
//                after a stall; holds while paused
//   input      - mouse, buttons, Esc with its shift state, speed and window close, from the link;
//                a click the program's mouse reads would miss is held for the next read, and
//                clicks meanwhile merge into it, so nothing queues
//   log        - phases and mouse reads into KORVELIN_LOG (event_log.h)
//   audio      - the shared synthesis rendered as the wall clock passes, into the device's ring
//   pictures   - the display's scan (platform/scan.h): each completed picture handed over when
//                it differs from the one before
//   clock      - TimerSeconds starts at the local time of day (to the cycle), or the one asked for
//   screenshot - the display's last completed scan at the moment the machine takes the request,
//                handed to the window thread to save
//   record     - every change of the driver's buttons and place, and every Esc with its shift
//                state, written into the recording at the cycle it happened; flushed after each
//                batch of input
//   replay     - a recording's inputs fed at their cycles (replay_feed.cpp); its start and mouse
#include "hosts/window/machine_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "flow/game.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/window/event_log.h"
#include "hosts/window/pacer.h"
#include "hosts/window/screenshot.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"
#include "platform/sound.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

using WallClock = Pacer::WallClock;

constexpr Cycles kServiceEvery = kCyclesPerSecond / 1000;   // 1 ms: the input and sound latency
constexpr auto kSleepSlice = std::chrono::milliseconds(2);  // longest sleep between input looks
constexpr auto kPausedPoll = std::chrono::milliseconds(5);

/// The machine's clock starts at the local time of day, its fraction of a second included.
void StartAtLocalTimeOfDay(MachineConfig& config) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  config.startSecondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         now - std::chrono::system_clock::from_time_t(t))
                         .count();
  config.startCyclesIntoSecond =
      std::clamp<Cycles>(nanos * kCyclesPerSecond / 1'000'000'000, 0, kCyclesPerSecond - 1);
}

/// The machine for `options`, a replay's own start and mouse where the options leave them. A
/// script without a start line starts at noon, as korvelin-sim runs it.
MachineConfig ConfigFor(const CommandLine& options, const hosts::flight::ParsedScript* replay) {
  MachineConfig config;
  if (options.startSecondOfDay >= 0) {
    config.startSecondOfDay = options.startSecondOfDay;
  } else if (replay != nullptr) {
    const Cycles start = replay->startCycleOfDay.value_or(12 * 3600 * kCyclesPerSecond);
    config.startSecondOfDay = static_cast<int>(start / kCyclesPerSecond);
    config.startCyclesIntoSecond = start % kCyclesPerSecond;
  } else {
    StartAtLocalTimeOfDay(config);
  }
  config.mouseInstalled = !options.noMouse && (replay == nullptr || replay->mouse.value_or(true));
  return config;
}

int ButtonIndex(int bit) {
  return bit == button::kLeft ? 0 : bit == button::kRight ? 1 : 2;
}

class MachineHost final : public Host {
 public:
  MachineHost(HostLink& link, AudioOut& audio, Flight flight)
      : link_(link), audio_(audio), recorder_(flight.recorder) {
    if (flight.replay != nullptr) replay_.emplace(*flight.replay);
  }

  Cycles Service(Cycles now) override {
    if (!started_) {
      started_ = true;
      pacer_.Rebase(now);
    }
    if (replay_) replay_->FeedDue(now);
    TakeInput();
    HoldWhilePaused(now);
    ScanUpTo(now);
    for (;;) {
      if (pacer_.ForgiveLag(now)) link_.stalls.store(pacer_.stalls());
      const WallClock::time_point wall = WallClock::now();
      PlaySound(std::min(now, pacer_.EmulatedAt(wall)));
      const WallClock::time_point due = pacer_.WallAt(now);
      if (wall >= due || closing_) break;
      std::this_thread::sleep_until(std::min(due, wall + kSleepSlice));
      TakeInput();
    }
    link_.emulatedNow.store(now);
    return replay_ ? std::min(now + kServiceEvery, replay_->NextAt()) : now + kServiceEvery;
  }

  void BeforeMouseRead() override {
    if (replay_) replay_->FeedDue(Now());  // as korvelin-sim feeds a version 2 script
    ReleaseSeenClicks();
    ++mouseReads_;
    if (EventLog::Get().on()) EventLog::Get().Write("read");
  }

  void PhaseEntered(std::string_view name) override {
    link_.phase.store(CurrentPhase());
    if (EventLog::Get().on()) EventLog::Get().Write("phase " + std::string(name));
  }

  void ScanCompleted(const ScannedPicture& picture) override { Publish(picture); }

  /// The picture the program left: the display goes on showing it after the program's end.
  void ServeFinalFrame() { ScanUpTo(Now() + 2 * kRefreshCycles); }

 private:
  /// One button as the driver shows it to the program.
  struct HeldButton {
    bool down = false;        // down in the driver
    bool releaseDue = false;  // up on the mouse, held down until a mouse read has seen it
    long readsAtPress = 0;    // mouse reads counted when it went down
  };

  // Applied outside the lock: applying input can complete a scan, which hands a picture over.
  void TakeInput() {
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      taken_.swap(link_.input);
    }
    for (const InputEvent& e : taken_) Apply(e);
    taken_.clear();
    if (recorder_ != nullptr) recorder_->Flush();
  }

  // The picture the display shows now: the rows due by now are scanned as they were (the inputs
  // taken at this same moment come after them), so the moment alone names the picture.
  void TakeShot() {
    ScanUpTo(Now());
    Shot shot;
    const ScannedPicture& picture = LastScan();
    shot.frame.pixels = picture.pixels;
    shot.frame.text = picture.text;
    for (int c = 0; c < 16; ++c) shot.frame.rgb[static_cast<std::size_t>(c)] = PaletteRgb(c);
    const ShotResult named = NewScreenshotPath();
    shot.path = named.path;
    shot.error = named.error;
    if (recorder_ != nullptr && shot.error.empty())
      recorder_->Shot(Now(), shot.path.stem().string());
    {
      std::lock_guard<std::mutex> hold(link_.lock);
      link_.shots.push_back(std::move(shot));
    }
    link_.notify();
  }

  // The driver's buttons change here alone, so that the recording has each change at its cycle
  // (a held click goes up at a mouse read).
  void SetButton(int bit, bool down) {
    MouseButton(bit, down);
    if (recorder_ != nullptr) recorder_->Button(Now(), bit, down);
  }

  // A press is shown to the program until one of its mouse reads has seen it; a press that
  // comes while a click is held merges into it.
  void Press(int bit) {
    HeldButton& b = held_[ButtonIndex(bit)];
    b.releaseDue = false;
    if (b.down) return;
    b.down = true;
    b.readsAtPress = mouseReads_;
    SetButton(bit, true);
  }

  void Release(int bit) {
    HeldButton& b = held_[ButtonIndex(bit)];
    if (!b.down) return;
    if (mouseReads_ == b.readsAtPress) {
      b.releaseDue = true;
      return;
    }
    b.down = false;
    b.releaseDue = false;
    SetButton(bit, false);
  }

  // Before a mouse read: the held clicks a read has seen go up.
  void ReleaseSeenClicks() {
    for (const int bit : {button::kLeft, button::kRight, button::kMiddle}) {
      if (held_[ButtonIndex(bit)].releaseDue) Release(bit);
    }
  }

  void Apply(const InputEvent& e) {
    const int x = MouseDriver().x, y = MouseDriver().y;
    switch (e.kind) {
      case InputEvent::Kind::MoveTo:
        MouseMovedTo(e.a, e.b);
        break;
      case InputEvent::Kind::MoveBy:
        MouseMovedBy(e.a, e.b);
        break;
      case InputEvent::Kind::ButtonDown:
        Press(e.a);
        break;
      case InputEvent::Kind::ButtonUp:
        Release(e.a);
        break;
      case InputEvent::Kind::EscPress:
        KeyPress(kScanEsc, static_cast<std::uint8_t>(e.a));
        if (recorder_ != nullptr) recorder_->Esc(Now(), static_cast<std::uint8_t>(e.a));
        break;
      case InputEvent::Kind::Close:
        closing_ = true;
        RequestClose();
        if (recorder_ != nullptr) recorder_->WindowClosed(Now());
        break;
      case InputEvent::Kind::Speed:
        pacer_.SetSpeed(e.a);
        break;
      case InputEvent::Kind::Screenshot:
        TakeShot();
        break;
    }
    // Motion goes in as the place the driver ended at, which is what a replay needs.
    const MouseDriverState& mouse = MouseDriver();
    if (recorder_ != nullptr && (mouse.x != x || mouse.y != y))
      recorder_->MouseAt(Now(), mouse.x, mouse.y);
  }

  void HoldWhilePaused(Cycles now) {
    if (!link_.paused.load() || closing_) return;
    audio_.SetFlowing(false);
    while (link_.paused.load() && !closing_) {
      {
        std::unique_lock<std::mutex> hold(link_.lock);
        link_.wake.wait_for(hold, kPausedPoll);
      }
      TakeInput();
    }
    pacer_.Rebase(now);
    audio_.SetFlowing(true);
  }

  void PlaySound(Cycles upTo) {
    if (!audio_.open() || upTo <= rendered_) return;
    rendered_ = upTo;
    samples_.clear();
    RenderSound(upTo, samples_);
    audio_.Play(samples_, pacer_.speed());
  }

  // Hands a completed scan over when it differs from the picture handed over last.
  void Publish(const ScannedPicture& picture) {
    const bool text = picture.text;
    if (published_ && text == last_.text &&
        std::memcmp(picture.pixels.data(), last_.pixels.data(), sizeof(Page)) == 0) {
      return;
    }
    last_.pixels = picture.pixels;
    last_.text = text;
    for (int c = 0; c < 16; ++c) last_.rgb[static_cast<std::size_t>(c)] = PaletteRgb(c);
    published_ = true;
    {
      std::lock_guard<std::mutex> hold(link_.frameLock);
      link_.frame = last_;
      ++link_.frameSerial;
    }
    link_.notify();
  }

  HostLink& link_;
  AudioOut& audio_;
  hosts::flight::ScriptRecorder* recorder_;
  std::optional<hosts::flight::ReplayFeed> replay_;
  Pacer pacer_;
  bool started_ = false;
  bool closing_ = false;
  long mouseReads_ = 0;
  HeldButton held_[3];
  std::deque<InputEvent> taken_;  // input taken from the link, being applied
  Cycles rendered_ = 0;
  std::vector<std::int16_t> samples_;
  Frame last_;  // the picture handed over last
  bool published_ = false;
};

}  // namespace

std::thread StartMachineThread(HostLink& link, AudioOut& audio, const CommandLine& options,
                               Flight flight) {
  return std::thread([&link, &audio, options, flight] {
    MachineHost host(link, audio, flight);
    const MachineConfig config = ConfigFor(options, flight.replay);
    if (flight.recorder != nullptr) {
      flight.recorder->Begin(
          config.startSecondOfDay * kCyclesPerSecond + config.startCyclesIntoSecond,
          config.mouseInstalled);
    }
    SetSoundRendering(audio.open());
    StartMachine(host, config);
    SetScanning(true);
    audio.SetFlowing(true);
    const RunResult result = RunProgram(flow::Program);
    audio.SetFlowing(false);
    link.closingLine =
        hosts::flight::ClosingLine(result, SecondsOf(Now()), CurrentPhase(), flow::game.score);
    if (flight.recorder != nullptr) flight.recorder->End(Now(), link.closingLine);
    host.ServeFinalFrame();
    link.result = result;
    link.done.store(true);
    link.wake.notify_all();
    link.notify();
  });
}

}  // namespace hosts::window
