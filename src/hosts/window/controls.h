// What the player does at the window: the mouse (followed, captured, released), Esc, the hotkeys,
// the help card, and the window title and the notices that tell the state.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/audio_out.h"
#include "hosts/window/host_link.h"
#include "hosts/window/overlay.h"
#include "hosts/window/window.h"

namespace hosts::window {

/// The keyboard's shift-state byte from SDL's modifier and lock state.
std::uint8_t ShiftStateOf(SDL_Keymod mod);

class Controls {
 public:
  /// Starts with the mouse followed and the system pointer hidden over the window, the machine
  /// at `speedPercent` (realtime::kSpeeds' range) and the sound muted when `muted`.
  Controls(HostLink& link, GameWindow& window, AudioOut& audio, int speedPercent, bool muted);

  /// A recorded flight plays: the mouse is not passed on (Esc, the close button and the hotkeys
  /// are).
  void SetReplaying() { replaying_ = true; }

  /// Saves the screenshots the machine has taken since the last call (on the window's thread).
  void SaveTakenShots();
  /// Shows why the recording stopped, once the machine has told of it (on the window's thread).
  void TakeRecordingFailure();

  /// Handles one event while the program runs.
  void Handle(const SDL_Event& e);

  /// Whether the next frame must be presented even if unchanged (exposed, resized).
  bool TakeForcePresent();

  /// Follows what changes with time and with the game: the hint when the title menu opens, a
  /// fullscreen the window system did not grant. Called once a turn of the window's loop.
  void Update();

  /// The window title for the state now.
  std::string Title() const;
  /// The notice to draw now ("" none).
  std::string Notice() const;
  /// The help card's lines while it is open, else none.
  std::vector<std::string> Card() const;

  /// The user asked to close the window.
  bool closeRequested() const { return closeSent_; }

  /// The program has ended: the pointer goes back to the desktop.
  void LetGo();

 private:
  enum class MouseMode : std::uint8_t {
    Following,  // not captured yet: the pointer's place over the window is the mouse's place
    Captured,   // relative motion, pointer kept in the window
    Released,   // the pointer is the desktop's; motion is not applied
  };

  void Key(const SDL_KeyboardEvent& key);
  void Motion(const SDL_MouseMotionEvent& motion);
  void Button(const SDL_MouseButtonEvent& button);
  void Capture();
  void Release();
  void LiftButtons();
  void Close();
  void Screenshot();
  void ToggleFullscreen();
  void OpenCard();
  void CloseCard();
  /// Tells the machine whether it is paused: by P, while minimised, or while the card is open.
  void SendPause();
  void PauseWhileMinimised();
  void ResumeFromMinimised();
  bool Focused() const;
  void ScreenPoint(int windowX, int windowY, int& x, int& y) const;

  HostLink& link_;
  GameWindow& window_;
  AudioOut& audio_;
  MouseMode mode_ = MouseMode::Following;
  double carryX_ = 0, carryY_ = 0;  // relative motion not yet a whole screen pixel
  int held_ = 0;                    // button bits passed down and not yet up
  int speed_ = 100;                 // percent
  bool replaying_ = false;
  bool paused_ = false;                // by P, or while minimised
  bool pausedWhileMinimised_ = false;  // a click or any key resumes, and does nothing else
  bool cardOpen_ = false;
  bool cardSeen_ = false;           // once opened, the title's hint is not shown again
  bool machinePaused_ = false;      // as last sent
  int titleMenusSeen_ = 0;          // of link_.titleMenus
  bool fullscreenPending_ = false;  // asked for, not yet seen granted
  std::chrono::steady_clock::time_point fullscreenBy_{};
  bool closeSent_ = false;
  bool forcePresent_ = true;
  std::string notice_;  // a screenshot's path, shown for a while
  std::chrono::steady_clock::time_point noticeUntil_{};
  std::string recordingStopped_;  // why the recording stopped, once it did
  Overlay overlay_;
};

}  // namespace hosts::window
