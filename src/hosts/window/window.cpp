// The window's presentation. Implements:
//   window      - 1280x960 at start or the size asked for, shrunk to fit the desktop (keeping its
//                 shape), resizable, letterboxed at 4:3
//   scaling     - nearest-neighbour to whole multiples of 640x200, then one smooth scale; by the
//                 graphics card, or without one by the processor over the changed part only
//   fullscreen  - desktop fullscreen on Alt+Enter
//   vsync       - presents wait for the display where the renderer can
//   icon, title - the evader sprite and the state line
#include "hosts/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr int kTitleBarAllowance = 48;  // desktop pixels kept free above the window
constexpr int kMinWidth = 320;

/// The largest 4:3 rectangle centred in width x height.
SDL_Rect Letterbox(int width, int height) {
  SDL_Rect r{0, 0, width, height};
  if (width * 3 > height * 4) {
    r.w = height * 4 / 3;
    r.x = (width - r.w) / 2;
  } else {
    r.h = width * 3 / 4;
    r.y = (height - r.h) / 2;
  }
  return r;
}

/// Whether the renderer just made is OpenGL on a software rasteriser (a desktop without a GPU
/// driver, a virtual machine, Xvfb); its context is still current.
bool RasterisedOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

/// Whether a window surface has four 8-bit channels, as the processor's scaler draws them.
bool UsableSurface(const SDL_Surface* surface) {
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  for (const Uint32 mask :
       {surface->format->Rmask, surface->format->Gmask, surface->format->Bmask}) {
    if (mask != 0xFFu && mask != 0xFF00u && mask != 0xFF0000u && mask != 0xFF000000u) return false;
  }
  return true;
}

bool SamePicture(const Frame& a, const Frame& b) {
  return a.rgb == b.rgb && std::memcmp(a.pixels.data(), b.pixels.data(), sizeof(Page)) == 0;
}

}  // namespace

GameWindow::~GameWindow() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GameWindow::Create(int width, int height, bool fullscreen, std::string& error) {
  if (width <= 0 || height <= 0) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int roomW = usable.w, roomH = usable.h - kTitleBarAllowance;
    if (width > roomW || height > roomH) {
      // The largest size of the same shape that fits: 4:3 exactly for the picture's own shape.
      if (width * 3 == height * 4) {
        width = std::max(kMinWidth, std::min(roomW, roomH * 4 / 3) / 4 * 4);
        height = width * 3 / 4;
      } else {
        const double scale =
            std::min(static_cast<double>(roomW) / width, static_cast<double>(roomH) / height);
        width = std::max(kMinWidth, static_cast<int>(width * scale));
        height = std::max(kMinWidth * 3 / 4, static_cast<int>(height * scale));
      }
    }
  }
  window_ =
      SDL_CreateWindow("KORVELIN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                           (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWidth, kMinWidth * 3 / 4);
  SetIcon();
  // Trying OpenGL must leave nothing behind when it is let go again: no shader cache in the
  // home folder (Mesa's, NVIDIA's), unless the user asked for one.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  setenv("__GL_SHADER_DISK_CACHE", "0", 0);
  renderer_ = SDL_CreateRenderer(
      window_, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ != nullptr && RasterisedOnCpu(renderer_)) {
    // OpenGL drawn by the processor redraws the whole window for every change; drawing only
    // what changed into the window's own pixels costs a fraction of that.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (UsableSurface(SDL_GetWindowSurface(window_))) {
      rendererName_ = "window surface";
      return true;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  targets_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  rendererName_ = info.name != nullptr ? info.name : "?";
  if (!MakeSourceTexture()) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

bool GameWindow::MakeSourceTexture() {
  source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
  if (source_ == nullptr) return false;
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  return true;
}

void GameWindow::ResetTextures() {
  presentedValid_ = false;
  if (renderer_ == nullptr) return;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = nullptr;
  scaledWidth_ = scaledHeight_ = 0;
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  source_ = nullptr;
  MakeSourceTexture();
  presentedValid_ = false;
}

SDL_Texture* GameWindow::ScaledTexture(int width, int height) {
  if (scaled_ != nullptr && width == scaledWidth_ && height == scaledHeight_) return scaled_;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                              height);
  scaledWidth_ = width;
  scaledHeight_ = height;
  if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  return scaled_;
}

bool GameWindow::Present(const Frame& game, bool force) {
  shown_ = game;
  Frame frame = game;
  Overlay::Draw(overlay_, frame.pixels, overlayAtBottom_);
  if (renderer_ == nullptr) return PresentOnSurface(frame, force);
  if (source_ == nullptr) return false;
  if (!force && presentedValid_ && SamePicture(frame, presented_)) return false;
  presented_ = frame;
  presentedValid_ = true;

  std::uint32_t lut[16];
  for (int c = 0; c < 16; ++c) lut[c] = 0xFF000000u | frame.rgb[static_cast<std::size_t>(c)];
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const auto& line = frame.pixels[static_cast<std::size_t>(y)];
    for (int x = 0; x < kScreenWidth; ++x) row[x] = lut[line[static_cast<std::size_t>(x)] & 15];
  }
  SDL_UnlockTexture(source_);

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect box = Letterbox(outW, outH);
  const int wholeX = std::max(1, box.w / kScreenWidth);
  const int wholeY = std::max(1, box.h / kScreenHeight);
  const bool exact = box.w == wholeX * kScreenWidth && box.h == wholeY * kScreenHeight;
  SDL_Texture* scaled =
      targets_ && !exact ? ScaledTexture(wholeX * kScreenWidth, wholeY * kScreenHeight) : nullptr;
  if (scaled != nullptr) {
    SDL_SetRenderTarget(renderer_, scaled);
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, scaled != nullptr ? scaled : source_, nullptr, &box);

  const auto start = std::chrono::steady_clock::now();
  SDL_RenderPresent(renderer_);
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  presentMicros_ += (micros - presentMicros_) * 0.2;
  return true;
}

bool GameWindow::PresentOnSurface(const Frame& frame, bool force) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!UsableSurface(surface)) return false;
  const SDL_Rect box = Letterbox(surface->w, surface->h);
  const bool whole = force || !presentedValid_ || frame.rgb != presented_.rgb ||
                     surface != surface_ || box.w != scaler_.width() || box.h != scaler_.height();
  const realtime::Rect changed =
      whole ? realtime::kWholeScreen : realtime::ChangedRect(presented_.pixels, frame.pixels);
  if (changed.empty()) return false;
  surface_ = surface;
  scaler_.Resize(box.w, box.h);
  std::uint32_t lut[16];
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t rgb = frame.rgb[static_cast<std::size_t>(c)];
    lut[c] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                        static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* origin = static_cast<std::uint8_t*>(surface->pixels) + box.y * surface->pitch + box.x * 4;
  const realtime::Rect drawn = scaler_.Draw(frame.pixels, lut, changed, origin, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  presented_ = frame;
  presentedValid_ = true;
  const SDL_Rect part{box.x + drawn.x, box.y + drawn.y, drawn.w, drawn.h};
  const SDL_Rect all{0, 0, surface->w, surface->h};

  const auto start = std::chrono::steady_clock::now();
  SDL_UpdateWindowSurfaceRects(window_, whole ? &all : &part, 1);
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  presentMicros_ += (micros - presentMicros_) * 0.2;
  return true;
}

SDL_Rect GameWindow::PictureBox() const {
  int width = 1, height = 1;
  SDL_GetWindowSize(window_, &width, &height);
  return Letterbox(width, height);
}

void GameWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GameWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

void GameWindow::SetIcon() {
  // The evader as korvelin-icon drew it from the program's own sprite at build time.
  static std::uint32_t argb[] = {
#include "korvelin_icon.inc"
  };
  constexpr int kSize = 64;
  static_assert(sizeof argb / sizeof argb[0] == kSize * kSize);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb, kSize, kSize, 32, kSize * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

}  // namespace hosts::window
