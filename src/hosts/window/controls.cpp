// The window's input. Implements:
//   capture   - the pointer followed until the first left or right click (which the game gets
//               too), then relative motion at the same scale; Ctrl+F10, a middle click or losing
//               focus releases it; the click that captures it again is the window's alone
//   mapping   - the pointer's place through the picture's letterbox, not the whole window
//   keyboard  - Esc with SDL's live modifier and lock state, and a notice naming the lock or key
//               when the game ignores it; Alt+Enter fullscreen; Ctrl+F5 screenshot; Page Up/Down
//               speed; P or Pause; M mute
//   help      - F1 opens the card and pauses the machine; F1, Esc or a click closes it (neither
//               that Esc nor that click is the game's); "F1: how to fly" for a few seconds each
//               time the title menu opens, until the card has been opened
//   refusal   - a fullscreen asked for (--fullscreen, Alt+Enter) that the window system did not
//               grant within 1.5 s is taken back, and a notice says so
//   minimise  - the game pauses while the window is minimised, and goes on at the player's next
//               click or key (which does nothing else), not by itself when the window comes back
//   title     - speed, pause, mute, how to release the mouse, where a screenshot went, why the
//               recording stopped
//   overlay   - the same drawn over the picture, the newest one, for two seconds after each
//               change and all through a pause, so it shows in fullscreen too
//   close     - the window's close button (and SIGINT/SIGTERM) ends the program at its next step
//   replay    - while a recorded flight plays, the mouse is not passed on
//   shots     - Ctrl+F5 asks the machine for its picture; the window thread saves it
#include "hosts/window/controls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "hosts/realtime/help_card.h"
#include "hosts/realtime/ignored_esc.h"
#include "hosts/realtime/pacer.h"
#include "hosts/window/event_log.h"
#include "hosts/window/screenshot.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr auto kNoticeFor = std::chrono::seconds(6);
constexpr auto kHintFor = std::chrono::seconds(5);
// How long the window system may take to make the window fullscreen before it counts as refused.
constexpr auto kFullscreenGrace = std::chrono::milliseconds(1500);
constexpr int kCardColumns = 76;  // letters of a line of the help card
constexpr const char* kHint = "F1: how to fly";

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

}  // namespace

std::uint8_t ShiftStateOf(SDL_Keymod mod) {
  std::uint8_t s = 0;
  if (mod & KMOD_RSHIFT) s |= shift::kRightShift;
  if (mod & KMOD_LSHIFT) s |= shift::kLeftShift;
  if (mod & KMOD_CTRL) s |= shift::kCtrl;
  if (mod & KMOD_ALT) s |= shift::kAlt;
  if (mod & KMOD_SCROLL) s |= shift::kScrollLock;
  if (mod & KMOD_NUM) s |= shift::kNumLock;
  if (mod & KMOD_CAPS) s |= shift::kCapsLock;
  return s;
}

Controls::Controls(HostLink& link, GameWindow& window, AudioOut& audio, int speedPercent,
                   bool muted)
    : link_(link), window_(window), audio_(audio), speed_(speedPercent) {
  SDL_ShowCursor(SDL_DISABLE);
  if (window_.FullscreenAsked()) {
    fullscreenPending_ = true;
    fullscreenBy_ = std::chrono::steady_clock::now() + kFullscreenGrace;
  }
  if (speed_ != 100) link_.Send({InputEvent::Kind::Speed, speed_});
  if (muted) audio_.ToggleMute();
}

void Controls::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Close();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Close();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Release();
          LiftButtons();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          Release();
          LiftButtons();
          PauseWhileMinimised();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (fullscreenPending_ && window_.CoversDisplay()) fullscreenPending_ = false;
          forcePresent_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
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
      Key(e.key);
      break;
    case SDL_MOUSEMOTION:
      Motion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Button(e.button);
      break;
    default:
      break;
  }
}

void Controls::Key(const SDL_KeyboardEvent& key) {
  if (pausedWhileMinimised_) {
    if (!key.repeat) ResumeFromMinimised();
    return;
  }
  const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
  if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    if (cardOpen_) {
      if (!key.repeat) CloseCard();
      return;
    }
    // Every press counts, repeats included: the trap decides.
    const std::uint8_t shiftState = ShiftStateOf(mod);
    link_.Send({InputEvent::Kind::EscPress, shiftState});
    if (std::string ignored = realtime::IgnoredEscNotice(shiftState); !ignored.empty()) {
      overlay_.Show(Overlay::Kind::Esc, std::move(ignored), Overlay::Clock::now());
    }
    return;
  }
  if (key.repeat) return;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  switch (key.keysym.sym) {
    case SDLK_F1:
      if (cardOpen_) {
        CloseCard();
      } else {
        OpenCard();
      }
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (mod & KMOD_ALT) ToggleFullscreen();
      break;
    case SDLK_F5:
      if (ctrl) Screenshot();
      break;
    case SDLK_F10:
      if (ctrl) Release();
      break;
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN: {
      // The next step up or down from the speed now (which the command line may have set between
      // two steps).
      int next = speed_;
      if (key.keysym.sym == SDLK_PAGEUP) {
        for (auto it = std::rbegin(realtime::kSpeeds); it != std::rend(realtime::kSpeeds); ++it) {
          if (*it > speed_) next = *it;
        }
      } else {
        for (const int s : realtime::kSpeeds) {
          if (s < speed_) next = s;
        }
      }
      if (next == speed_) break;
      speed_ = next;
      link_.Send({InputEvent::Kind::Speed, speed_});
      overlay_.Show(Overlay::Kind::Speed, "Speed " + std::to_string(speed_) + "%",
                    Overlay::Clock::now());
      break;
    }
    case SDLK_p:
    case SDLK_PAUSE:
      paused_ = !paused_;
      SendPause();
      if (paused_) {
        overlay_.Hold(Overlay::Kind::Pause, "Paused: P resumes");
      } else {
        overlay_.Show(Overlay::Kind::Pause, "Resumed", Overlay::Clock::now());
      }
      break;
    case SDLK_m:
      audio_.ToggleMute();
      overlay_.Show(Overlay::Kind::Sound, audio_.muted() ? "Sound off: M turns it on" : "Sound on",
                    Overlay::Clock::now());
      break;
    default:
      break;
  }
}

void Controls::Motion(const SDL_MouseMotionEvent& motion) {
  if (EventLog::Get().on()) EventLog::Get().Write("motion");
  if (paused_ || cardOpen_ || replaying_) return;
  const SDL_Rect box = window_.PictureBox();
  if (mode_ == MouseMode::Captured) {
    carryX_ += motion.xrel * static_cast<double>(kScreenWidth) / std::max(box.w, 1);
    carryY_ += motion.yrel * static_cast<double>(kScreenHeight) / std::max(box.h, 1);
    const int dx = static_cast<int>(std::trunc(carryX_));
    const int dy = static_cast<int>(std::trunc(carryY_));
    carryX_ -= dx;
    carryY_ -= dy;
    if (dx != 0 || dy != 0) link_.Send({InputEvent::Kind::MoveBy, dx, dy});
  } else if (mode_ == MouseMode::Following && Focused()) {
    int x = 0, y = 0;
    ScreenPoint(motion.x, motion.y, x, y);
    link_.Send({InputEvent::Kind::MoveTo, x, y});
  }
}

void Controls::Button(const SDL_MouseButtonEvent& b) {
  if (pausedWhileMinimised_) {
    if (b.type == SDL_MOUSEBUTTONDOWN) ResumeFromMinimised();
    return;
  }
  const int bit = ButtonBit(b.button);
  if (bit == 0) return;
  if (cardOpen_ && b.type == SDL_MOUSEBUTTONDOWN) {
    CloseCard();  // the click is the card's alone, and so is its release
    return;
  }
  if (replaying_) return;
  if (b.type == SDL_MOUSEBUTTONUP) {
    if ((held_ & bit) == 0) return;
    held_ &= ~bit;
    link_.Send({InputEvent::Kind::ButtonUp, bit});
    return;
  }
  if (bit == button::kMiddle && mode_ == MouseMode::Captured) {
    Release();
    return;
  }
  if (paused_) return;
  if (mode_ == MouseMode::Released) {
    // This click only takes the mouse back; its release is not the game's either.
    Capture();
    return;
  }
  if (mode_ == MouseMode::Following) {
    int x = 0, y = 0;
    ScreenPoint(b.x, b.y, x, y);
    link_.Send({InputEvent::Kind::MoveTo, x, y});
  }
  held_ |= bit;
  link_.Send({InputEvent::Kind::ButtonDown, bit});
  if (bit != button::kMiddle) Capture();
}

void Controls::Capture() {
  if (mode_ == MouseMode::Captured) return;
  if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) return;
  mode_ = MouseMode::Captured;
  carryX_ = carryY_ = 0;
  overlay_.Show(Overlay::Kind::Mouse, "Ctrl+F10 or a middle click releases the mouse",
                Overlay::Clock::now());
}

void Controls::Release() {
  if (mode_ != MouseMode::Captured) return;
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_ShowCursor(SDL_ENABLE);
  mode_ = MouseMode::Released;
  overlay_.Show(Overlay::Kind::Mouse, "Mouse released: click in the window to take it back",
                Overlay::Clock::now());
}

void Controls::LiftButtons() {
  for (const int bit : {button::kLeft, button::kRight, button::kMiddle}) {
    if (held_ & bit) link_.Send({InputEvent::Kind::ButtonUp, bit});
  }
  held_ = 0;
}

void Controls::LetGo() {
  Release();
  // Over the closing notice, no pointer: the game draws its cursor on graphics screens only.
  SDL_ShowCursor(SDL_DISABLE);
  paused_ = pausedWhileMinimised_ = cardOpen_ = machinePaused_ = false;
}

void Controls::Close() {
  if (closeSent_) return;
  closeSent_ = true;
  paused_ = pausedWhileMinimised_ = cardOpen_ = machinePaused_ = false;
  link_.Send({InputEvent::Kind::Close});  // ends a pause too
}

void Controls::SendPause() {
  const bool pause = paused_ || cardOpen_;
  if (pause == machinePaused_) return;
  machinePaused_ = pause;
  link_.Send({InputEvent::Kind::Pause, pause ? 1 : 0});
}

void Controls::OpenCard() {
  cardOpen_ = true;
  cardSeen_ = true;
  overlay_.Clear(Overlay::Kind::Hint);
  SendPause();
  forcePresent_ = true;
  if (EventLog::Get().on()) EventLog::Get().Write("card open");
}

void Controls::CloseCard() {
  cardOpen_ = false;
  SendPause();
  forcePresent_ = true;
  if (EventLog::Get().on()) EventLog::Get().Write("card closed");
}

std::vector<std::string> Controls::Card() const {
  if (!cardOpen_) return {};
  std::vector<realtime::HelpRow> rows(realtime::HowToFly().begin(), realtime::HowToFly().end());
  rows.insert(rows.end(), realtime::WindowKeys().begin(), realtime::WindowKeys().end());
  return realtime::CardLines(rows, kCardColumns);
}

void Controls::ToggleFullscreen() {
  std::string error;
  forcePresent_ = true;
  if (!window_.ToggleFullscreen(error)) {
    overlay_.Show(Overlay::Kind::Fullscreen, "Fullscreen refused: " + error, Overlay::Clock::now());
    return;
  }
  fullscreenPending_ = window_.FullscreenAsked();
  fullscreenBy_ = std::chrono::steady_clock::now() + kFullscreenGrace;
  if (!fullscreenPending_) overlay_.Clear(Overlay::Kind::Fullscreen);
}

void Controls::Update() {
  const auto now = std::chrono::steady_clock::now();
  if (const int titles = link_.titleMenus.load(); titles != titleMenusSeen_) {
    titleMenusSeen_ = titles;
    if (!cardSeen_) overlay_.Show(Overlay::Kind::Hint, kHint, now, kHintFor);
  }
  if (fullscreenPending_ && now >= fullscreenBy_) {
    fullscreenPending_ = false;
    if (window_.FullscreenAsked() && !window_.CoversDisplay()) {
      window_.ForgetFullscreen();
      overlay_.Show(Overlay::Kind::Fullscreen, "The window system did not grant fullscreen", now);
      forcePresent_ = true;
    }
  }
}

void Controls::Screenshot() {
  link_.Send({InputEvent::Kind::Screenshot});
}

// A pause the player asked for (P) stays as it is: P ends it.
void Controls::PauseWhileMinimised() {
  if (paused_ || closeSent_) return;
  paused_ = pausedWhileMinimised_ = true;
  SendPause();
  overlay_.Hold(Overlay::Kind::Pause, "Paused while minimised: a click or a key resumes");
}

void Controls::ResumeFromMinimised() {
  paused_ = pausedWhileMinimised_ = false;
  SendPause();
  overlay_.Show(Overlay::Kind::Pause, "Resumed", Overlay::Clock::now());
}

void Controls::TakeRecordingFailure() {
  if (!recordingStopped_.empty()) return;
  {
    std::lock_guard<std::mutex> hold(link_.lock);
    recordingStopped_ = link_.recordingError;
  }
  if (recordingStopped_.empty()) return;
  overlay_.Hold(Overlay::Kind::Recording, "Recording stopped: " + recordingStopped_);
}

void Controls::SaveTakenShots() {
  for (const ShotResult& shot : hosts::window::SaveTakenShots(link_)) {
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

bool Controls::Focused() const {
  return (SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Controls::ScreenPoint(int windowX, int windowY, int& x, int& y) const {
  const SDL_Rect box = window_.PictureBox();
  x = std::clamp((windowX - box.x) * kScreenWidth / std::max(box.w, 1), 0, kScreenWidth - 1);
  y = std::clamp((windowY - box.y) * kScreenHeight / std::max(box.h, 1), 0, kScreenHeight - 1);
}

bool Controls::TakeForcePresent() {
  const bool force = forcePresent_;
  forcePresent_ = false;
  return force;
}

std::string Controls::Title() const {
  std::string title = replaying_ ? "KORVELIN - replay" : "KORVELIN";
  if (speed_ != 100) title += " - speed " + std::to_string(speed_) + "%";
  if (cardOpen_) title += " - how to fly (F1 closes it)";
  if (paused_) {
    title +=
        pausedWhileMinimised_ ? " - paused (a click or a key resumes)" : " - paused (P resumes)";
  }
  if (audio_.muted()) title += " - muted (M)";
  if (mode_ == MouseMode::Captured) title += " - Ctrl+F10 or middle click releases the mouse";
  if (!notice_.empty() && std::chrono::steady_clock::now() < noticeUntil_) {
    title += " - " + notice_;
  }
  if (!recordingStopped_.empty()) title += " - recording stopped: " + recordingStopped_;
  return title;
}

}  // namespace hosts::window
