// A controller made inside the program for the tests: with KORVELIN_VIRTUAL_PAD=FILE the window
// reads lines from FILE (a FIFO the test writes into) and plays them on one of SDL's virtual
// joysticks, as a player's hands would play a controller, so that a test flies through the very
// GameController path a real one takes. A run without the variable makes none. The lines:
//   attach                  plugs it in
//   detach                  pulls it out
//   button NAME 1|0         presses or lets go NAME: a, b, y, back, start, dpup, dpdown, ...
//   axis NAME VALUE         moves NAME (leftx, lefty, righttrigger, ...) to VALUE, -32768..32767
// SDL's own names; a trigger is out at -32768, as SDL has a virtual one. A line it cannot read
// is said on standard error and skipped.
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hosts::window {

class VirtualPad {
 public:
  /// The pad of KORVELIN_VIRTUAL_PAD, or none (nor without a FILE that opens); after SDL's
  /// controllers are up.
  static std::unique_ptr<VirtualPad> FromEnvironment();

  VirtualPad(int fd, Uint32 wakeEvent);
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad();

  /// Plays the lines read so far when `e` is the reader's wake-up; false for any other event.
  bool Take(const SDL_Event& e);

 private:
  void Read();
  void Play(const std::string& line);

  int fd_;
  Uint32 wakeEvent_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::deque<std::string> lines_;  // read, not yet played
  SDL_Joystick* joystick_ = nullptr;
  std::thread reader_;
};

}  // namespace hosts::window
