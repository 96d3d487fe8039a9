// The game window: the 640x200 picture shown at 4:3, crisp at any size (whole-pixel enlargement,
// then one smooth final scale) or at a whole-pixel scale, letterboxed, presented in step with the
// display, with the host's notice, help card and logbook screen over it.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/window/host_link.h"
#include "hosts/window/overlay.h"
#include "hosts/window/sharp_scaler.h"

namespace hosts::window {

class GameWindow {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 960;

  GameWindow() = default;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  ~GameWindow();

  /// Opens the window at width x height desktop pixels (0 x 0: the default size, or the
  /// picture's size at `scale`, shrunk to fit the desktop), in desktop fullscreen when
  /// `fullscreen`, the picture at the whole-pixel `scale` (0: fit, picture_box.h). Fills `error`
  /// on failure.
  bool Create(int width, int height, bool fullscreen, int scale, std::string& error);

  /// Shows `frame` with the help card and the notice over it, unless that is what is shown
  /// already (`force`: show it anyway, after an expose or a resize). Returns whether it
  /// presented.
  bool Present(const Frame& frame, bool force);

  /// The notice drawn from the next Present on ("" none), where PlaceNotice puts it.
  void SetNotice(std::string text) { notice_ = std::move(text); }
  /// The notice drawn now.
  const std::string& notice() const { return notice_; }
  /// The help card's lines drawn over the picture from the next Present on (none: no card).
  void SetCard(std::vector<std::string> lines) { card_ = std::move(lines); }
  /// The card drawn now.
  const std::vector<std::string>& card() const { return card_; }
  /// The logbook screen's lines drawn over the picture from the next Present on, its line
  /// `chosen` lit (none: no logbook screen).
  void SetLogbook(std::vector<std::string> lines, int chosen) {
    logbook_ = std::move(lines);
    logbookChosen_ = chosen;
  }
  /// The logbook screen drawn now.
  const std::vector<std::string>& logbook() const { return logbook_; }
  int logbookChosen() const { return logbookChosen_; }

  /// The game's picture shown last, without the notices (what a screenshot saves).
  const Frame& shown() const { return shown_; }

  /// Alt+Enter: asks for desktop fullscreen on or off; false, with `error`, when refused at once.
  bool ToggleFullscreen(std::string& error);
  /// Whether desktop fullscreen was asked for last (granted or not).
  bool FullscreenAsked() const;
  /// Whether the window covers the whole of its display, as a granted fullscreen does.
  bool CoversDisplay() const;
  /// Takes back a fullscreen the window system did not grant, so the next Alt+Enter asks again.
  void ForgetFullscreen();

  /// Sets the title bar's text (only when it changed).
  void SetTitle(const std::string& title);
  /// Sets the window's icon: the evader picture drawn at build time.
  void SetIcon();

  /// Textures were lost (a renderer reset): make them anew.
  void ResetTextures();

  /// Whether presenting waits for the display (learned from how long presents take).
  bool PresentWaits() const { return presentMicros_ > 2000; }

  /// The SDL window, for focus and mouse calls.
  SDL_Window* sdl() const { return window_; }

  /// The SDL renderer in use ("opengl", "software", ...) or "window surface".
  const std::string& rendererName() const { return rendererName_; }

  /// Where the picture stands in the window, in the units of mouse events (PictureBox of
  /// picture_box.h in the window's output pixels), with black bars around it.
  SDL_Rect PictureBox() const;

  /// The whole-pixel scale asked for (0: fit) and the one the window's output holds now.
  int scale() const { return scale_; }
  int ScaleShown() const;

 private:
  /// The output's size in pixels (more than the window's in points on a high-density display).
  void OutputSize(int& width, int& height) const;
  bool PresentOnSurface(const Frame& frame, const NoticeLayout& notice, bool force);
  bool DrawNotice(const NoticeLayout& notice);
  /// NoticeInk of `notice`, made again only when it changed.
  const std::vector<std::uint8_t>& InkOf(const NoticeLayout& notice);
  bool MakeSourceTexture();
  SDL_Texture* ScaledTexture(int width, int height);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // none: drawn by the processor into the window surface
  SDL_Surface* surface_ = nullptr;    // the window surface drawn on last
  SharpScaler scaler_;
  SDL_Texture* source_ = nullptr;         // 640x200, nearest
  SDL_Texture* scaled_ = nullptr;         // whole multiples of 640x200, smooth
  SDL_Texture* noticeTexture_ = nullptr;  // the notice's paper, drawn one to one
  int noticeWidth_ = 0;
  int noticeHeight_ = 0;
  NoticeLayout inkOf_;  // the notice whose ink is ink_
  std::vector<std::uint8_t> ink_;
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  bool targets_ = false;          // the renderer can draw into textures
  Frame shown_;                   // the game's picture, last given to Present
  Frame presented_;               // what was drawn last: the picture with the card
  NoticeLayout presentedNotice_;  // and the notice over it
  bool presentedValid_ = false;
  int scale_ = 0;  // whole-pixel scale; 0: fit
  std::string notice_;
  std::vector<std::string> card_;
  std::vector<std::string> logbook_;
  int logbookChosen_ = -1;
  std::string title_;
  std::string rendererName_;
  double presentMicros_ = 0;  // smoothed duration of a present
};

}  // namespace hosts::window
