// The test pilot: plays whole games on the headless machine. It reads GameState to decide, but
// acts only as a player would: it moves the mouse and presses buttons through the driver.
#pragma once

namespace platform::sim {

class Pilot {
 public:
  /// Plays `games` games (BEGIN, take-off, sorties, rating), then chooses EXIT.
  explicit Pilot(int games);
  /// Called before every mouse read of the program: the pilot's moment to move and press.
  void BeforeMouseRead();
  /// Games the pilot has started so far.
  int gamesStarted() const { return gamesStarted_; }

 private:
  int games_;
  int gamesStarted_ = 0;
};

}  // namespace platform::sim
