// The rules a player meets around the game, written once for every real-time host (the window,
// the page): the mouse followed, captured or released; the pause and what made it; the help card;
// the buttons held, by the mouse, the button keys or a controller; the keys; the controller's
// stick, D-pad and the arrow keys as motion of the mouse; the logbook screen and the replays
// watched from it; what the status line and the notices say. A host translates its device's
// events into PlayerEvents, hands each to Next with the state, keeps the state Next gives and
// carries out the rest of its answer; it decides nothing itself.
//
//   1. The keys    - Key, the mod bits; the controller's buttons and how it steers
//   2. The state   - PlayerState, a value
//   3. The events  - PlayerEvent, in no device's terms
//   4. The answer  - PlayerStep: the new state, the machine's input, the host's tasks, notices;
//                    the status line's words
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/realtime/input_event.h"

namespace hosts::realtime {

// ---- 1. The keys -----------------------------------------------------------------------------

/// The keys the rules know; every other key is Other.
enum class Key : std::uint8_t {
  Other,
  Esc,
  F1,
  Question,  // the key that types "?", on whatever keyboard layout
  P,
  Pause,
  M,
  F,
  Enter,
  F5,
  F10,
  PageUp,
  PageDown,
  LeftShift,
  RightShift,
  Space,  // the left button, as plain Enter is the right one: for a trackpad
  Up,     // the arrow keys move the mouse as the D-pad does, or the logbook screen's choice
  Down,
  Left,
  Right,
  L,      // the logbook screen
  N,      // a replay skips ahead
  Plus,   // faster, as Page Up
  Minus,  // slower, as Page Down
};

/// The modifiers held and the locks on, as a key event carries them.
namespace mod {
inline constexpr std::uint16_t kLeftShift = 1 << 0;
inline constexpr std::uint16_t kRightShift = 1 << 1;
inline constexpr std::uint16_t kShift = 1 << 2;  // a Shift, the host cannot tell which
inline constexpr std::uint16_t kCtrl = 1 << 3;
inline constexpr std::uint16_t kAlt = 1 << 4;
inline constexpr std::uint16_t kMeta = 1 << 5;
inline constexpr std::uint16_t kScrollLock = 1 << 6;
inline constexpr std::uint16_t kNumLock = 1 << 7;
inline constexpr std::uint16_t kCapsLock = 1 << 8;
}  // namespace mod

/// A controller's buttons as a Poll hands them (a host maps its device's own onto these).
namespace pad {
inline constexpr std::uint16_t kA = 1 << 0;      // the left button, as the right trigger
inline constexpr std::uint16_t kB = 1 << 1;      // the right button
inline constexpr std::uint16_t kY = 1 << 2;      // the help card
inline constexpr std::uint16_t kBack = 1 << 3;   // held for kBackHeldMs: Esc
inline constexpr std::uint16_t kStart = 1 << 4;  // pause and resume
inline constexpr std::uint16_t kUp = 1 << 5;     // the D-pad
inline constexpr std::uint16_t kDown = 1 << 6;
inline constexpr std::uint16_t kLeft = 1 << 7;
inline constexpr std::uint16_t kRight = 1 << 8;
inline constexpr std::uint16_t kTrigger = 1 << 9;  // the rules' own: the trigger pulled
inline constexpr std::uint16_t kDirections = kUp | kDown | kLeft | kRight;
}  // namespace pad

/// How the stick, the D-pad and the arrow keys move the mouse. A full push crosses the screen's
/// 640 pixels in a second; down, the same distance to the eye, as the screen's pixels are 2.4
/// times as tall as wide (200 rows in 0.75 s), as the mouse itself moves.
inline constexpr double kFullSpeedAcross = 0.64;                  // screen pixels a millisecond
inline constexpr double kFullSpeedDown = kFullSpeedAcross / 2.4;  // rows a millisecond
/// The stick: nothing within the dead zone (a share of its travel, in any direction), then a
/// speed that grows as the square of the push beyond it, so that a small push aims finely.
inline constexpr double kStickDeadZone = 0.2;
inline constexpr double kStickCurve = 2;  // the power of the push beyond the dead zone
/// The D-pad and the arrow keys: a press moves this far at once; held, the speed grows from none
/// to the full speed over kRampMs.
inline constexpr int kStepPixels = 2;
inline constexpr double kRampMs = 500;
/// The most wall time one Poll counts: a stall or a late refresh does not fling the mouse.
inline constexpr double kLongestStepMs = 100;
/// How long Back is held for an Esc; the trigger's pull that presses it and the one that lets go.
inline constexpr double kBackHeldMs = 1000;
inline constexpr double kTriggerDown = 0.5, kTriggerUp = 0.3;

// ---- 2. The state ----------------------------------------------------------------------------

/// Which host the rules run in: the keys that do a thing and the words differ, the rules do not.
enum class HostKind : std::uint8_t {
  Window,  // korvelin: Alt+Enter fullscreen, Ctrl+F5 screenshot, Ctrl+F10 releases the mouse
  Page,    // the web page: F fullscreen, Esc releases a captured mouse (browsers keep it for that)
};

/// Where the player's mouse is.
enum class MouseMode : std::uint8_t {
  Following,  // not captured yet: the pointer's place over the picture is the mouse's place
  Captured,   // relative motion, the pointer kept by the host
  Released,   // the pointer is the desktop's; motion is not applied
};

/// The window's card has two pages while a controller is connected: its lines hold no more.
enum class CardPage : std::uint8_t {
  Keys,        // how to fly with the mouse, and the keys
  Controller,  // how to fly with the controller
};

/// Where the player is, as the logbook screen needs it: it opens at the title and at the closing
/// screen only.
enum class Place : std::uint8_t {
  Game,     // a game, or a program starting: the logbook does not open
  Title,    // the title menu and its panel
  Closing,  // the program has ended: its closing notice, or a replay's last picture
};

/// What holds the game, besides the help card.
enum class PauseCause : std::uint8_t {
  None,
  Key,   // P, Pause or the touch bar's PAUSE: the same key ends it
  Away,  // the window minimised or the page hidden: the next click, touch or key ends it
};

struct PlayerState {
  HostKind host = HostKind::Window;
  MouseMode mouse = MouseMode::Following;
  PauseCause pause = PauseCause::None;
  bool card = false;      // the help card is shown (the game is held meanwhile)
  bool logbook = false;   // the logbook screen is open (the game is held; the arrows are its own)
  int logbookRows = 0;    // the games it lists, as the host last told
  int logbookChoice = 0;  // the row chosen, from 0
  Place place = Place::Game;          // where the logbook may open
  bool backToLogbook = false;         // the replay running was chosen there: it opens again after
  Place watchedFrom = Place::Game;    // and where the player was then
  bool cardSeen = false;              // once opened, the title menu's hint is not shown again
  bool running = false;               // a program runs: from Begin to End
  bool replaying = false;             // the program replays a flight: the mouse is not passed on
  bool closing = false;               // the player closed the window: the program runs to its end
  bool muted = false;                 // the sound is off
  bool focused = true;                // the host has the keyboard and the mouse's buttons
  bool touch = false;                 // the page has seen a touch: its words are a touch screen's
  bool fullscreen = false;            // fullscreen as last asked for or granted
  bool capturedAtFullscreen = false;  // the mouse was captured when fullscreen was last toggled
  bool dragging = false;       // the finger on the picture steers: not the touch that ended a pause
  int held = 0;                // button bits passed down to the machine and not yet up
  int speed = 100;             // percent of the real machine
  std::uint8_t shiftKeys = 0;  // the Shift keys seen down, as their shift-state bits
  Key swallowKey = Key::Other;    // the key that ended a pause away: its repeats do nothing
  std::uint16_t swallowMods = 0;  // mod bits: keys pressed while one of these is held do nothing
  double carryX = 0, carryY = 0;  // relative motion not yet a whole screen pixel
  double captureLostAtMs = -std::numeric_limits<double>::infinity();  // the system ended it
  // Fullscreen was left with the capture to keep while it was still in force: the system's end of
  // it that follows (a browser ends both, in either order, and on a busy machine tells of the
  // second late) is taken back, unless the player's own press, key or ask comes first.
  bool captureToKeep = false;

  // What holds each button `held`: it went down at each press, and goes up at the last release.
  int mouseHeld = 0;  // the mouse's own buttons or the touch controls
  int keysHeld = 0;   // the button keys (Space, Enter)
  int padHeld = 0;    // a controller's buttons

  // The controllers, and the arrow keys that steer as the D-pad does.
  int pads = 0;                         // controllers connected
  std::uint16_t padButtons = 0;         // pad bits down at the last Poll, the trigger's too
  std::uint16_t padIgnored = 0;         // pressed to end a pause away or close the card: until up
  double stickX = 0, stickY = 0;        // the left stick at the last Poll, -1 to 1
  std::uint16_t arrowKeys = 0;          // the arrow keys held, as the D-pad's pad bits
  std::array<double, 4> heldSinceMs{};  // when each way (up, down, left, right) began to be held
  double steeredToMs = -std::numeric_limits<double>::infinity();  // motion counted up to here
  double backSinceMs = 0;                                         // when Back went down
  bool backDone = false;               // its Esc was given: the next needs a new press
  CardPage cardPage = CardPage::Keys;  // the window's card page shown
  bool cardTurned = false;             // the card's page was turned since it opened
  // Between two programs, what the host offers next (the page's Fly again and its logbook's
  // buttons): the controller's D-pad chooses among them, A presses the one chosen.
  int choices = 0;  // how many, as the host last told (Choices)
  int choice = 0;   // the one chosen, from 0: the first at each program's end
  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

/// The state a host starts with, before its first program begins.
PlayerState StartingState(HostKind host, bool muted);

/// Whether the machine is held: paused, the card or the logbook shown, while a program runs.
bool MachinePaused(const PlayerState& state);

/// Whether the host shows the controller's choice between two programs (PlayerState::choice): a
/// controller is connected and the host offers something.
bool ChoiceShown(const PlayerState& state);

/// Whether the host must hand a Poll at each refresh: the mouse is being steered (the stick out
/// of its dead zone, the D-pad or an arrow key held) or Back is held towards an Esc. Otherwise a
/// Poll is needed only when the controller's state changes.
bool WantsPolls(const PlayerState& state);

// ---- 3. The events ---------------------------------------------------------------------------

/// What a host's own button beside the picture asks for (the page's How to fly, Mute and
/// Fullscreen): it does that, and never ends a pause.
enum class Ask : std::uint8_t { Card, Mute, Fullscreen, Logbook };

/// A controller as a host reads it at a Poll.
struct PadState {
  std::uint16_t buttons = 0;      // pad bits held (not kTrigger: the rules decide that)
  double stickX = 0, stickY = 0;  // the left stick, -1 (left, up) to 1 (right, down)
  double trigger = 0;             // the right trigger, 0 (out) to 1 (pulled fully)
  friend bool operator==(const PadState&, const PadState&) = default;
};

/// Two controllers as one: the buttons of both, the stick pushed further, the trigger pulled
/// further; a host with several hands the rules them all as one.
PadState Combined(const PadState& a, const PadState& b);

/// One event of the player's devices, in the order it happened.
struct PlayerEvent {
  enum class Kind : std::uint8_t {
    Begin,              // a program starts: `replay`, at `value` percent (0: 100)
    End,                // the program has ended (its closing notice stays)
    Close,              // the player closed the window (its close button, a signal)
    Press,              // mouse button `button` went down over the picture, at (`x`, `y`)
    Release,            // mouse button `button` went up, wherever the pointer was
    Motion,             // the pointer moved by (`dx`, `dy`); `over` the picture, to (`x`, `y`)
    TouchDown,          // a finger on the picture
    TouchDrag,          // a finger on the picture moved by (`dx`, `dy`)
    TouchButton,        // a touch control holding button `button` went `down` or up
    TouchSeen,          // the page is on a touch screen
    Key,                // `key` went `down` (a `repeat` or not) or up, with `mods`
    Ask,                // a host's button beside the picture asked for `ask`
    FocusLost,          // another window has the keyboard: the host no longer sees the buttons
    FocusGained,        // the keyboard is the host's again
    Hidden,             // the window was minimised or the page hidden
    Shown,              // the window or the page is shown again
    CaptureGranted,     // the capture asked for is in force
    CaptureLost,        // the system ended the capture itself (the host still has the focus)
    FullscreenChanged,  // fullscreen is on (`value` 1) or off (0) now
    FullscreenRefused,  // fullscreen was not granted; `why` (none: not within the time allowed)
    TitleMenu,          // the program entered its title menu
    ScaleShown,         // the picture asked at whole-pixel scale `value` is at `shown` (0: fit)
    PadAdded,           // a controller was plugged in (or was there at the start)
    PadRemoved,         // a controller was pulled out: what it held goes up
    Poll,               // the host's refresh: the controllers' `pad` now, the keyboard's `mods`
    Phase,              // the program entered the phase `why` (flow::phase)
    LogbookRows,        // the logbook lists `value` games now
    Choices,            // the host offers `value` things between two programs now, in its order
  };
  Kind kind = Kind::Begin;
  int button = 0;          // Press, Release, TouchButton: the driver's button bit
  Key key = Key::Other;    // Key
  bool down = true;        // Key, TouchButton: down, not up
  bool repeat = false;     // Key: the keyboard's own repeat of a key held down
  bool over = true;        // Motion: the pointer is over the picture, so (`x`, `y`) counts
  bool replay = false;     // Begin: the program replays a flight
  bool escHeld = false;    // Key: the host holds Esc for the page (the page's keyboard lock in
                           // fullscreen), so a browser does not end the capture with it
  std::uint16_t mods = 0;  // Key, Poll: mod bits (Poll: the locks and modifiers now, for Esc)
  Ask ask = Ask::Card;     // Ask
  int value = 0;           // Begin, FullscreenChanged, ScaleShown, LogbookRows, Choices: see there
  int shown = 0;           // ScaleShown: the scale the picture is at
  double x = 0, y = 0;     // Press, Motion: the screen point under the pointer (640x200)
  double dx = 0, dy = 0;   // Motion, TouchDrag: the motion in screen pixels
  PadState pad{};          // Poll: the controllers, as one (Combined)
  double ms = 0;           // every event: when it happened, on the host's clock (milliseconds)
  std::string_view why{};  // FullscreenRefused: the system's words, or none; Phase: its name
};

// ---- 4. The answer ---------------------------------------------------------------------------

/// What a notice is about; a new notice of a topic replaces the one before it.
enum class NoticeTopic : std::uint8_t {
  Speed,
  Pause,
  Sound,
  Mouse,
  Screenshot,
  Esc,
  Fullscreen,
  Hint,
  Recording,
  Scale,
  Controller,
  Replay,  // the mark of a replay, and how it ended
  kCount
};

/// How long a notice stays after the change it tells of (milliseconds), and a longer one for
/// what is said at start (the title menu's hint, a scale that does not fit).
inline constexpr int kNoticeMs = 2000;
inline constexpr int kLongNoticeMs = 5000;

/// A notice shown or taken away.
struct NoticeChange {
  NoticeTopic topic = NoticeTopic::Speed;
  std::string text;  // "" takes the topic's notice away
  int ms = 0;        // how long it stays; 0 until the topic's next notice
  friend bool operator==(const NoticeChange&, const NoticeChange&) = default;
};

/// What the host must do besides passing the input on (the new values are in the state).
struct HostTasks {
  bool capture = false;           // capture the mouse; tell CaptureGranted once it is in force
  bool release = false;           // give the pointer back to the desktop
  bool toggleFullscreen = false;  // ask for fullscreen, or leave it; tell how it went
  bool pauseChanged = false;      // hold or let go the clock and the sound (MachinePaused)
  bool cardChanged = false;       // show or hide the help card (PlayerState::card)
  bool muteChanged = false;       // sound off or on (PlayerState::muted)
  bool logbookChanged = false;    // show, hide or redraw the logbook screen (its state's fields)
  bool watch = false;  // replay the logbook's game at PlayerState::logbookChoice, from its take-off
                       //   (a program running is stopped first: the input says so)
  bool flyAgain = false;       // a new game: the player left the logbook a replay came back to
  bool dismiss = false;        // the player is done with the closing screen: the window closes
  bool taken = false;          // the key was the rules': a platform's own use of it is left undone
                               // (a browser's help on F1, its scrolling on Page Down)
  bool choiceChanged = false;  // show the choice again (ChoiceShown, PlayerState::choice)
  bool pressChoice = false;    // press what is chosen, PlayerState::choice of the host's offer
  friend bool operator==(const HostTasks&, const HostTasks&) = default;
};

struct PlayerStep {
  PlayerState state;              // the state from now on
  std::vector<InputEvent> input;  // for the machine, in this order
  HostTasks tasks;                // for the host
  std::vector<NoticeChange> notices;
};

/// The rules' one step: the answer to `event` in `state`.
PlayerStep Next(const PlayerState& state, const PlayerEvent& event);

/// The status line's words for `state`, in order; a host's own words (its sound device, a
/// screenshot's place) go at `hostWordsAt`. The window's title is "KORVELIN" and each word after
/// " - "; the page's status joins them with " · ".
struct StatusWords {
  std::vector<std::string> words;
  std::size_t hostWordsAt = 0;
};
StatusWords Status(const PlayerState& state);

/// The mark a replay shows over the picture while it runs, in `host`'s keys.
std::string ReplayMark(HostKind host);
/// The touch bar's controls shown held down (the page's FIRE, TAKE OFF / CHOOSE, PAUSE and SOUND).
struct TouchLights {
  bool fire = false;    // the game's left button is down
  bool choose = false;  // its right one
  bool pause = false;   // a pause that PAUSE ends: P's, PAUSE's or a hidden page's
  bool sound = false;   // the sound is off
  friend bool operator==(const TouchLights&, const TouchLights&) = default;
};
TouchLights TouchLit(const PlayerState& state);

/// The keyboard's shift-state byte for an Esc pressed with `mods` in `state`: each Shift its own
/// bit, as the game's byte has them.
std::uint8_t ShiftStateOf(std::uint16_t mods, const PlayerState& state);

}  // namespace hosts::realtime
