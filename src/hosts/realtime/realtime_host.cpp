// The real-time host. Implements:
//   pacing    - the wait until the wall clock reaches emulated time, in the host's slices, with
//               input taken between; a rebase after a stall, never a catch-up burst; or, caught
//               up, a sleep behind the wall clock until the next picture or sound is due or input
//               comes, then the machine caught up in one run; while the program only waits for
//               input (silent, its picture shown), a sleep until the next event of a device or of
//               the host's own input
//   hold      - a pause holds inside the service until it ends; time goes on from where it was
//   input     - moves, buttons by the click rule (clicks.h), Esc with its shift state, speed,
//               pause, close and screenshot, applied in their order; each change recorded
//   sound     - rendered as the wall clock passes, in the host's batches
//   pictures  - each completed scan shown when it differs, with the rectangle that did
//   replay    - a flight's input fed at its cycles (flight/replay_feed.h), at each service and
//               before each mouse read, the machine woken for its next line; unseen up to the
//               moment it is watched from and while it skips ahead (to the next sortie, EvaderPass,
//               or game, TakeOff): no scan, no sound, no waits; stopped by the player; a replay
//               nobody sees, or watched from a moment on, bounded (flight::UnseenReplayEnd)
//   games     - each game followed from the phases: its result line recorded as it is rated, and
//               the host told; a game the program ended in recorded as ended early
//   the run   - the machine started, the recording begun, the program run, the recording ended
//               with the closing line, the final frame; the run's games, and for a replay how they
//               and its end went beside the flight's lines
#include "hosts/realtime/realtime_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/flow/game.h"
#include "hosts/flight/closing_line.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/sound.h"

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

RealtimeHost::RealtimeHost(std::string madeBy, WallClock& clock, Pacing pacing, SoundSink* sound,
                           Recorder* recorder, const flight::ParsedScript* replay)
    : madeBy_(std::move(madeBy)),
      clock_(clock),
      pacing_(pacing),
      sound_(sound),
      recorder_(recorder),
      pacer_(clock),
      clicks_([this](int bit, bool down) { SetButton(bit, down); }),
      replayed_(replay) {
  if (replay != nullptr) replay_.emplace(*replay);
}

Flown RealtimeHost::Fly(const MachineConfig& config, const std::function<void()>& program,
                        bool scanned) {
  if (recorder_ != nullptr) recorder_->Begin(config);
  SetSoundRendering(sound_ != nullptr);
  StartMachine(*this, config);
  scanned_ = scanned;
  SetScanning(scanned);
  // Nobody sees it, or not up to a moment: a check, a conversion or a game watched, which a
  // flight of any length must not hold up.
  if ((!scanned || watchFrom_ > 0) && replay_) replay_->StopAt(flight::UnseenReplayEnd(*replayed_));
  if (replay_ && watchFrom_ > 0) GoUnseen();
  if (sound_ != nullptr) sound_->SetFlowing(true);
  Flown flown;
  flown.result = RunProgram(program);
  if (sound_ != nullptr) sound_->SetFlowing(false);
  flown.closingLine =
      flight::ClosingLine(flown.result, SecondsOf(Now()), CurrentPhase(), flow::game.score);
  const std::optional<flight::GameResult> early = games_.Ended(Now(), flow::game.score);
  if (recorder_ != nullptr && early) recorder_->Game(*early);
  if (recorder_ != nullptr) recorder_->End(Now(), flown.closingLine);
  ServeFinalFrame();
  flown.games = games_.games();
  if (replayed_ != nullptr) {
    flown.verdict =
        flight::ReplayVerdict(replayed_->endNote, flown.closingLine, replayed_->madeBy, madeBy_);
    // A flight recorded before result lines were has only its end line to go by.
    if (!replayed_->games.empty())
      flown.gamesVerdict =
          flight::GamesVerdict(replayed_->games, replayed_->endAt.has_value(), flown.games);
  }
  flown.stopped = stopped_;
  SetSoundRendering(true);  // the power-on setting, for whatever runs next in this process
  return flown;
}

Cycles RealtimeHost::Service(Cycles now) {
  if (replay_) replay_->FeedDue(now);
  if (!started_) {
    started_ = true;
    pacer_.Rebase(now);
  }
  if (unseen_ && !skipping_ && now >= watchFrom_) GoSeen();
  TakeAndApply();
  HoldWhenAsked(now);
  if (unseen_) {
    // Nothing to see, hear or wait for: on to the next input, the player's within a service.
    const Cycles next = std::min(now + kServiceEvery, replay_->NextAt());
    return skipping_ ? next : std::min(next, std::max(watchFrom_, now + 1));
  }
  ScanUpTo(now);
  Cycles heard = 0;
  for (;;) {
    const double wait = closing_ ? 0 : pacer_.WaitFor(now);
    const bool waits = wait > 0 && wait >= pacing_.shortestWaitMs;
    heard = pacer_.Heard(now);
    if ((waits && !pacing_.sleepsUntilDue) || heard - rendered_ >= pacing_.soundBatch)
      PlaySound(heard);
    if (!waits || pacing_.sleepsUntilDue) break;
    clock_.Wait(std::min(wait, pacing_.longestWaitMs));
    TakeAndApply();
    HoldWhenAsked(now);
  }
  const Cycles next =
      !pacing_.sleepsUntilDue || closing_ ? now + kServiceEvery : SleepUntilDue(now, heard);
  return replay_ ? std::min(next, replay_->NextAt()) : next;
}

void RealtimeHost::BeforeMouseRead() {
  if (replay_) replay_->FeedDue(Now());
  if (Now() - lastRead_ > kLongestReadGap) lastActive_ = Now();
  lastRead_ = Now();
  clicks_.BeforeMouseRead();
}

void RealtimeHost::PhaseEntered(std::string_view name) {
  const bool next = name == flow::phase::kEvaderPass || name == flow::phase::kTakeOff;
  if (unseen_ && ((skipping_ && next) || (!skipping_ && Now() >= watchFrom_))) GoSeen();
  const std::optional<flight::GameResult> rated =
      games_.PhaseEntered(name, Now(), flow::game.score);
  if (!rated) return;
  if (recorder_ != nullptr) {
    recorder_->Game(*rated);
    recorder_->Flush();
  }
  GameRated(*rated);
}

// The display stops being scanned and the sound being rendered; the pacer is left behind.
void RealtimeHost::GoUnseen() {
  unseen_ = true;
  SetScanning(false);
  SetSoundRendering(false);
}

// From here on as the player chose: the sound not heard meanwhile rendered and dropped, the
// display scanned again, and the wall clock's time due now.
void RealtimeHost::GoSeen() {
  unseen_ = skipping_ = false;
  if (sound_ != nullptr) {
    SetSoundRendering(true);
    for (Cycles at = rendered_; at < Now(); at = std::min(Now(), at + kCyclesPerSecond)) {
      samples_.clear();
      RenderSound(std::min(Now(), at + kCyclesPerSecond), samples_);
    }
    samples_.clear();
    rendered_ = std::max(rendered_, Now());
  }
  SetScanning(scanned_);
  pacer_.Rebase(Now());
  lastActive_ = lastLoud_ = Now();
}

void RealtimeHost::ScanCompleted(const ScannedPicture& picture) {
  const Rect changed = pictures_.Next(picture.pixels, standard_, picture.text);
  if (!changed.empty()) Show(picture.pixels, standard_, picture.text, changed);
}

void RealtimeHost::ServeFinalFrame() {
  ScanUpTo(Now() + kScanPastTheEnd);
}

void RealtimeHost::ShowAlways(const Page& pixels, const Palette& rgb) {
  Show(pixels, rgb, false, pictures_.Next(pixels, rgb, false, true));
}

namespace {

/// The moment the scan completes the picture it is scanning (the one its next row is in).
Cycles NextPictureAt() {
  return gScanNextRowAt / kRefreshCycles * kRefreshCycles + LineOffset(kScreenHeight - 1);
}

}  // namespace

// Caught up with the wall clock, nothing the machine does can be seen before the next picture is
// complete, nor heard before the sound device takes its next block; input wakes the clock. The
// program then runs up to the wall clock in one go and takes the input there, as late as it came;
// a service ahead (the picture made), it takes input at its next service, as the one before.
// While the program only waits for input, quiet, no picture can change before a device's next
// event: the machine sleeps until then.
Cycles RealtimeHost::SleepUntilDue(Cycles now, Cycles heard) {
  NoteActivity(now);
  const double wall = clock_.NowMs();
  // Still behind (the machine works hard, as while it loads): a service at a time, each with
  // its sound, as late as it can be.
  if (pacer_.WallAt(now + kServiceEvery) <= wall) return now + kServiceEvery;
  // The next picture is made a service ahead of its moment, as a host served every millisecond
  // makes it, and shown then.
  const Cycles picture = gScanNextRowAt == kNever ? kNever : NextPictureAt();
  const Cycles fed = replay_ ? replay_->NextAt() : kNever;
  const Cycles wake = Quiet(now)          ? std::min(NextSecondEvent(), fed)
                      : picture != kNever ? picture - kServiceEvery
                                          : kNever;
  double until = wall + pacing_.longestWaitMs;
  if (wake != kNever) until = std::min(until, pacer_.WallAt(wake));
  if (sound_ != nullptr) until = std::min(until, wall + sound_->MsUntilWanted());
  // The sound heard goes before a sleep that would leave more than a refresh of it unplayed: once
  // a refresh, not at each input that cuts a sleep short.
  if (pacer_.WallAt(rendered_ + kRefreshCycles) <= until) PlaySound(heard);
  if (until > wall) clock_.Wait(until - wall);
  // Overslept into a stall: rebased here rather than caught up in a burst. Behind until the end
  // of the sleep asked for is no stall.
  pacer_.WaitFor(now, std::isfinite(until) ? pacer_.EmulatedAt(until) : now);
  const Cycles caughtUp = std::max(now + 1, pacer_.EmulatedAt(clock_.NowMs()));
  return picture - caughtUp <= kServiceEvery ? std::max(caughtUp, picture) : caughtUp;
}

// Input, the program's work (mouse reads further apart than a wait for input makes them) and a
// device's event that came or moved keep the machine awake.
void RealtimeHost::NoteActivity(Cycles now) {
  const Cycles secondEventAt = NextSecondEvent();
  const Cycles soundEventAt = SoundNextEvent();
  if (now - lastRead_ > kLongestReadGap || secondEventAt != secondEventAt_ ||
      soundEventAt != soundEventAt_)
    lastActive_ = now;
  secondEventAt_ = secondEventAt;
  soundEventAt_ = soundEventAt;
}

// The program only waits for input, silent, with nothing new for two refreshes (so that the
// picture shown was scanned whole after it).
bool RealtimeHost::Quiet(Cycles now) const {
  return flow::WaitsOnlyForInput(CurrentPhase()) && now - lastActive_ >= 2 * kRefreshCycles &&
         now - lastLoud_ >= kSilenceBeforeQuiet * pacer_.speed() / 100 &&
         SoundNextEvent() == kNever;
}

void RealtimeHost::TakeAndApply() {
  TakeInput(taken_);
  if (!taken_.empty()) lastActive_ = Now();
  for (const InputEvent& e : taken_) Apply(e);
  taken_.clear();
  if (recorder_ != nullptr) recorder_->Flush();
}

void RealtimeHost::Apply(const InputEvent& e) {
  const int x = MouseDriver().x, y = MouseDriver().y;
  switch (e.kind) {
    case InputEvent::Kind::MoveTo:
      MouseMovedTo(e.a, e.b);
      break;
    case InputEvent::Kind::MoveBy:
      MouseMovedBy(e.a, e.b);
      break;
    case InputEvent::Kind::ButtonDown:
      clicks_.Press(e.a);
      break;
    case InputEvent::Kind::ButtonUp:
      clicks_.Release(e.a);
      break;
    case InputEvent::Kind::EscPress:
      KeyPress(kScanEsc, static_cast<std::uint8_t>(e.a));
      if (recorder_ != nullptr) recorder_->Esc(Now(), static_cast<std::uint8_t>(e.a));
      break;
    case InputEvent::Kind::Speed:
      pacer_.SetSpeed(e.a);
      break;
    case InputEvent::Kind::Pause:
      if (e.a != 0) {
        pacer_.Pause();
      } else if (pacer_.paused()) {
        pacer_.Resume(Now());
      }
      break;
    case InputEvent::Kind::Close:
      if (closing_) break;
      closing_ = true;
      if (pacer_.paused()) pacer_.Resume(Now());
      RequestClose();
      if (recorder_ != nullptr) recorder_->WindowClosed(Now());
      break;
    case InputEvent::Kind::Screenshot:
      TakeScreenshot();
      break;
    case InputEvent::Kind::SkipAhead:
      if (!replay_ || closing_ || unseen_) break;
      skipping_ = true;
      GoUnseen();
      break;
    case InputEvent::Kind::StopReplay:
      if (!replay_ || closing_) break;
      stopped_ = true;
      StopMachine();
  }
  // Motion goes in as the place the driver ended at, which is what a replay needs.
  const MouseDriverState& mouse = MouseDriver();
  if (recorder_ != nullptr && (mouse.x != x || mouse.y != y))
    recorder_->MouseAt(Now(), mouse.x, mouse.y);
}

// The driver's buttons change here alone, so that a recording has each change at its cycle (a
// held click goes up at a mouse read).
void RealtimeHost::SetButton(int bit, bool down) {
  MouseButton(bit, down);
  if (recorder_ != nullptr) recorder_->Button(Now(), bit, down);
}

// While paused (or held by the page's test mode) nothing runs; the sound stops flowing, and time
// starts again from where it was.
void RealtimeHost::HoldWhenAsked(Cycles now) {
  if ((!pacer_.paused() && !holdAsked_) || closing_) return;
  holdAsked_ = false;
  if (sound_ != nullptr) sound_->SetFlowing(false);
  do {
    WaitHeld();
    TakeAndApply();
  } while (pacer_.paused() && !closing_);
  pacer_.Rebase(now);
  if (sound_ != nullptr) sound_->SetFlowing(true);
}

void RealtimeHost::PlaySound(Cycles upTo) {
  if (sound_ == nullptr || upTo <= rendered_) return;
  rendered_ = upTo;
  samples_.clear();
  RenderSound(upTo, samples_);
  if (std::any_of(samples_.begin(), samples_.end(), [](std::int16_t v) { return v != 0; }))
    lastLoud_ = upTo;
  if (!samples_.empty()) sound_->Play(samples_, pacer_.speed());
}

}  // namespace hosts::realtime
