// The game window: the 640x200 picture shown at 4:3, crisp at any size (whole-pixel enlargement,
// then one smooth final scale), letterboxed, presented in step with the display.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/window/host_link.h"
#include "hosts/window/overlay.h"
#include "hosts/window/sharp_scaler.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

class GameWindow {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 960;

  GameWindow() = default;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  ~GameWindow();

  /// Opens the window at width x height desktop pixels (0 x 0: the default size, shrunk to fit
  /// the desktop), in desktop fullscreen when `fullscreen`. Fills `error` on failure.
  bool Create(int width, int height, bool fullscreen, std::string& error);

  /// Shows `frame` with the overlay's notices over it, unless that is the picture already shown
  /// (`force`: show it anyway, after an expose or a resize). Returns whether it presented.
  bool Present(const Frame& frame, bool force);

  /// The notices drawn over the picture from the next Present on, at the top left (at the
  /// bottom when `bottom`).
  void SetOverlay(std::vector<std::string> lines, bool bottom = false) {
    overlay_ = std::move(lines);
    overlayAtBottom_ = bottom;
  }
  /// The notices drawn now.
  const std::vector<std::string>& overlay() const { return overlay_; }

  /// The game's picture shown last, without the notices (what a screenshot saves).
  const Frame& shown() const { return shown_; }

  /// Alt+Enter: desktop fullscreen on and off.
  void ToggleFullscreen();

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

  /// Where the picture stands in the window, in the units of mouse events: the largest 4:3
  /// rectangle centred in it, with black bars beside or above and below.
  SDL_Rect PictureBox() const;

 private:
  bool PresentOnSurface(const Frame& frame, bool force);
  bool MakeSourceTexture();
  SDL_Texture* ScaledTexture(int width, int height);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // none: drawn by the processor into the window surface
  SDL_Surface* surface_ = nullptr;    // the window surface drawn on last
  SharpScaler scaler_;
  SDL_Texture* source_ = nullptr;  // 640x200, nearest
  SDL_Texture* scaled_ = nullptr;  // whole multiples of 640x200, smooth
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  bool targets_ = false;  // the renderer can draw into textures
  Frame shown_;           // the game's picture, last given to Present
  Frame presented_;       // what was drawn last: the picture with the notices
  bool presentedValid_ = false;
  std::vector<std::string> overlay_;
  bool overlayAtBottom_ = false;
  std::string title_;
  std::string rendererName_;
  double presentMicros_ = 0;  // smoothed duration of a present
};

}  // namespace hosts::window
