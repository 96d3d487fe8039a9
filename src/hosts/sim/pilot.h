// The test pilot: plays whole games on the headless machine. It reads GameState to decide, but
// acts only as a player would: it moves the mouse and presses buttons through the driver.
#pragma once

namespace hosts::sim {

/// What the pilot does with an evader: herds it into the hit window and shoots it down, or herds
/// it there without firing, so that every evader pass runs to its time-out.
enum class EvaderTactic { kShoot, kHerdOnly };

class Pilot {
 public:
  /// Plays `games` games (BEGIN, take-off, sorties, rating), then chooses EXIT. Every attacker
  /// is fired at; evaders as `tactic` says.
  explicit Pilot(int games, EvaderTactic tactic = EvaderTactic::kShoot);
  /// Called before every mouse read of the program: the pilot's moment to move and press.
  void BeforeMouseRead();
  /// Games the pilot has started so far.
  int gamesStarted() const { return gamesStarted_; }

 private:
  /// On a panel: lets go of the buttons, slides onto BEGIN (or EXIT once done) and presses left.
  void ChooseOnPanel();
  /// Waiting for the take-off: a right click.
  void TakeOff();
  /// In flight: herds an evader into the hit window, guns held unless it is to be spared; keeps
  /// still for an attacker, guns held.
  void Fly();

  int games_;
  EvaderTactic tactic_;
  int gamesStarted_ = 0;
  bool attacking_ = false;  // the frames read now are the attacker's
};

}  // namespace hosts::sim
