// Real time for a host that shows the game as it runs: emulated time kept in step with a wall
// clock at the chosen speed, held while paused, and rebased rather than caught up after a stall.
#pragma once

#include <iterator>

#include "platform/costs.h"

namespace hosts::realtime {

using platform::Cycles;

/// The wall clock a real-time host runs against: the steady clock in the window, the page's
/// performance.now() in the browser; the tests step one by hand.
class WallClock {
 public:
  virtual ~WallClock() = default;
  /// The present moment, milliseconds from an origin of the clock's own; it never goes back.
  virtual double NowMs() = 0;
  /// Lets `ms` milliseconds pass (more when the system is late; less only when input came to a
  /// clock that input wakes).
  virtual void Wait(double ms) = 0;
};

/// The machine's speeds in percent of the real one; Page Down and Page Up step through them.
inline constexpr int kSpeeds[] = {50, 75, 100, 125, 150, 175, 200};
inline constexpr int kSlowest = kSpeeds[0];
inline constexpr int kFastest = kSpeeds[std::size(kSpeeds) - 1];
/// A replay's speeds: the player's, then faster, since nobody has to aim at 800%.
inline constexpr int kReplaySpeeds[] = {50, 75, 100, 125, 150, 175, 200, 300, 400, 600, 800};
inline constexpr int kReplayFastest = kReplaySpeeds[std::size(kReplaySpeeds) - 1];
static_assert(kReplaySpeeds[6] == kFastest, "a replay's speeds go on from the player's");

class Pacer {
 public:
  /// Further behind the wall clock than this is a stall (a suspended process, a hidden tab): the
  /// machine goes on from where it is instead of catching up in a burst.
  static constexpr double kMaxLagMs = 100;

  /// Starts at 100%, emulated time 0 due at the clock's time 0 until the first Rebase (the
  /// clock is not read here).
  explicit Pacer(WallClock& clock);

  /// Emulated time `now` is due at the present moment.
  void Rebase(Cycles now);

  /// Changes the speed, percent of the real machine, clamped to kSlowest..kReplayFastest (the
  /// player's rules keep a game flown to kFastest); emulated
  /// time goes on from where the wall clock had it, without a jump.
  void SetSpeed(int percent);
  int speed() const { return percent_; }

  /// Holds: nothing is due until Resume.
  void Pause() { paused_ = true; }
  /// Time starts again from where it held: emulated `now` is due at the present moment.
  void Resume(Cycles now);
  bool paused() const { return paused_; }

  /// Milliseconds to wait until emulated time `now` is due (0 or less: due already; infinite
  /// while paused). Rebases first, and counts a stall, when `now` is more than kMaxLagMs late.
  double WaitFor(Cycles now) { return WaitFor(now, now); }
  /// The same for a machine that chose to lag behind until `dueBy` (a wait it took): a stall
  /// only when the wall clock is more than kMaxLagMs past `dueBy`.
  double WaitFor(Cycles now, Cycles dueBy);

  /// The emulated time the wall clock has reached, but no later than `now`: the sound that is
  /// due to be heard.
  Cycles Heard(Cycles now);

  /// Times the machine fell more than kMaxLagMs behind and was rebased, since start.
  long stalls() const { return stalls_; }

  /// The wall-clock moment, ms, at which emulated time `at` is due.
  double WallAt(Cycles at) const;
  /// The emulated time due at wall-clock moment `ms`.
  Cycles EmulatedAt(double ms) const;

 private:
  WallClock& clock_;
  double baseMs_ = 0;
  Cycles baseCycles_ = 0;
  int percent_ = 100;
  bool paused_ = false;
  long stalls_ = 0;
};

}  // namespace hosts::realtime
