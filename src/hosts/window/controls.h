// What the player does at the window, translated into the player's rules (realtime/
// player_rules.h) and their answer carried out: the mouse's capture, the machine's input, the
// help card, the logbook screen, the notices and the window title that tell the state; the
// keyboard, the mouse and the controllers alike. The same controls serve every program the
// window runs in turn (a game, a replay, a game again).
#pragma once

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "hosts/realtime/player_rules.h"
#include "hosts/window/audio_out.h"
#include "hosts/window/host_link.h"
#include "hosts/window/overlay.h"
#include "hosts/window/pads.h"
#include "hosts/window/window.h"

namespace hosts::window {

/// What the player asked for that ends a program or follows its end.
struct Asked {
  enum class Kind : std::uint8_t {
    Nothing,
    Watch,     // the logbook's game at `row`, from its take-off
    FlyAgain,  // a new game: the player left the logbook a replay came back to
    Dismiss,   // done with the closing screen: the window closes
  };
  Kind kind = Kind::Nothing;
  int row = 0;
};

class Controls {
 public:
  /// Starts with the system pointer hidden over the window and the sound muted when `muted`.
  Controls(GameWindow& window, AudioOut& audio, bool muted);

  /// A program begins, fed through `link` (outliving its run): the mouse followed, the machine at
  /// `speedPercent`, and the mouse not passed on while `replaying` a recorded flight.
  void Begin(HostLink& link, int speedPercent, bool replaying);

  /// Saves the screenshots the machine has taken since the last call (on the window's thread).
  void SaveTakenShots();
  /// Shows why the recording stopped, once the machine has told of it (on the window's thread).
  void TakeRecordingFailure();

  /// Handles one event while the program runs.
  void Handle(const SDL_Event& e);

  /// Whether the next frame must be presented even if unchanged (exposed, resized).
  bool TakeForcePresent();

  /// Follows what changes with time and with the game: the hint when the title menu opens, a
  /// fullscreen the window system did not grant, the controllers' and the arrow keys' steering.
  /// Called once a turn of the window's loop.
  void Update();

  /// How long the window's loop may wait for an event: `idleMs`, or a refresh's time while the
  /// rules want a Poll at each.
  int WaitMs(int idleMs) const;

  /// The controllers connected.
  int pads() const { return pads_.count(); }

  /// The window title for the state now.
  std::string Title() const;
  /// The notice to draw now ("" none).
  std::string Notice() const;
  /// The help card's lines while it is open, else none.
  std::vector<std::string> Card() const;
  /// The logbook screen's lines while it is open, else none, and the line of its chosen row.
  std::vector<std::string> Logbook() const;
  int LogbookChosenLine() const;
  /// The logbook's rows from now on: a line each of its best games.
  void SetLogbookRows(std::vector<std::string> rows);
  /// Holds `text` over the picture until the next program begins (how a replay ended).
  void Say(std::string text);

  /// What the player asked for since the last call.
  Asked TakeAsked();
  /// Whether the logbook screen is open.
  bool logbookOpen() const { return state_.logbook; }

  /// The user asked to close the window.
  bool closeRequested() const { return state_.closing; }

  /// The program has ended: the pointer goes back to the desktop, or is the player's over an
  /// open logbook.
  void LetGo();

 private:
  using Event = realtime::PlayerEvent;

  /// Hands `e` to the rules and carries out their answer.
  void Do(Event e);
  void Key(const SDL_KeyboardEvent& key);
  /// Hands the rules the controllers' state now.
  void Poll();
  void ToggleFullscreen();
  realtime::PlayerEvent Pointer(Event::Kind kind, int windowX, int windowY) const;

  void ShowPointer();

  HostLink* link_ = nullptr;  // the program's run; the last one's once it ended
  GameWindow& window_;
  AudioOut& audio_;
  realtime::PlayerState state_;
  bool keyRepeats_ = false;          // the last key down was a repeat (its text is one too)
  int titleMenusSeen_ = 0;           // of link_.titleMenus
  const char* phaseSeen_ = nullptr;  // of link_.phase
  bool begun_ = false;               // a program has begun
  Asked asked_;
  std::vector<std::string> logbookRows_;
  bool fullscreenPending_ = false;  // asked for, not yet seen granted
  std::chrono::steady_clock::time_point fullscreenBy_{};
  bool forcePresent_ = true;
  std::string notice_;  // a screenshot's path, shown for a while
  std::chrono::steady_clock::time_point noticeUntil_{};
  std::string recordingStopped_;  // why the recording stopped, once it did
  Overlay overlay_;
  Pads pads_;
};

}  // namespace hosts::window
