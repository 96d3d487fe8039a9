// The window's input, as the player's rules (realtime/player_rules.h) decide it. Implements:
//   events     - SDL's window, key, text, motion and button events as the rules' events; "?" is
//                the text a key typed, so that it is found on every keyboard layout
//   controllers - plugged in and pulled out as SDL tells (pads.cpp), read at each of their
//                events and, while the rules steer with them, at each refresh
//   mapping    - the pointer's place through the picture's letterbox, not the whole window, and
//                relative motion at the picture's scale
//   capture    - SDL's relative mouse mode when the rules ask for the capture, the desktop's
//                pointer when they release it
//   refusal    - a fullscreen asked for (--fullscreen, Alt+Enter) that the window system did not
//                grant within 1.5 s is taken back, and the rules told so
//   scale      - a --scale the window does not hold told to the rules, which say so
//   title      - the rules' status words, where a screenshot went, why the recording stopped
//   overlay    - the rules' notices drawn over the picture, the newest one, so they show in
//                fullscreen too
//   hint       - each time the title menu opens, the rules told of it
//   shots      - Ctrl+F5 asks the machine for its picture; the window thread saves it
//   logbook    - the logbook screen's lines, its rows told to the rules, the system's pointer
//                shown over it to choose with; the phases told, for where it opens
//   asked      - a game to watch, a new game, the closing screen done with, kept for the window
#include "hosts/window/controls.h"

#include <algorithm>

#include "hosts/realtime/help_card.h"
#include "hosts/realtime/logbook_screen.h"
#include "hosts/window/event_log.h"
#include "hosts/window/screenshot.h"
#include "platform/display.h"
#include "platform/mouse_driver.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout
using realtime::PlayerEvent;
namespace mod = realtime::mod;

namespace {

constexpr auto kNoticeFor = std::chrono::seconds(6);
// How long the window system may take to make the window fullscreen before it counts as refused.
constexpr auto kFullscreenGrace = std::chrono::milliseconds(1500);
constexpr int kCardColumns = 76;  // letters of a line of the help card
// A refresh while the rules steer the mouse: the controllers and the arrow keys read this often.
constexpr int kPollMs = 10;

int ButtonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return button::kLeft;
    case SDL_BUTTON_RIGHT:
      return button::kRight;
    case SDL_BUTTON_MIDDLE:
      return button::kMiddle;
    default:
      return 0;
  }
}

realtime::Key KeyOf(SDL_Keycode sym) {
  using realtime::Key;
  switch (sym) {
    case SDLK_ESCAPE:
      return Key::Esc;
    case SDLK_F1:
      return Key::F1;
    case SDLK_p:
      return Key::P;
    case SDLK_PAUSE:
      return Key::Pause;
    case SDLK_m:
      return Key::M;
    case SDLK_f:
      return Key::F;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_F5:
      return Key::F5;
    case SDLK_F10:
      return Key::F10;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_l:
      return Key::L;
    case SDLK_n:
      return Key::N;
    case SDLK_PLUS:
    case SDLK_EQUALS:  // + unshifted, on the keyboards that have it above =
    case SDLK_KP_PLUS:
      return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    default:
      return Key::Other;
  }
}

// SDL's modifier and lock state, with a modifier key's own press counted as held.
std::uint16_t ModsOf(SDL_Keymod sdl, SDL_Keycode sym) {
  std::uint16_t m = 0;
  if ((sdl & KMOD_LSHIFT) || sym == SDLK_LSHIFT) m |= mod::kLeftShift;
  if ((sdl & KMOD_RSHIFT) || sym == SDLK_RSHIFT) m |= mod::kRightShift;
  if ((sdl & KMOD_CTRL) || sym == SDLK_LCTRL || sym == SDLK_RCTRL) m |= mod::kCtrl;
  if ((sdl & KMOD_ALT) || sym == SDLK_LALT || sym == SDLK_RALT) m |= mod::kAlt;
  if ((sdl & KMOD_GUI) || sym == SDLK_LGUI || sym == SDLK_RGUI) m |= mod::kMeta;
  if (sdl & KMOD_SCROLL) m |= mod::kScrollLock;
  if (sdl & KMOD_NUM) m |= mod::kNumLock;
  if (sdl & KMOD_CAPS) m |= mod::kCapsLock;
  return m;
}

Overlay::Clock::duration NoticeDuration(int ms) {
  return std::chrono::milliseconds(ms);
}

}  // namespace

Controls::Controls(GameWindow& window, AudioOut& audio, bool muted)
    : window_(window),
      audio_(audio),
      state_(realtime::StartingState(realtime::HostKind::Window, muted)) {
  SDL_ShowCursor(SDL_DISABLE);
  if (window_.FullscreenAsked()) {
    fullscreenPending_ = true;
    fullscreenBy_ = std::chrono::steady_clock::now() + kFullscreenGrace;
  }
  if (muted) audio_.ToggleMute();
}

void Controls::Begin(HostLink& link, int speedPercent, bool replaying) {
  link_ = &link;
  titleMenusSeen_ = 0;
  phaseSeen_ = nullptr;
  asked_ = {};
  if (EventLog::Get().on()) EventLog::Get().Write(replaying ? "begin replay" : "begin game");
  Do({.kind = Event::Kind::Begin, .replay = replaying, .value = speedPercent});
  ShowPointer();
  if (begun_) return;
  begun_ = true;
  if ((SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_INPUT_FOCUS) == 0) {
    Do({.kind = Event::Kind::FocusLost});
  }
  Do({.kind = Event::Kind::ScaleShown, .value = window_.scale(), .shown = window_.ScaleShown()});
}

void Controls::Do(Event e) {
  e.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  const realtime::PlayerStep step = realtime::Next(state_, e);
  state_ = step.state;
  if (link_ != nullptr) {
    for (const realtime::InputEvent& input : step.input) link_->Send(input);
  }
  for (const realtime::NoticeChange& n : step.notices) {
    if (n.text.empty()) {
      overlay_.Clear(n.topic);
    } else if (n.ms == 0) {
      overlay_.Hold(n.topic, n.text);
    } else {
      overlay_.Show(n.topic, n.text, Overlay::Clock::now(), NoticeDuration(n.ms));
    }
  }
  if (step.tasks.cardChanged) {
    forcePresent_ = true;
    if (EventLog::Get().on()) {
      EventLog::Get().Write(!state_.card ? "card closed"
                            : state_.cardPage == realtime::CardPage::Controller
                                ? "card open at the controller's page"
                                : "card open");
    }
  }
  if (step.tasks.muteChanged && audio_.muted() != state_.muted) audio_.ToggleMute();
  if (step.tasks.release) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
  }
  if (step.tasks.capture && SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
    Do({.kind = Event::Kind::CaptureGranted});
  }
  if (step.tasks.toggleFullscreen) ToggleFullscreen();
  if (step.tasks.logbookChanged) {
    forcePresent_ = true;
    ShowPointer();
    if (EventLog::Get().on()) {
      EventLog::Get().Write(state_.logbook ? "logbook open " + std::to_string(state_.logbookChoice)
                                           : "logbook closed");
    }
  }
  if (step.tasks.watch) asked_ = {Asked::Kind::Watch, state_.logbookChoice};
  if (step.tasks.flyAgain) asked_ = {Asked::Kind::FlyAgain};
  if (step.tasks.dismiss) asked_ = {Asked::Kind::Dismiss};
}

// The desktop's pointer shows over an open logbook, to choose with, and while the mouse is
// released; over the game the game draws its own.
void Controls::ShowPointer() {
  const bool shown = state_.logbook || state_.mouse == realtime::MouseMode::Released;
  if (state_.mouse != realtime::MouseMode::Captured)
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void Controls::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Do({.kind = Event::Kind::Close});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Do({.kind = Event::Kind::Close});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Do({.kind = Event::Kind::FocusLost});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Do({.kind = Event::Kind::FocusGained});
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          Do({.kind = Event::Kind::Hidden});
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (fullscreenPending_ && window_.CoversDisplay()) {
            fullscreenPending_ = false;
            Do({.kind = Event::Kind::FullscreenChanged, .value = 1});
          }
          forcePresent_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          Do({.kind = Event::Kind::Shown});
          forcePresent_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          forcePresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      forcePresent_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      window_.ResetTextures();
      forcePresent_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Key(e.key);
      break;
    case SDL_TEXTINPUT:
      if (std::string_view(e.text.text) == "?") {
        Do({.kind = Event::Kind::Key,
            .key = realtime::Key::Question,
            .repeat = keyRepeats_,
            .mods = ModsOf(SDL_GetModState(), SDLK_UNKNOWN)});
      }
      break;
    case SDL_MOUSEMOTION: {
      if (EventLog::Get().on()) EventLog::Get().Write("motion");
      // A focus that came before SDL told of it (the window system's order) counts at once.
      if (!state_.focused && (SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_INPUT_FOCUS) != 0) {
        Do({.kind = Event::Kind::FocusGained});
      }
      Event motion = Pointer(Event::Kind::Motion, e.motion.x, e.motion.y);
      const SDL_Rect box = window_.PictureBox();
      motion.dx = e.motion.xrel * static_cast<double>(kScreenWidth) / std::max(box.w, 1);
      motion.dy = e.motion.yrel * static_cast<double>(kScreenHeight) / std::max(box.h, 1);
      Do(motion);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      Event press = Pointer(Event::Kind::Press, e.button.x, e.button.y);
      press.button = ButtonBit(e.button.button);
      Do(press);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      Do({.kind = Event::Kind::Release, .button = ButtonBit(e.button.button)});
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      switch (pads_.Handle(e)) {
        case Pads::Change::Added:
          if (EventLog::Get().on()) EventLog::Get().Write("pad added");
          Do({.kind = Event::Kind::PadAdded});
          forcePresent_ = true;  // an open card shows the controller's part
          break;
        case Pads::Change::Removed:
          if (EventLog::Get().on()) EventLog::Get().Write("pad removed");
          Do({.kind = Event::Kind::PadRemoved});
          forcePresent_ = true;
          break;
        case Pads::Change::None:
          return;
      }
      Poll();
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      Poll();
      break;
    default:
      break;
  }
}

void Controls::Poll() {
  Do({.kind = Event::Kind::Poll,
      .mods = ModsOf(SDL_GetModState(), SDLK_UNKNOWN),
      .pad = pads_.State()});
}

int Controls::WaitMs(int idleMs) const {
  return realtime::WantsPolls(state_) ? kPollMs : idleMs;
}

void Controls::Key(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  if (down) keyRepeats_ = key.repeat != 0;
  const SDL_Keycode sym = key.keysym.scancode == SDL_SCANCODE_ESCAPE ? SDLK_ESCAPE : key.keysym.sym;
  Do({.kind = Event::Kind::Key,
      .key = KeyOf(sym),
      .down = down,
      .repeat = key.repeat != 0,
      .mods = ModsOf(static_cast<SDL_Keymod>(key.keysym.mod), down ? sym : SDLK_UNKNOWN)});
}

// The window's pixel (windowX, windowY) as a point of the 640x200 screen, through the letterbox.
PlayerEvent Controls::Pointer(Event::Kind kind, int windowX, int windowY) const {
  const SDL_Rect box = window_.PictureBox();
  return {.kind = kind,
          .x = (windowX - box.x) * static_cast<double>(kScreenWidth) / std::max(box.w, 1),
          .y = (windowY - box.y) * static_cast<double>(kScreenHeight) / std::max(box.h, 1)};
}

void Controls::ToggleFullscreen() {
  std::string error;
  forcePresent_ = true;
  if (!window_.ToggleFullscreen(error)) {
    Do({.kind = Event::Kind::FullscreenRefused, .why = error});
    return;
  }
  fullscreenPending_ = window_.FullscreenAsked();
  fullscreenBy_ = std::chrono::steady_clock::now() + kFullscreenGrace;
  if (EventLog::Get().on()) {
    EventLog::Get().Write(fullscreenPending_ ? "fullscreen asked" : "fullscreen left");
  }
  if (!fullscreenPending_) Do({.kind = Event::Kind::FullscreenChanged, .value = 0});
}

void Controls::Update() {
  const auto now = std::chrono::steady_clock::now();
  if (realtime::WantsPolls(state_)) Poll();
  if (link_ != nullptr && state_.running) {
    if (const int titles = link_->titleMenus.load(); titles != titleMenusSeen_) {
      titleMenusSeen_ = titles;
      Do({.kind = Event::Kind::TitleMenu});
    }
    if (const char* phase = link_->phase.load(); phase != phaseSeen_) {
      phaseSeen_ = phase;
      Do({.kind = Event::Kind::Phase, .why = phase});
    }
  }
  if (fullscreenPending_ && now >= fullscreenBy_) {
    fullscreenPending_ = false;
    if (window_.FullscreenAsked() && !window_.CoversDisplay()) {
      window_.ForgetFullscreen();
      Do({.kind = Event::Kind::FullscreenRefused});
      forcePresent_ = true;
    }
  }
}

void Controls::LetGo() {
  Do({.kind = Event::Kind::End});
  // Over the closing notice, no pointer (the game draws its cursor on graphics screens only),
  // unless the logbook opened again.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_ShowCursor(state_.logbook ? SDL_ENABLE : SDL_DISABLE);
}

std::vector<std::string> Controls::Logbook() const {
  if (!state_.logbook) return {};
  return realtime::LogbookScreenLines(logbookRows_);
}

int Controls::LogbookChosenLine() const {
  return state_.logbook && !logbookRows_.empty() ? realtime::LogbookLineOf(state_.logbookChoice)
                                                 : -1;
}

void Controls::SetLogbookRows(std::vector<std::string> rows) {
  if (rows.size() > static_cast<std::size_t>(realtime::kLogbookRowsShown))
    rows.resize(realtime::kLogbookRowsShown);
  logbookRows_ = std::move(rows);
  Do({.kind = Event::Kind::LogbookRows, .value = static_cast<int>(logbookRows_.size())});
}

void Controls::Say(std::string text) {
  overlay_.Hold(Overlay::Kind::Replay, std::move(text));
}

Asked Controls::TakeAsked() {
  const Asked asked = asked_;
  asked_ = {};
  return asked;
}

std::vector<std::string> Controls::Card() const {
  if (!state_.card) return {};
  return realtime::CardLines(
      realtime::WindowCard(state_.cardPage == realtime::CardPage::Controller), kCardColumns);
}

void Controls::TakeRecordingFailure() {
  if (!recordingStopped_.empty() || link_ == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(link_->lock);
    recordingStopped_ = link_->recordingError;
  }
  if (recordingStopped_.empty()) return;
  overlay_.Hold(Overlay::Kind::Recording, "Recording stopped: " + recordingStopped_);
}

void Controls::SaveTakenShots() {
  if (link_ == nullptr) return;
  for (const ShotResult& shot : hosts::window::SaveTakenShots(*link_)) {
    notice_ =
        shot.error.empty() ? "saved " + shot.path.string() : "screenshot not saved: " + shot.error;
    noticeUntil_ = std::chrono::steady_clock::now() + kNoticeFor;
    overlay_.Show(Overlay::Kind::Screenshot,
                  shot.error.empty() ? "Saved " + shot.path.string() : "Not saved: " + shot.error,
                  Overlay::Clock::now());
  }
}

std::string Controls::Notice() const {
  return overlay_.Newest(Overlay::Clock::now());
}

bool Controls::TakeForcePresent() {
  const bool force = forcePresent_;
  forcePresent_ = false;
  return force;
}

std::string Controls::Title() const {
  realtime::StatusWords status = realtime::Status(state_);
  std::vector<std::string> own;
  if (!notice_.empty() && std::chrono::steady_clock::now() < noticeUntil_) own.push_back(notice_);
  if (!recordingStopped_.empty()) own.push_back("recording stopped: " + recordingStopped_);
  std::vector<std::string>& words = status.words;
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(status.hostWordsAt), own.begin(),
               own.end());
  std::string title = "KORVELIN";
  for (const std::string& w : words) title += " - " + w;
  return title;
}

}  // namespace hosts::window
