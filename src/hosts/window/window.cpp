// The window's presentation. Implements:
//   window      - 1280x960 at start (or the picture's size at a whole-pixel scale) or the size
//                 asked for, shrunk to fit the desktop (keeping its shape), resizable, letterboxed
//                 at 4:3
//   scaling     - nearest-neighbour to whole multiples of 640x200, then one smooth scale; by the
//                 graphics card, or without one by the processor over the changed part only; or
//                 a whole-pixel scale (picture_box.h), nearest-neighbour alone
//   overlay     - the logbook screen and the help card over the picture, the notice where
//                 PlaceNotice puts it, drawn one to one in output pixels
//   fullscreen  - desktop fullscreen on Alt+Enter, and whether the window system granted it
//   vsync       - presents wait for the display where the renderer can
//   icon, title - the evader sprite and the state line
#include "hosts/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "hosts/common/operating_system.h"
#include "hosts/window/x11_window.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr int kTitleBarAllowance = 48;  // desktop pixels kept free above the window
constexpr int kMinWidth = 320;

SDL_Rect ToSdl(const realtime::Rect& r) {
  return {r.x, r.y, r.w, r.h};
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
  if (noticeTexture_ != nullptr) SDL_DestroyTexture(noticeTexture_);
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GameWindow::Create(int width, int height, bool fullscreen, int scale, std::string& error) {
  scale_ = scale;
  const bool asked = width > 0 && height > 0;  // a size asked for wins over the scale's
  if (!asked) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  SDL_Rect usable;
  const bool room = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (!asked && scale > 0) {
    // The picture at that scale, or at the largest scale the desktop holds.
    const ScreenPixel pixel = ScreenPixelAt(std::min(scale, kMostScale));
    width = pixel.w * kScreenWidth;
    height = pixel.h * kScreenHeight;
    if (room && (width > usable.w || height > usable.h - kTitleBarAllowance)) {
      const realtime::Rect box =
          hosts::window::PictureBox(usable.w, usable.h - kTitleBarAllowance, scale);
      width = std::max(kMinWidth, box.w);
      height = std::max(kMinWidth * 3 / 4, box.h);
    }
  } else if (room) {
    const int roomW = usable.w, roomH = usable.h - kTitleBarAllowance;
    // A size asked for that the desktop holds is kept as it is, title bar or not.
    const bool tooLarge =
        asked ? width > usable.w || height > usable.h : width > roomW || height > roomH;
    if (tooLarge) {
      // The largest size of the same shape that fits: 4:3 exactly for the picture's own shape.
      if (width * 3 == height * 4) {
        width = std::max(kMinWidth, std::min(roomW, roomH * 4 / 3) / 4 * 4);
        height = width * 3 / 4;
      } else {
        const double shrink =
            std::min(static_cast<double>(roomW) / width, static_cast<double>(roomH) / height);
        width = std::max(kMinWidth, static_cast<int>(width * shrink));
        height = std::max(kMinWidth * 3 / 4, static_cast<int>(height * shrink));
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
  SetEnvironmentDefault("MESA_SHADER_CACHE_DISABLE", "true");
  SetEnvironmentDefault("__GL_SHADER_DISK_CACHE", "0");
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
  if (noticeTexture_ != nullptr) SDL_DestroyTexture(noticeTexture_);
  noticeTexture_ = nullptr;
  noticeWidth_ = noticeHeight_ = 0;
  MakeSourceTexture();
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

void GameWindow::OutputSize(int& width, int& height) const {
  width = height = 1;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  } else {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  }
}

bool GameWindow::Present(const Frame& game, bool force) {
  shown_ = game;
  Frame frame = game;
  DrawLogbook(logbook_, logbookChosen_, frame.pixels);
  DrawCard(card_, frame.pixels);
  int outW = 0, outH = 0;
  OutputSize(outW, outH);
  const realtime::Rect box = hosts::window::PictureBox(outW, outH, scale_);
  const NoticeLayout notice = PlaceNotice(notice_, outH, box);
  if (renderer_ == nullptr) return PresentOnSurface(frame, notice, force);
  if (source_ == nullptr) return false;
  if (!force && presentedValid_ && SamePicture(frame, presented_) && notice == presentedNotice_) {
    return false;
  }
  presented_ = frame;
  presentedNotice_ = notice;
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
  const SDL_Rect target = ToSdl(box);
  SDL_RenderCopy(renderer_, scaled != nullptr ? scaled : source_, nullptr, &target);
  DrawNotice(notice);

  const auto start = std::chrono::steady_clock::now();
  SDL_RenderPresent(renderer_);
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  presentMicros_ += (micros - presentMicros_) * 0.2;
  return true;
}

const std::vector<std::uint8_t>& GameWindow::InkOf(const NoticeLayout& notice) {
  if (!(notice == inkOf_)) {
    ink_ = NoticeInk(notice);
    inkOf_ = notice;
  }
  return ink_;
}

bool GameWindow::DrawNotice(const NoticeLayout& notice) {
  if (notice.paper.empty()) return true;
  const std::vector<std::uint8_t>& ink = InkOf(notice);
  const int w = notice.paper.w, h = notice.paper.h;
  if (noticeTexture_ == nullptr || noticeWidth_ != w || noticeHeight_ != h) {
    if (noticeTexture_ != nullptr) SDL_DestroyTexture(noticeTexture_);
    noticeTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    noticeWidth_ = w;
    noticeHeight_ = h;
    if (noticeTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(noticeTexture_, SDL_ScaleModeNearest);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(noticeTexture_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < w; ++x) {
      row[x] = ink[static_cast<std::size_t>(y * w + x)] ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
  SDL_UnlockTexture(noticeTexture_);
  const SDL_Rect target = ToSdl(notice.paper);
  return SDL_RenderCopy(renderer_, noticeTexture_, nullptr, &target) == 0;
}

bool GameWindow::PresentOnSurface(const Frame& frame, const NoticeLayout& notice, bool force) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!UsableSurface(surface)) return false;
  const realtime::Rect box = hosts::window::PictureBox(surface->w, surface->h, scale_);
  // A notice that changed or went leaves the picture and the bars to be drawn again whole.
  const bool whole = force || !presentedValid_ || frame.rgb != presented_.rgb ||
                     surface != surface_ || box.w != scaler_.width() || box.h != scaler_.height() ||
                     notice != presentedNotice_;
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
  // The notice over what was drawn, all of it (the picture may have changed under a part).
  const realtime::Rect paper = notice.paper;
  if (!paper.empty()) {
    const std::vector<std::uint8_t>& ink = InkOf(notice);
    const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (int y = std::max(0, paper.y); y < std::min(surface->h, paper.y + paper.h); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * surface->pitch);
      for (int x = std::max(0, paper.x); x < std::min(surface->w, paper.x + paper.w); ++x) {
        row[x] =
            ink[static_cast<std::size_t>((y - paper.y) * paper.w + (x - paper.x))] ? white : black;
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  presented_ = frame;
  presentedNotice_ = notice;
  presentedValid_ = true;
  const SDL_Rect rects[] = {{box.x + drawn.x, box.y + drawn.y, drawn.w, drawn.h}, ToSdl(paper)};
  const SDL_Rect all{0, 0, surface->w, surface->h};

  const auto start = std::chrono::steady_clock::now();
  if (whole) {
    SDL_UpdateWindowSurfaceRects(window_, &all, 1);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, rects, paper.empty() ? 1 : 2);
  }
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  presentMicros_ += (micros - presentMicros_) * 0.2;
  return true;
}

int GameWindow::ScaleShown() const {
  int outW = 1, outH = 1;
  OutputSize(outW, outH);
  return hosts::window::ScaleShown(outW, outH, scale_);
}

SDL_Rect GameWindow::PictureBox() const {
  int outW = 1, outH = 1, width = 1, height = 1;
  OutputSize(outW, outH);
  SDL_GetWindowSize(window_, &width, &height);
  const realtime::Rect box = hosts::window::PictureBox(outW, outH, scale_);
  // Output pixels into the window's points, which mouse events count in.
  const auto points = [](int v, int to, int from) {
    return static_cast<int>(static_cast<long long>(v) * to / std::max(from, 1));
  };
  return {points(box.x, width, outW), points(box.y, height, outH), points(box.w, width, outW),
          points(box.h, height, outH)};
}

bool GameWindow::ToggleFullscreen(std::string& error) {
  if (SDL_SetWindowFullscreen(window_, FullscreenAsked() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) ==
      0) {
    return true;
  }
  error = SDL_GetError();
  return false;
}

bool GameWindow::FullscreenAsked() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool GameWindow::CoversDisplay() const {
  SDL_Rect display;
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return false;
  SDL_Rect r{};
  if (const std::optional<SDL_Rect> real = X11WindowRect(window_)) {
    r = *real;
  } else {
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
  }
  return r.x <= display.x && r.y <= display.y && r.x + r.w >= display.x + display.w &&
         r.y + r.h >= display.y + display.h;
}

void GameWindow::ForgetFullscreen() {
  const std::optional<SDL_Rect> real = X11WindowRect(window_);
  SDL_SetWindowFullscreen(window_, 0);
  // SDL took the window to be as large as the display; it is as large as the server kept it.
  if (real) SDL_SetWindowSize(window_, real->w, real->h);
  presentedValid_ = false;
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
