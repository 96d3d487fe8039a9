// The player's rules. Implements:
//   buttons  - a press over the picture goes to the game (the first left or right one also asks
//              for the capture); its release goes to the game wherever the pointer is, paused or
//              not; a lost focus or a hidden window lets every button the mouse or a key held go
//              up; a button held by the mouse, a key and a controller at once goes up at the last
//              release
//   keys for the mouse - Space the left button, plain Enter the right one, while they are held;
//              the arrow keys steer as the D-pad does (not while a logbook screen has them)
//   controller - A or the right trigger the left button, B the right one, Start the pause, Y the
//              card, Back held for a second Esc; the stick and the D-pad steer (stick: a radial
//              dead zone, then the push beyond it squared; D-pad: a step at the press, then a
//              speed growing to the full one), by the wall time between two Polls; plugged in
//              or pulled out with a notice, what it held let go; it steers and presses while the
//              mouse is released too, and the mouse's own motion takes over again at once
//   choice   - between two programs the D-pad chooses among what the host offers (the page's
//              buttons), a step a press and within them, and A presses the one chosen
//   capture  - a middle click, Ctrl+F10 (the window) or Esc (the page) releases it; a click of
//              any button while released takes it back and does nothing else; leaving
//              fullscreen keeps it
//   pause    - P or Pause, the card, the window minimised or the page hidden; the click, touch or
//              key that ends a pause away does nothing else, nor do the keys of its chord
//   keys     - Esc with each Shift its own bit; F1 and ? the card (the controller's Y too, which
//              in the window turns to the card's controller page first); Page Up/Down, + and -
//              the speed; M the sound; Alt+Enter or F fullscreen; Ctrl+F5 a screenshot; each
//              hotkey, the keys for the mouse too, taken from the platform's own use of it
//   touch    - a drag steers, FIRE and TAKE OFF hold their buttons, and what the touch bar shows
//              held down
//   replay   - marked while it runs; faster up to 800%; N skips ahead; Esc stops it
//   logbook  - L at the title or the closing screen opens it (the game held), the D-pad at the
//              closing screen too; the arrows, the D-pad and the mouse choose, Enter, A or a click
//              watches, Esc, L or B closes it; after a replay chosen there it opens again, and
//              leaving it then goes back where the player was
//   words    - every notice and the status line, in each host's keys
#include "hosts/realtime/player_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "game/flow/game.h"
#include "hosts/realtime/ignored_esc.h"
#include "hosts/realtime/logbook_screen.h"
#include "hosts/realtime/pacer.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace hosts::realtime {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// An Esc this soon after the system ended the capture is the Esc that ended it (a browser's); a
// browser's Esc that leaves fullscreen tells of the two ends this close together.
constexpr double kCaptureEscMs = 250;
// What the page's controller does between two programs (Choose).
constexpr const char* kPadBetweenPrograms =
    "A flies again, the D-pad goes to the logbook's flights";
constexpr std::uint16_t kChordMods =
    mod::kLeftShift | mod::kRightShift | mod::kShift | mod::kCtrl | mod::kAlt | mod::kMeta;

/// Whether the program's phase `name` is its title menu or the title's panel.
bool AtTitle(std::string_view name) {
  return name == flow::phase::kTitleMenu || name == flow::phase::kOpenPanel ||
         name == flow::phase::kAwaitPanelChoice;
}

bool IsButton(int bit) {
  return bit == button::kLeft || bit == button::kRight || bit == button::kMiddle;
}

// The four ways of the D-pad and the arrow keys, in PlayerState::heldSinceMs's order.
struct Way {
  std::uint16_t bit;
  Key key;
  int dx, dy;
};
constexpr Way kWays[] = {{pad::kUp, Key::Up, 0, -1},
                         {pad::kDown, Key::Down, 0, 1},
                         {pad::kLeft, Key::Left, -1, 0},
                         {pad::kRight, Key::Right, 1, 0}};

// How far a way held for `ms` has gone, in milliseconds at the full speed: the speed grows
// evenly from none to the full one over kRampMs.
double RampedMs(double ms) {
  if (ms <= 0) return 0;
  if (ms < kRampMs) return ms * ms / (2 * kRampMs);
  return kRampMs / 2 + (ms - kRampMs);
}

// The share of the full speed the stick at (x, y) asks for.
double StickShare(double x, double y) {
  const double r = std::hypot(x, y);
  if (r <= kStickDeadZone) return 0;
  return std::pow((std::min(r, 1.0) - kStickDeadZone) / (1 - kStickDeadZone), kStickCurve);
}

// A step among `count` things offered, from `choice`, by the ways `pressed`: up or left one
// back, down or right one on, never past the first or the last. The page's buttons between two
// programs and the window's logbook screen are chosen alike, by the D-pad and by the arrows.
int Stepped(int choice, int count, std::uint16_t pressed) {
  if (count <= 0) return 0;
  if (pressed & (pad::kUp | pad::kLeft)) choice = std::max(0, choice - 1);
  if (pressed & (pad::kDown | pad::kRight)) choice = std::min(count - 1, choice + 1);
  return choice;
}

// The pad bit of an arrow key, 0 for another key.
std::uint16_t WayOf(Key key) {
  for (const Way& w : kWays) {
    if (w.key == key) return w.bit;
  }
  return 0;
}

/// One step in the making: the state before, and the answer so far.
class Stepper {
 public:
  Stepper(const PlayerState& before, const PlayerEvent& e) : before_(before), e_(e) {
    out_.state = before;
  }

  PlayerStep Take();

 private:
  PlayerState& s() { return out_.state; }
  void Input(InputEvent::Kind kind, int a = 0, int b = 0) { out_.input.push_back({kind, a, b}); }
  void Notice(NoticeTopic topic, std::string text, int ms = kNoticeMs) {
    out_.notices.push_back({topic, std::move(text), ms});
  }
  bool Window() const { return before_.host == HostKind::Window; }
  /// The window shows the closing screen alone: a key or a click is done with it.
  bool AtClosingScreen() {
    return Window() && !s().running && s().place == Place::Closing && !s().logbook && !s().card &&
           !s().closing;
  }

  void OnBegin();
  void OnEnd();
  void OnClose();
  void OnPress();
  void OnRelease();
  void OnMotion();
  void OnTouchDown();
  void OnTouchButton();
  void OnKey();
  void OnAsk();
  void OnFocusLost();
  void OnHidden();
  void OnCaptureGranted();
  void OnCaptureLost();
  void OnFullscreenChanged();
  void OnFullscreenRefused();
  void OnTitleMenu();
  void OnScaleShown();
  void OnPhase();
  void OnLogbookRows();
  bool OnLogbookKey();
  void OnLogbookPointer(bool press);
  void OnPadAdded();
  void OnPadRemoved();
  void OnPoll();
  void PadPressed(std::uint16_t pressed);
  void PadLetGo();
  void OnChoices();
  void Choose(std::uint16_t pressed);
  void LogbookPad(std::uint16_t pressed);
  void ButtonKey(int bit);
  void ArrowKey(std::uint16_t way);

  void MoveTo();
  void MoveBy(double dx, double dy);
  void ReleaseMouse();
  void SayReleased();
  void Hold(int& by, int bit);
  void Let(int& by, int bit);
  void LiftButtons();
  bool Steers() const;
  std::uint16_t WaysHeld() const;
  void WaysChanged(std::uint16_t before);
  void Steer();
  void Resume();
  void TogglePause();
  void ToggleCard();
  void PadCardKey();
  bool Paged() { return Window() && s().pads > 0; }
  void ToggleMute();
  void ToggleFullscreen();
  void StepSpeed(bool up);
  void Esc();
  void ToggleLogbook();
  void OpenLogbook();
  void CloseLogbook();
  void Watch();
  void GameEsc();
  std::string PauseNotice();

  const PlayerState& before_;
  const PlayerEvent& e_;
  PlayerStep out_;
};

// Whether `e` is the player's own doing (a press, a key going down, a touch, an ask, the focus
// or the window gone, a program begun or ended, fullscreen changed) rather than motion, a release
// or the host's own report: after it, an end of the capture is the player's too.
bool PlayersOwn(const PlayerEvent& e) {
  using Kind = PlayerEvent::Kind;
  switch (e.kind) {
    case Kind::Key:
    case Kind::TouchButton:
      return e.down && !e.repeat;
    case Kind::Begin:
    case Kind::End:
    case Kind::Close:
    case Kind::Press:
    case Kind::TouchDown:
    case Kind::Ask:
    case Kind::FocusLost:
    case Kind::Hidden:
    case Kind::FullscreenChanged:
    case Kind::FullscreenRefused:
      return true;
    default:
      return false;
  }
}

PlayerStep Stepper::Take() {
  if (PlayersOwn(e_)) s().captureToKeep = false;
  switch (e_.kind) {
    case PlayerEvent::Kind::Begin:
      OnBegin();
      break;
    case PlayerEvent::Kind::End:
      OnEnd();
      break;
    case PlayerEvent::Kind::Close:
      OnClose();
      break;
    case PlayerEvent::Kind::Press:
      OnPress();
      break;
    case PlayerEvent::Kind::Release:
      OnRelease();
      break;
    case PlayerEvent::Kind::Motion:
      OnMotion();
      break;
    case PlayerEvent::Kind::TouchDown:
      OnTouchDown();
      break;
    case PlayerEvent::Kind::TouchDrag:
      if (s().dragging && s().running && !s().replaying && !MachinePaused(s())) {
        MoveBy(e_.dx, e_.dy);
      }
      break;
    case PlayerEvent::Kind::TouchButton:
      OnTouchButton();
      break;
    case PlayerEvent::Kind::TouchSeen:
      s().touch = true;
      break;
    case PlayerEvent::Kind::Key:
      OnKey();
      break;
    case PlayerEvent::Kind::Ask:
      OnAsk();
      break;
    case PlayerEvent::Kind::FocusLost:
      OnFocusLost();
      break;
    case PlayerEvent::Kind::FocusGained:
      s().focused = true;
      break;
    case PlayerEvent::Kind::Hidden:
      OnHidden();
      break;
    case PlayerEvent::Kind::Shown:
      break;  // a pause away waits for the player's click or key, not for the window
    case PlayerEvent::Kind::CaptureGranted:
      OnCaptureGranted();
      break;
    case PlayerEvent::Kind::CaptureLost:
      OnCaptureLost();
      break;
    case PlayerEvent::Kind::FullscreenChanged:
      OnFullscreenChanged();
      break;
    case PlayerEvent::Kind::FullscreenRefused:
      OnFullscreenRefused();
      break;
    case PlayerEvent::Kind::TitleMenu:
      OnTitleMenu();
      break;
    case PlayerEvent::Kind::ScaleShown:
      OnScaleShown();
      break;
    case PlayerEvent::Kind::Phase:
      OnPhase();
      break;
    case PlayerEvent::Kind::LogbookRows:
      OnLogbookRows();
      break;
    case PlayerEvent::Kind::PadAdded:
      OnPadAdded();
      break;
    case PlayerEvent::Kind::PadRemoved:
      OnPadRemoved();
      break;
    case PlayerEvent::Kind::Poll:
      OnPoll();
      break;
    case PlayerEvent::Kind::Choices:
      OnChoices();
      break;
  }
  // The machine is told of its pause only while a program runs and the window is not closing
  // (Close ends a pause itself, and the machine takes nothing after its end).
  const bool was = before_.running && !before_.closing && MachinePaused(before_);
  const bool is = MachinePaused(s());
  if (s().running && !s().closing && was != is) Input(InputEvent::Kind::Pause, is ? 1 : 0);
  out_.tasks.pauseChanged = MachinePaused(before_) != MachinePaused(s());
  // A card that stays open changes with its page, and with a controller's part coming or going.
  out_.tasks.cardChanged =
      before_.card != s().card ||
      (s().card && (before_.cardPage != s().cardPage || (before_.pads > 0) != (s().pads > 0)));
  out_.tasks.logbookChanged = before_.logbook != s().logbook ||
                              (s().logbook && (before_.logbookChoice != s().logbookChoice ||
                                               before_.logbookRows != s().logbookRows));
  out_.tasks.muteChanged = before_.muted != s().muted;
  out_.tasks.choiceChanged =
      ChoiceShown(before_) != ChoiceShown(s()) ||
      (ChoiceShown(s()) && (before_.choice != s().choice || before_.choices != s().choices));
  return std::move(out_);
}

// A program starts on a fresh machine: not paused, no button down, the mouse followed. The card
// stays as it was (the page shows it on a first visit), and then holds the new program too.
void Stepper::OnBegin() {
  s().running = true;
  s().replaying = e_.replay;
  s().closing = false;
  s().pause = PauseCause::None;
  s().held = s().mouseHeld = s().keysHeld = s().padHeld = 0;
  s().carryX = s().carryY = 0;
  if (s().mouse == MouseMode::Captured) out_.tasks.release = true;
  s().mouse = MouseMode::Following;
  s().speed = e_.value > 0 ? e_.value : 100;
  if (s().speed != 100) Input(InputEvent::Kind::Speed, s().speed);
  s().logbook = false;
  s().place = Place::Game;
  if (e_.replay) {
    Notice(NoticeTopic::Replay, ReplayMark(before_.host), 0);
  } else {
    s().backToLogbook = false;
    out_.notices.push_back({NoticeTopic::Replay, "", 0});
  }
}

// The closing notice stays on its own: the card and the pauses go with the program, and the
// buttons need no release (the machine takes no more input).
void Stepper::OnEnd() {
  s().running = false;
  s().pause = PauseCause::None;
  s().card = false;
  s().held = s().mouseHeld = s().keysHeld = s().padHeld = 0;
  s().place = Place::Closing;
  s().logbook = s().replaying && s().backToLogbook && !s().closing;
  if (s().replaying) out_.notices.push_back({NoticeTopic::Replay, "", 0});
  s().choice = 0;
  if (s().mouse == MouseMode::Captured) {
    s().mouse = MouseMode::Released;
    out_.tasks.release = true;
  }
  if (!Window() && s().pads > 0)
    Notice(NoticeTopic::Controller, kPadBetweenPrograms, kLongNoticeMs);
}

void Stepper::OnClose() {
  if (s().closing) return;
  s().closing = true;
  s().pause = PauseCause::None;
  s().card = false;
  s().logbook = false;
  if (s().running) Input(InputEvent::Kind::Close);  // the machine ends a pause of its own
}

void Stepper::OnPress() {
  const int bit = e_.button;
  // The click that ends a pause away only ends it: the player may not see what it would hit.
  if (s().pause == PauseCause::Away) {
    Resume();
    return;
  }
  if (!IsButton(bit)) return;
  if (s().card) {  // the click that closes the card is the card's alone, and so is its release
    ToggleCard();
    return;
  }
  if (s().logbook) {
    OnLogbookPointer(true);
    return;
  }
  if (AtClosingScreen()) {
    out_.tasks.dismiss = true;
    return;
  }
  if (!s().running || s().replaying) return;
  if (s().mouse == MouseMode::Captured && bit == button::kMiddle) {
    ReleaseMouse();
    return;
  }
  // A click of any button, the middle one too, takes a released mouse back and only does that,
  // paused or not: the player clicked to have the mouse again, not to fire or choose. The pause
  // is the game's and the capture the host's, so that P then resumes with the mouse in hand.
  if (s().mouse == MouseMode::Released) {
    out_.tasks.capture = true;
    return;
  }
  // Paused, the game gets no press: a left or right click over the followed picture still
  // captures, as it does when released.
  if (MachinePaused(s())) {
    if (s().mouse == MouseMode::Following && bit != button::kMiddle) out_.tasks.capture = true;
    return;
  }
  if (s().mouse == MouseMode::Following) MoveTo();
  Hold(s().mouseHeld, bit);
  if (bit != button::kMiddle && s().mouse == MouseMode::Following) out_.tasks.capture = true;
}

// A button held goes up at its own release, whatever happened meanwhile: a pause (P, P), the card
// or a release of the mouse leave it held, because the host still sees the button and the player
// still holds it down. Only a host that can no longer see it (a lost focus, a hidden window) lets
// it go up without its release (LiftButtons).
void Stepper::OnRelease() {
  if (IsButton(e_.button)) Let(s().mouseHeld, e_.button);
}

// Each press goes down to the machine (a second one of a button down there changes nothing but
// a click's pending release); it goes up when nothing holds it any more.
void Stepper::Hold(int& by, int bit) {
  by |= bit;
  s().held |= bit;
  Input(InputEvent::Kind::ButtonDown, bit);
}

void Stepper::Let(int& by, int bit) {
  if ((by & bit) == 0) return;
  by &= ~bit;
  if ((s().mouseHeld | s().keysHeld | s().padHeld) & bit) return;
  s().held &= ~bit;
  Input(InputEvent::Kind::ButtonUp, bit);
}

void Stepper::OnMotion() {
  if (s().logbook) {
    OnLogbookPointer(false);
    return;
  }
  if (!s().running || s().replaying || MachinePaused(s())) return;
  if (s().mouse == MouseMode::Captured) {
    MoveBy(e_.dx, e_.dy);
  } else if (s().mouse == MouseMode::Following && s().focused && e_.over) {
    MoveTo();
  }
}

// The followed mouse goes to the screen pixel under the pointer.
void Stepper::MoveTo() {
  Input(InputEvent::Kind::MoveTo,
        static_cast<int>(std::clamp(std::floor(e_.x), 0.0, double{kScreenWidth - 1})),
        static_cast<int>(std::clamp(std::floor(e_.y), 0.0, double{kScreenHeight - 1})));
}

// Relative motion at the picture's scale, whole screen pixels out and the rest carried.
void Stepper::MoveBy(double dx, double dy) {
  s().carryX += dx;
  s().carryY += dy;
  const int x = static_cast<int>(std::trunc(s().carryX));
  const int y = static_cast<int>(std::trunc(s().carryY));
  s().carryX -= x;
  s().carryY -= y;
  if (x != 0 || y != 0) Input(InputEvent::Kind::MoveBy, x, y);
}

// The touch that ends a pause away or closes the card does only that: its drag steers nothing.
void Stepper::OnTouchDown() {
  s().touch = true;
  s().dragging = false;
  if (s().pause == PauseCause::Away) {
    Resume();
  } else if (s().card) {
    ToggleCard();
  } else {
    s().dragging = true;
  }
}

void Stepper::OnTouchButton() {
  const int bit = e_.button;
  if (!e_.down) {
    OnRelease();
    return;
  }
  s().touch = true;
  if (s().pause == PauseCause::Away) {
    Resume();
    return;
  }
  if (!IsButton(bit) || !s().running || s().replaying || MachinePaused(s()) ||
      (s().mouseHeld & bit))
    return;
  Hold(s().mouseHeld, bit);
}

void Stepper::OnKey() {
  // The modifiers held when a key ended a pause away: until they are let go, the keys pressed
  // with them do nothing.
  const bool chord = (e_.mods & s().swallowMods) != 0;
  if (!chord) s().swallowMods = 0;
  if (e_.key == Key::LeftShift || e_.key == Key::RightShift) {
    const std::uint8_t bit = e_.key == Key::LeftShift ? shift::kLeftShift : shift::kRightShift;
    s().shiftKeys = static_cast<std::uint8_t>(e_.down ? s().shiftKeys | bit : s().shiftKeys & ~bit);
  }
  if (!e_.down) {
    if (e_.key == s().swallowKey) s().swallowKey = Key::Other;
    if (e_.key == Key::Space) Let(s().keysHeld, button::kLeft);
    if (e_.key == Key::Enter) Let(s().keysHeld, button::kRight);
    if (const std::uint16_t way = WayOf(e_.key); way & s().arrowKeys) {
      const std::uint16_t before = WaysHeld();
      Steer();
      s().arrowKeys &= ~way;
      WaysChanged(before);
    }
    return;
  }
  // The key that ended a pause away does nothing else: neither its repeats nor the keys pressed
  // while the modifiers held then are still held (Alt+Enter resumes and does not go fullscreen).
  if ((e_.repeat && e_.key == s().swallowKey) || chord) {
    out_.tasks.taken = true;
    return;
  }
  s().swallowKey = Key::Other;
  if (s().pause == PauseCause::Away) {
    out_.tasks.taken = true;
    if (e_.repeat) return;
    Resume();
    s().swallowKey = e_.key;
    s().swallowMods = e_.mods & kChordMods;
    return;
  }
  if (s().logbook && OnLogbookKey()) return;
  // The window's closing screen: L opens the logbook, any other key closes the window.
  if (AtClosingScreen() && e_.key != Key::L) {
    if (!e_.repeat) out_.tasks.dismiss = true;
    return;
  }
  if (e_.key == Key::Esc) {
    Esc();
    return;
  }
  // The hotkeys without Ctrl, Alt or Meta, which the desktop's and the browser's own keys use.
  const bool plain = (e_.mods & (mod::kCtrl | mod::kAlt | mod::kMeta)) == 0;
  const bool ctrl = (e_.mods & mod::kCtrl) != 0;
  // A hotkey is the rules' alone, its repeats too (a browser would open its help at a held F1, or
  // scroll at Page Down); only its press does a thing.
  const auto hotkey = [&](bool is) {
    out_.tasks.taken = out_.tasks.taken || is;
    return is && !e_.repeat;
  };
  // The keys for the mouse, between two programs, are the platform's own: a page's Enter presses
  // its button in focus (Fly again), its arrows scroll.
  const bool forMouse = plain && (s().running || s().card);
  switch (e_.key) {
    // F1 and ? both open and close the card, wherever the platform lets a page have them: a
    // browser does, once the page takes F1 from it.
    case Key::F1:
      if (hotkey(true)) ToggleCard();
      break;
    case Key::Question:
      if (hotkey(plain)) ToggleCard();
      break;
    case Key::Enter:
      if (hotkey(Window() && (e_.mods & mod::kAlt))) {
        ToggleFullscreen();
      } else if (hotkey(forMouse)) {
        ButtonKey(button::kRight);
      }
      break;
    case Key::Space:
      if (hotkey(forMouse)) ButtonKey(button::kLeft);
      break;
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
      if (hotkey(forMouse)) ArrowKey(WayOf(e_.key));
      break;
    case Key::F:
      if (hotkey(!Window() && plain)) ToggleFullscreen();
      break;
    case Key::F5:
      if (hotkey(Window() && ctrl) && s().running) Input(InputEvent::Kind::Screenshot);
      break;
    case Key::F10:
      if (hotkey(Window() && ctrl)) ReleaseMouse();
      break;
    case Key::PageUp:
    case Key::PageDown:
    case Key::Plus:
    case Key::Minus:
      if (hotkey(plain)) StepSpeed(e_.key == Key::PageUp || e_.key == Key::Plus);
      break;
    case Key::L:
      if (hotkey(plain)) ToggleLogbook();
      break;
    case Key::N:
      if (hotkey(plain) && s().running && s().replaying && !MachinePaused(s()))
        Input(InputEvent::Kind::SkipAhead);
      break;
    case Key::P:
    case Key::Pause:
      if (hotkey(plain)) TogglePause();
      break;
    case Key::M:
      if (hotkey(plain)) ToggleMute();
      break;
    default:
      break;
  }
}

// Every press counts, repeats included: the game's rule decides. The page's browser keeps Esc for
// ending a capture, so there the first Esc releases the mouse and the game gets the next one;
// unless the page holds the keyboard (a keyboard lock in fullscreen), when Esc is the game's at
// once, as in the window.
void Stepper::Esc() {
  if (s().card) {
    out_.tasks.taken = true;
    if (!e_.repeat) ToggleCard();
    return;
  }
  if (!Window() && s().mouse == MouseMode::Captured && !e_.escHeld) {
    ReleaseMouse();
    return;
  }
  if (e_.ms - s().captureLostAtMs < kCaptureEscMs) return;
  GameEsc();
}

// The game's Esc, with the keyboard's shift state: the game's rule decides what it does.
void Stepper::GameEsc() {
  if (!s().running) return;
  // A replay's Esc is the player's, never the flight's: it stops the replay.
  if (s().replaying) {
    if (!e_.repeat && !s().closing) Input(InputEvent::Kind::StopReplay);
    return;
  }
  const std::uint8_t shiftState = ShiftStateOf(e_.mods, s());
  Input(InputEvent::Kind::EscPress, shiftState);
  if (std::string ignored = IgnoredEscNotice(shiftState); !ignored.empty()) {
    Notice(NoticeTopic::Esc, std::move(ignored));
  }
}

void Stepper::OnAsk() {
  switch (e_.ask) {
    case Ask::Card:
      ToggleCard();
      break;
    case Ask::Mute:
      ToggleMute();
      break;
    case Ask::Fullscreen:
      ToggleFullscreen();
      break;
    case Ask::Logbook:
      ToggleLogbook();
      break;
  }
}

// Another window has the keyboard and the mouse: the capture ends and every held button goes up,
// since their releases will not come here.
void Stepper::OnFocusLost() {
  s().focused = false;
  s().shiftKeys = 0;
  ReleaseMouse();
  LiftButtons();
}

// Nobody is shot down while away. A pause made with P stays as it is: P ends it.
void Stepper::OnHidden() {
  ReleaseMouse();
  LiftButtons();
  if (!s().running || s().closing || s().pause != PauseCause::None) return;
  s().pause = PauseCause::Away;
  const std::string what = s().pads > 0 ? "a click, a key or a button" : "a click or a key";
  Notice(NoticeTopic::Pause,
         Window()    ? "Paused while minimised: " + what + " resumes"
         : s().touch ? "Paused while the page was hidden: a touch resumes"
                     : "Paused while the page was hidden: " + what + " resumes",
         0);
}

void Stepper::OnCaptureGranted() {
  if (s().mouse == MouseMode::Captured) return;
  s().mouse = MouseMode::Captured;
  s().carryX = s().carryY = 0;
  Notice(NoticeTopic::Mouse, Window() ? "Ctrl+F10 or a middle click releases the mouse"
                                      : "Esc or a middle click releases the mouse");
}

// The buttons stay as they are: the host still has the focus and sees their releases.
void Stepper::OnCaptureLost() {
  if (s().mouse != MouseMode::Captured) return;
  s().mouse = MouseMode::Released;
  s().captureLostAtMs = e_.ms;
  if (s().running && s().captureToKeep) {
    s().captureToKeep = false;
    out_.tasks.capture = true;  // leaving fullscreen ended it: see OnFullscreenChanged
    return;
  }
  SayReleased();
}

// Leaving fullscreen leaves the mouse as it was: a capture the system ends on the way (a
// browser's Esc ends both, and tells of the two ends in either order, the second late on a busy
// machine) is asked for again. The Esc that ended it stays nobody's (captureLostAtMs).
void Stepper::OnFullscreenChanged() {
  s().fullscreen = e_.value != 0;
  if (!s().fullscreen) {
    out_.notices.push_back({NoticeTopic::Fullscreen, "", 0});
    const bool lost = e_.ms - s().captureLostAtMs < kCaptureEscMs;
    if (s().running && s().mouse == MouseMode::Captured) {
      s().captureToKeep = true;  // the system's end of the capture may follow
    } else if (s().running && (s().capturedAtFullscreen || lost)) {
      out_.tasks.capture = true;
    }
  }
  s().capturedAtFullscreen = false;
}

void Stepper::OnFullscreenRefused() {
  s().fullscreen = false;
  s().capturedAtFullscreen = false;
  if (!e_.why.empty()) {
    Notice(NoticeTopic::Fullscreen, "Fullscreen refused: " + std::string(e_.why));
  } else {
    Notice(NoticeTopic::Fullscreen, Window() ? "The window system did not grant fullscreen"
                                             : "The browser did not grant fullscreen");
  }
}

void Stepper::OnTitleMenu() {
  if (s().cardSeen || s().replaying) return;
  const std::string keys = Window() ? "F1" : "F1 or ?";
  Notice(NoticeTopic::Hint, (s().pads > 0 ? keys + " or Y" : keys) + ": how to fly", kLongNoticeMs);
}

// A whole-pixel scale the desktop (or the window asked for) cannot hold is not kept quietly.
void Stepper::OnScaleShown() {
  const int asked = e_.value;
  if (asked <= 0 || e_.shown == asked) return;
  const std::string said = "Scale " + std::to_string(asked) + " does not fit: ";
  Notice(NoticeTopic::Scale,
         e_.shown > 0 ? said + "the picture is at scale " + std::to_string(e_.shown) +
                            ", the largest the window holds"
                      : said + "the picture fits the window instead",
         kLongNoticeMs);
}

void Stepper::ReleaseMouse() {
  if (s().mouse != MouseMode::Captured) return;
  s().mouse = MouseMode::Released;
  out_.tasks.release = true;
  SayReleased();
}

void Stepper::SayReleased() {
  Notice(NoticeTopic::Mouse, Window() ? "Mouse released: click in the window to take it back"
                                      : "Mouse released: click the picture to take it back");
}

// The mouse's and the keys' buttons go up, and the arrow keys stop steering; a controller's
// stay as they are, as the host still sees its releases.
void Stepper::LiftButtons() {
  for (const int bit : {button::kLeft, button::kRight, button::kMiddle}) {
    Let(s().mouseHeld, bit);
    Let(s().keysHeld, bit);
  }
  if (s().arrowKeys != 0) {
    const std::uint16_t before = WaysHeld();
    Steer();
    s().arrowKeys = 0;
    WaysChanged(before);
  }
}

void Stepper::Resume() {
  s().pause = PauseCause::None;
  Notice(NoticeTopic::Pause, "Resumed");
}

// A held button stays down through the pause: see Release.
void Stepper::TogglePause() {
  if (!s().running || s().closing) return;
  if (s().pause == PauseCause::Key) {
    s().pause = PauseCause::None;
    Notice(NoticeTopic::Pause, "Resumed");
  } else {
    s().pause = PauseCause::Key;
    Notice(NoticeTopic::Pause, PauseNotice(), 0);
  }
}

std::string Stepper::PauseNotice() {
  if (s().touch) return "Paused: PAUSE resumes";
  return s().pads > 0 ? "Paused: P or Start resumes" : "Paused: P resumes";
}

void Stepper::ToggleCard() {
  s().card = !s().card;
  if (!s().card) return;
  s().cardSeen = true;
  s().cardPage = CardPage::Keys;
  s().cardTurned = false;
  out_.notices.push_back({NoticeTopic::Hint, "", 0});
}

// Y: the card, at the controller's page where the window has one; the first Y after it opened
// turns to its other page, the next closes it. F1 and ? open and close it alone.
void Stepper::PadCardKey() {
  if (!s().card) {
    ToggleCard();
    if (Paged()) s().cardPage = CardPage::Controller;
    return;
  }
  if (Paged() && !s().cardTurned) {
    s().cardPage = s().cardPage == CardPage::Keys ? CardPage::Controller : CardPage::Keys;
    s().cardTurned = true;
    return;
  }
  ToggleCard();
}

void Stepper::ToggleMute() {
  s().muted = !s().muted;
  Notice(NoticeTopic::Sound, !s().muted  ? "Sound on"
                             : s().touch ? "Sound off: SOUND turns it on"
                                         : "Sound off: M turns it on");
}

void Stepper::ToggleFullscreen() {
  s().capturedAtFullscreen = s().mouse == MouseMode::Captured;
  out_.tasks.toggleFullscreen = true;
}

// The next step up or down from the speed now (which a command line may have set between two); a
// replay has faster steps.
void Stepper::StepSpeed(bool up) {
  if (!s().running) return;
  const std::span<const int> speeds =
      s().replaying ? std::span<const int>(kReplaySpeeds) : std::span<const int>(kSpeeds);
  int next = s().speed;
  if (up) {
    for (auto it = speeds.rbegin(); it != speeds.rend(); ++it) {
      if (*it > s().speed) next = *it;
    }
  } else {
    for (const int speed : speeds) {
      if (speed < s().speed) next = speed;
    }
  }
  if (next == s().speed) return;
  s().speed = next;
  Input(InputEvent::Kind::Speed, next);
  Notice(NoticeTopic::Speed, "Speed " + std::to_string(next) + "%");
}

void Stepper::OnPhase() {
  if (s().running) s().place = AtTitle(e_.why) ? Place::Title : Place::Game;
}

void Stepper::OnLogbookRows() {
  s().logbookRows = std::max(0, e_.value);
  s().logbookChoice = std::clamp(s().logbookChoice, 0, std::max(0, s().logbookRows - 1));
}

// While the logbook is open the arrows, Enter, Esc and L are its own; the other keys do as ever.
bool Stepper::OnLogbookKey() {
  const bool its = e_.key == Key::Up || e_.key == Key::Down || e_.key == Key::Esc ||
                   e_.key == Key::L || (e_.key == Key::Enter && !(e_.mods & mod::kAlt));
  out_.tasks.taken = out_.tasks.taken || its;
  switch (e_.key) {
    case Key::Up:
    case Key::Down:
      s().logbookChoice = Stepped(s().logbookChoice, s().logbookRows, WayOf(e_.key));
      return true;
    case Key::Enter:
      if (e_.mods & mod::kAlt) return false;
      if (!e_.repeat) Watch();
      return true;
    case Key::Esc:
    case Key::L:
      if (!e_.repeat) CloseLogbook();
      return true;
    default:
      return false;
  }
}

// The pointer over a row chooses it; a left click there watches it.
void Stepper::OnLogbookPointer(bool press) {
  if (!press && !e_.over) return;
  const int row = LogbookRowAt(e_.x, e_.y, s().logbookRows);
  if (row < 0) return;
  s().logbookChoice = row;
  if (press && e_.button == button::kLeft) Watch();
}

void Stepper::ToggleLogbook() {
  if (s().logbook) {
    CloseLogbook();
  } else {
    OpenLogbook();
  }
}

// At the title (the game is held meanwhile) or at the closing screen; the pointer is the
// player's, to choose with. The page shows its logbook beside the picture all along.
void Stepper::OpenLogbook() {
  if (!Window()) return;
  const bool title = s().running && !s().replaying && s().place == Place::Title &&
                     s().pause == PauseCause::None && !s().closing;
  const bool closing = !s().running && s().place == Place::Closing && !s().closing;
  if (s().card || (!title && !closing)) return;
  s().logbook = true;
  s().logbookChoice = 0;
  if (s().mouse == MouseMode::Captured) {
    s().mouse = MouseMode::Released;
    out_.tasks.release = true;
  }
}

// Left after a replay chosen in it, the player goes back where the logbook was opened: a new game
// at the title, or the closing screen.
void Stepper::CloseLogbook() {
  s().logbook = false;
  if (s().running || !s().backToLogbook) return;
  s().backToLogbook = false;
  if (s().watchedFrom == Place::Title) out_.tasks.flyAgain = true;
}

// The title's program ends as a closed window ends it, through its closing screen, so that its
// flight ends whole; the replay follows.
void Stepper::Watch() {
  if (s().logbookRows <= 0) return;
  out_.tasks.watch = true;
  if (!s().backToLogbook || s().running) s().watchedFrom = s().place;
  s().backToLogbook = true;
  s().logbook = false;
  if (s().running) Input(InputEvent::Kind::Close);
}

// ---- The controller and the keys for the mouse --------------------------------------------------

void Stepper::OnPadAdded() {
  ++s().pads;
  Notice(NoticeTopic::Controller, "Controller connected: Y shows how to fly with it");
}

// What the controller held goes up; one still plugged in is read afresh at the next Poll, its
// buttons still down then pressed anew.
void Stepper::OnPadRemoved() {
  if (s().pads == 0) return;
  const std::uint16_t before = WaysHeld();
  Steer();
  --s().pads;
  Let(s().padHeld, button::kLeft);
  Let(s().padHeld, button::kRight);
  s().padButtons = s().padIgnored = 0;
  s().stickX = s().stickY = 0;
  s().backDone = false;
  WaysChanged(before);
  if (s().pads == 0 && s().cardPage == CardPage::Controller) s().cardPage = CardPage::Keys;
  Notice(NoticeTopic::Controller, "Controller removed");
}

// The motion up to now with what was held, then the controller's changes: the releases first,
// then the presses, then Back held long enough. Without a controller connected only the arrow
// keys' motion counts.
void Stepper::OnPoll() {
  const std::uint16_t waysBefore = WaysHeld();
  Steer();
  if (s().pads == 0) return;
  const PadState& p = e_.pad;
  const std::uint16_t was = s().padButtons;
  std::uint16_t now = p.buttons & ~pad::kTrigger;
  if (p.trigger >= ((was & pad::kTrigger) ? kTriggerUp : kTriggerDown)) now |= pad::kTrigger;
  s().padButtons = now;
  s().padIgnored &= now;
  const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0; };
  s().stickX = unit(p.stickX);
  s().stickY = unit(p.stickY);
  PadLetGo();
  WaysChanged(waysBefore);
  if (const std::uint16_t pressed = now & ~was; pressed != 0) PadPressed(pressed);
  if ((now & pad::kBack) && !(s().padIgnored & pad::kBack) && !s().backDone &&
      e_.ms - s().backSinceMs >= kBackHeldMs) {
    s().backDone = true;
    if (s().card) {
      ToggleCard();
    } else {
      GameEsc();
    }
  }
}

void Stepper::PadLetGo() {
  const std::uint16_t now = s().padButtons;
  if ((now & (pad::kA | pad::kTrigger)) == 0) Let(s().padHeld, button::kLeft);
  if ((now & pad::kB) == 0) Let(s().padHeld, button::kRight);
  if ((now & pad::kBack) == 0) s().backDone = false;
}

// The buttons pressed since the last Poll: the press that ends a pause away only ends it, and
// one that closes the card only closes it (as a click does); each does nothing more until it is
// let go.
void Stepper::PadPressed(std::uint16_t pressed) {
  if (s().pause == PauseCause::Away) {
    Resume();
    s().padIgnored |= pressed;
    return;
  }
  // The window's closing screen: the D-pad goes to the logbook, as on the page; any other of the
  // controller's buttons is done with it.
  if (AtClosingScreen()) {
    if (pressed & pad::kDirections) {
      OpenLogbook();
    } else {
      out_.tasks.dismiss = true;
    }
    return;
  }
  if (pressed & pad::kBack) s().backSinceMs = e_.ms;
  if (pressed & pad::kY) PadCardKey();
  if (pressed & pad::kStart) TogglePause();
  constexpr std::uint16_t kButtons = pad::kA | pad::kB | pad::kTrigger;
  if ((pressed & kButtons) && s().card && !(pressed & pad::kY)) {
    ToggleCard();
    s().padIgnored |= pressed & kButtons;
    return;
  }
  if (s().logbook) {
    if (!s().card) LogbookPad(pressed);
    return;
  }
  if (!s().running) {
    if (!s().card) Choose(pressed);
    return;
  }
  if (s().replaying || MachinePaused(s())) return;
  if (pressed & (pad::kA | pad::kTrigger)) Hold(s().padHeld, button::kLeft);
  if (pressed & pad::kB) Hold(s().padHeld, button::kRight);
}

// What the host offers changed (a kept game's buttons came, a fold opened): the choice stays on
// the one it was on, or the last.
void Stepper::OnChoices() {
  s().choices = std::max(0, e_.value);
  s().choice = std::clamp(s().choice, 0, std::max(0, s().choices - 1));
}

// Between two programs nothing takes the mouse: what the host offers is what comes next. Up or
// left one back, down or right one on, never past the first or the last; a way held steps once.
void Stepper::Choose(std::uint16_t pressed) {
  if (s().choices <= 0) return;
  s().choice = Stepped(s().choice, s().choices, pressed);
  if (pressed & (pad::kA | pad::kTrigger)) out_.tasks.pressChoice = true;
}

// The logbook screen by the controller: the D-pad chooses a game as the arrows do, A or the
// trigger watches it as Enter does, B closes it as Esc does.
void Stepper::LogbookPad(std::uint16_t pressed) {
  s().logbookChoice = Stepped(s().logbookChoice, s().logbookRows, pressed);
  if (pressed & (pad::kA | pad::kTrigger)) {
    Watch();
  } else if (pressed & pad::kB) {
    CloseLogbook();
  }
}

// Space or Enter: a button held as long as the key, wherever the pointer is and whether the
// mouse is captured or not; on the card, a click's closing of it.
void Stepper::ButtonKey(int bit) {
  if (s().card) {
    ToggleCard();
    return;
  }
  if (!s().running || s().replaying || MachinePaused(s())) return;
  Hold(s().keysHeld, bit);
}

void Stepper::ArrowKey(std::uint16_t way) {
  if (s().logbook || (s().arrowKeys & way)) return;
  const std::uint16_t before = WaysHeld();
  Steer();
  s().arrowKeys |= way;
  WaysChanged(before);
}

bool Stepper::Steers() const {
  const PlayerState& st = out_.state;
  return st.running && !st.replaying && !MachinePaused(st);
}

// The ways held by an arrow key or the D-pad (not one whose press ended a pause away); neither
// counts while a logbook screen has them.
std::uint16_t Stepper::WaysHeld() const {
  const PlayerState& st = out_.state;
  if (st.logbook) return 0;
  const std::uint16_t dpad = st.pads > 0 ? st.padButtons & ~st.padIgnored : 0;
  return st.arrowKeys | (dpad & pad::kDirections);
}

// A way newly held steps at once and starts its ramp.
void Stepper::WaysChanged(std::uint16_t before) {
  const std::uint16_t now = WaysHeld();
  for (std::size_t i = 0; i < std::size(kWays); ++i) {
    const Way& w = kWays[i];
    if ((now & w.bit) == 0 || (before & w.bit) != 0) continue;
    s().heldSinceMs[i] = e_.ms;
    if (Steers()) MoveBy(w.dx * kStepPixels, w.dy * kStepPixels);
  }
}

// The stick's and the held ways' motion from the last count up to this event, at most
// kLongestStepMs of it; none while the machine is held or takes no mouse.
void Stepper::Steer() {
  const double from = s().steeredToMs;
  s().steeredToMs = e_.ms;
  if (!std::isfinite(from) || e_.ms <= from || !Steers()) return;
  const double start = std::max(from, e_.ms - kLongestStepMs);
  const double span = e_.ms - start;
  double across = 0, down = 0;
  if (const double share = StickShare(s().stickX, s().stickY); share > 0) {
    const double r = std::hypot(s().stickX, s().stickY);
    across += share * span * s().stickX / r;
    down += share * span * s().stickY / r;
  }
  const std::uint16_t ways = WaysHeld();
  for (std::size_t i = 0; i < std::size(kWays); ++i) {
    const Way& w = kWays[i];
    if ((ways & w.bit) == 0) continue;
    const double since = s().heldSinceMs[i];
    const double ms = RampedMs(e_.ms - since) - RampedMs(start - since);
    across += w.dx * ms;
    down += w.dy * ms;
  }
  MoveBy(across * kFullSpeedAcross, down * kFullSpeedDown);
}

}  // namespace

std::string ReplayMark(HostKind host) {
  return host == HostKind::Window
             ? "Replay: + and - change the speed, N skips ahead, Esc stops it"
             : "Replay: Page Up and Page Down change the speed, N skips ahead, Esc stops it";
}

PlayerState StartingState(HostKind host, bool muted) {
  PlayerState state;
  state.host = host;
  state.muted = muted;
  return state;
}

bool MachinePaused(const PlayerState& state) {
  return state.running && (state.pause != PauseCause::None || state.card || state.logbook);
}

bool ChoiceShown(const PlayerState& s) {
  return !s.running && !s.closing && s.pads > 0 && s.choices > 0;
}

bool WantsPolls(const PlayerState& s) {
  if (s.arrowKeys != 0) return true;
  if (s.pads == 0) return false;
  return StickShare(s.stickX, s.stickY) > 0 || (s.padButtons & pad::kDirections) != 0 ||
         ((s.padButtons & pad::kBack) != 0 && !s.backDone);
}

PadState Combined(const PadState& a, const PadState& b) {
  PadState c;
  c.buttons = a.buttons | b.buttons;
  const bool bFurther = std::hypot(b.stickX, b.stickY) > std::hypot(a.stickX, a.stickY);
  c.stickX = bFurther ? b.stickX : a.stickX;
  c.stickY = bFurther ? b.stickY : a.stickY;
  c.trigger = std::max(a.trigger, b.trigger);
  return c;
}

PlayerStep Next(const PlayerState& state, const PlayerEvent& event) {
  return Stepper(state, event).Take();
}

// PAUSE ends a pause by a key or a hidden page; the card is closed by a touch on it instead.
TouchLights TouchLit(const PlayerState& s) {
  return {.fire = (s.held & button::kLeft) != 0,
          .choose = (s.held & button::kRight) != 0,
          .pause = s.running && s.pause != PauseCause::None,
          .sound = s.muted};
}

// A host that tells no side of a Shift (a browser's event) has the sides from the Shift keys'
// own presses; the left one when it saw none.
std::uint8_t ShiftStateOf(std::uint16_t mods, const PlayerState& state) {
  std::uint8_t s = 0;
  if (mods & mod::kLeftShift) s |= shift::kLeftShift;
  if (mods & mod::kRightShift) s |= shift::kRightShift;
  if (s == 0 && (mods & mod::kShift))
    s = state.shiftKeys != 0 ? state.shiftKeys : shift::kLeftShift;
  if (mods & mod::kCtrl) s |= shift::kCtrl;
  if (mods & mod::kAlt) s |= shift::kAlt;
  if (mods & mod::kScrollLock) s |= shift::kScrollLock;
  if (mods & mod::kNumLock) s |= shift::kNumLock;
  if (mods & mod::kCapsLock) s |= shift::kCapsLock;
  return s;
}

StatusWords Status(const PlayerState& s) {
  StatusWords status;
  std::vector<std::string>& w = status.words;
  const bool window = s.host == HostKind::Window;
  if (window) {
    if (s.replaying) w.emplace_back("replay");
    if (s.speed != 100) w.push_back("speed " + std::to_string(s.speed) + "%");
    if (s.card && s.pads > 0) {
      w.emplace_back(s.cardTurned ? "how to fly (F1 or Y closes it)"
                                  : "how to fly (Y turns the page, F1 closes it)");
    } else if (s.card) {
      w.emplace_back("how to fly (F1 closes it)");
    }
    if (s.logbook) w.emplace_back("logbook (Esc closes it)");
    if (s.pause == PauseCause::Key) w.emplace_back("paused (P resumes)");
    if (s.pause == PauseCause::Away) w.emplace_back("paused (a click or a key resumes)");
    if (s.muted) w.emplace_back("muted (M)");
    if (s.mouse == MouseMode::Captured)
      w.emplace_back("Ctrl+F10 or middle click releases the mouse");
    status.hostWordsAt = w.size();
    return status;
  }
  w.push_back("speed " + std::to_string(s.speed) + "%");
  if (s.pause == PauseCause::Away) {
    w.push_back(std::string("paused while the page was hidden: a ") +
                (s.touch ? "touch" : "click or key") + " resumes");
  } else if (s.pause == PauseCause::Key) {
    w.emplace_back(s.touch ? "paused (PAUSE resumes)" : "paused (P resumes)");
  }
  if (s.card) {
    w.emplace_back(s.touch      ? "how to fly (a touch closes it)"
                   : s.pads > 0 ? "how to fly (F1, ? or Y closes it)"
                                : "how to fly (F1 or ? closes it)");
  }
  if (s.muted) w.emplace_back(s.touch ? "sound off (SOUND)" : "muted (M)");
  status.hostWordsAt = w.size();
  if (s.touch) {
    w.emplace_back(s.replaying ? "replaying a flight: your touches are not used"
                               : "drag on the picture to steer · FIRE fires · TAKE OFF and CHOOSE");
    return status;
  }
  if (s.replaying) {
    w.emplace_back("replaying a flight: your mouse is not used, Esc ends the replay");
  } else if (s.mouse == MouseMode::Following) {
    w.emplace_back("a click captures the mouse");
  } else if (s.mouse == MouseMode::Captured) {
    w.emplace_back("Esc or a middle click releases the mouse");
  } else {
    w.emplace_back("mouse released: click the picture to capture it, Esc ends the game");
  }
  w.emplace_back("F1 or ? how to fly · P pause · M mute · PgUp/PgDn speed · F fullscreen");
  return status;
}

}  // namespace hosts::realtime
