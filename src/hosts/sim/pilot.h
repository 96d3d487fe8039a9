// The test pilot: plays whole games on the headless machine. It reads GameState to decide, but
// acts only as a player would: it moves the mouse and presses buttons through the driver.
#pragma once

namespace hosts::sim {

class Pilot {
 public:
  /// Plays `games` games (BEGIN, take-off, sorties, rating), then chooses EXIT.
  explicit Pilot(int games);
  /// Called before every mouse read of the program: the pilot's moment to move and press.
  void BeforeMouseRead();
  /// Games the pilot has started so far.
  int gamesStarted() const { return gamesStarted_; }

 private:
  /// On a panel: lets go of the buttons, slides onto BEGIN (or EXIT once done) and presses left.
  void ChooseOnPanel();
  /// Waiting for the take-off: a right click.
  void TakeOff();
  /// In flight, guns held: herds an evader into the hit window; keeps still for an attacker.
  void Fly();

  int games_;
  int gamesStarted_ = 0;
  bool attacking_ = false;  // the frames read now are the attacker's
};

}  // namespace hosts::sim
