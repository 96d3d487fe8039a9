// korvelin in a web page: the machine side of the page's host. Implements:
//   pacing    - Service suspends the WebAssembly stack (Asyncify) until performance.now() reaches
//               emulated time at the chosen speed; no catching up after a stall or a hidden tab
//               (rebase); holds while paused
//   input     - mouse, buttons, Esc with its shift state, speed and pause, from the page's queue;
//               a click shorter than the program's gap between two mouse reads still reaches it
//   pictures  - the display's scan (platform/scan.h): each completed picture handed to the
//               canvas when it differs from the one before, only the rectangle that changed
//   sound     - the shared synthesis rendered as the wall clock passes, posted to the worklet
//   clock     - TimerSeconds starts at the local time of day (or at the page's test start)
//   the end   - the closing notice stays; the page's fly-again starts a new program on a freshly
//               started machine
// The page's side of each call is in korvelin-page.js (Module.page).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "flow/game.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"
#include "platform/sound.h"

namespace {

using namespace platform;  // a host speaks the machine's terms throughout

// ---- The page's side ------------------------------------------------------------------------

// Waits `ms` milliseconds of the page's clock (0: only lets the page's events run).
EM_ASYNC_JS(void, PageWait, (double ms), { await Module.page.wait(ms); });
// Waits until the player resumes a paused game.
EM_ASYNC_JS(void, PageWhilePaused, (), { await Module.page.whilePaused(); });
// The program ended: shows it, and returns when the player flies again.
EM_ASYNC_JS(void, PageEnded, (int ended, int status), { await Module.page.ended(ended, status); });
// performance.now(), milliseconds.
EM_JS(double, PageNow, (), { return performance.now(); });
// Moves up to `max` input events (three ints each) into `into`; returns how many.
EM_JS(int, PageTakeInput, (int* into, int max),
      { return Module.page.takeInput(HEAP32.subarray(into >> 2, (into >> 2) + max * 3)); });
// Shows the rectangle (x, y, w, h) of a 640x200 RGBA picture on the canvas.
EM_JS(void, PagePresent, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + 640 * 200 * 4), x, y, w, h); });
// Plays `n` 16-bit samples of emulated sound at the machine's speed in percent.
EM_JS(void, PagePlay, (const std::int16_t* samples, int n, int speed),
      { Module.page.play(HEAP16.subarray(samples >> 1, (samples >> 1) + n), speed); });
// The program entered a phase; the page shows it and, in its test mode, may hold there.
EM_JS(int, PagePhase, (const char* name), { return Module.page.phase(UTF8ToString(name)); });
// Emulated seconds since program start, once a display refresh (for the page's figures).
EM_JS(void, PageClock, (double seconds), { Module.page.clock(seconds); });
// The mouse driver's position and buttons, and the enemy jet's place and the score, changed (for
// the page's tests and figures).
EM_JS(void, PageMouse, (int x, int y, int buttons, int enemyX, int enemyY, int score),
      { Module.page.mouse(x, y, buttons, enemyX, enemyY, score); });
// The time of day the program starts at, seconds since midnight.
EM_JS(int, PageStartSecond, (), { return Module.page.startSecond(); });

// ---- The host --------------------------------------------------------------------------------

/// One piece of input from the page, as korvelin-page.js numbers them.
enum class InputKind : int { MoveTo, MoveBy, ButtonDown, ButtonUp, EscPress, Speed, Pause };

constexpr Cycles kServiceEvery = kCyclesPerSecond / 1000;  // 1 ms: the input and sound latency
constexpr double kMaxLagMs = 100;  // further behind than this is a stall: rebase, no catching up
constexpr double kShortestWaitMs = 8;  // the machine runs ahead of the wall clock this far at most
// A click shorter than the program's gap between two mouse reads still reaches it: the release
// waits for the next read, or for this long at most.
constexpr Cycles kHoldClickFor = kCyclesPerSecond / 10;
constexpr int kInputBatch = 64;
constexpr Cycles kSoundBatch = kCyclesPerSecond / 50;  // 20 ms of sound posted at once at most

int ButtonIndex(int bit) {
  return bit == button::kLeft ? 0 : bit == button::kRight ? 1 : 2;
}

class WebHost final : public Host {
 public:
  Cycles Service(Cycles now) override {
    if (!started_) {
      started_ = true;
      Rebase(now);
    }
    TakeInput(now);
    if (paused_ || holdPending_) Hold(now);
    if (WallAt(now) < PageNow() - kMaxLagMs) Rebase(now);
    const double wait = WallAt(now) - PageNow();
    const Cycles heard = std::min(now, EmulatedAt(PageNow()));
    if (wait >= kShortestWaitMs || heard - rendered_ >= kSoundBatch) PlaySound(heard);
    ScanUpTo(now);
    if (wait >= kShortestWaitMs) {
      PageWait(wait);
      TakeInput(now);
    }
    return now + kServiceEvery;
  }

  void BeforeMouseRead() override {
    ++mouseReads_;
    if (holdAtRead_) {
      // The page's test mode: the picture of this very moment (as korvelin-sim's snapshots take
      // it), held until the page resumes.
      holdAtRead_ = false;
      holdPending_ = true;
      ComposeShown(moment_.pixels);
      DrawMouseCursor(moment_.pixels);
      std::array<std::uint32_t, 16> rgb{};
      for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = ShownRgb(c);
      Publish(moment_.pixels, rgb, true);
    }
  }

  void ScanCompleted(const ScannedPicture& picture) override {
    Report();
    std::array<std::uint32_t, 16> rgb{};
    for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = PaletteRgb(c);
    Publish(picture.pixels, rgb, false);
  }

  void PhaseEntered(std::string_view) override {
    if (PagePhase(CurrentPhase()) != 0) holdAtRead_ = true;
  }

  /// The picture the program left: the display goes on showing it after the program's end.
  void ServeFinalFrame() { ScanUpTo(Now() + 2 * kRefreshCycles); }

 private:
  struct HeldButton {
    bool down = false;
    long reads = 0;   // mouse reads counted when it went down
    Cycles when = 0;  // emulated time it went down
  };

  // Pacing: emulated time `baseCycles_` was due at page time `baseMs_`.
  void Rebase(Cycles now) {
    baseCycles_ = now;
    baseMs_ = PageNow();
  }
  double WallAt(Cycles at) const {
    return baseMs_ +
           static_cast<double>(at - baseCycles_) * 1000.0 / kCyclesPerSecond * 100.0 / speed_;
  }
  Cycles EmulatedAt(double ms) const {
    return baseCycles_ + std::llround((ms - baseMs_) / 1000.0 * kCyclesPerSecond * speed_ / 100.0);
  }

  void TakeInput(Cycles now) {
    for (;;) {
      std::array<int, 3 * kInputBatch> batch{};
      const int n = PageTakeInput(batch.data(), kInputBatch);
      for (int i = 0; i < n; ++i) {
        pending_.push_back(
            {static_cast<InputKind>(batch[3 * i]), batch[3 * i + 1], batch[3 * i + 2]});
      }
      if (n < kInputBatch) break;
    }
    int deferred = 0;  // button bits whose events wait behind a held click
    for (auto it = pending_.begin(); it != pending_.end();) {
      const bool buttonEvent = it->kind == InputKind::ButtonDown || it->kind == InputKind::ButtonUp;
      if (buttonEvent && ((deferred & it->a) != 0 || (it->kind == InputKind::ButtonUp &&
                                                      ClickUnseen(ButtonIndex(it->a), now)))) {
        deferred |= it->a;
        ++it;
        continue;
      }
      Apply(*it, now);
      it = pending_.erase(it);
    }
  }

  bool ClickUnseen(int index, Cycles now) const {
    const HeldButton& b = held_[index];
    return b.down && b.reads == mouseReads_ && now - b.when < kHoldClickFor;
  }

  struct Input {
    InputKind kind;
    int a;  // x, dx, button bit, shift-state byte, speed in percent or paused
    int b;  // y or dy
  };

  void Apply(const Input& e, Cycles now) {
    switch (e.kind) {
      case InputKind::MoveTo:
        MouseMovedTo(e.a, e.b);
        break;
      case InputKind::MoveBy:
        MouseMovedBy(e.a, e.b);
        break;
      case InputKind::ButtonDown:
        MouseButton(e.a, true);
        held_[ButtonIndex(e.a)] = HeldButton{true, mouseReads_, now};
        break;
      case InputKind::ButtonUp:
        MouseButton(e.a, false);
        held_[ButtonIndex(e.a)].down = false;
        break;
      case InputKind::EscPress:
        KeyPress(kScanEsc, static_cast<std::uint8_t>(e.a));
        break;
      case InputKind::Speed: {
        const double wall = PageNow();
        baseCycles_ = EmulatedAt(wall);
        baseMs_ = wall;
        speed_ = std::clamp(e.a, 50, 200);
        break;
      }
      case InputKind::Pause:
        paused_ = e.a != 0;
        break;
    }
  }

  // While paused (or held by the test mode), nothing runs; time starts again from where it was.
  void Hold(Cycles now) {
    holdPending_ = false;
    do {
      PageWhilePaused();
      TakeInput(now);
    } while (paused_);
    Rebase(now);
  }

  void PlaySound(Cycles upTo) {
    if (upTo <= rendered_) return;
    rendered_ = upTo;
    samples_.clear();
    RenderSound(upTo, samples_);
    if (!samples_.empty()) PagePlay(samples_.data(), static_cast<int>(samples_.size()), speed_);
  }

  // Once a refresh: the clock, the mouse and the game's figures the page shows or tests read.
  void Report() {
    PageClock(SecondsOf(Now()));
    const MouseDriverState& mouse = MouseDriver();
    const std::array<int, 6> seen = {mouse.x,           mouse.y,           mouse.buttons,
                                     flow::game.enemyX, flow::game.enemyY, flow::game.score};
    if (seen != seen_) {
      seen_ = seen;
      PageMouse(seen[0], seen[1], seen[2], seen[3], seen[4], seen[5]);
    }
  }

  // Hands a picture (colour numbers and their RGB) to the canvas when it differs from the one
  // before (or always): only the rectangle that changed is converted and drawn, and the browser
  // composites that part alone.
  void Publish(const Page& pixels, const std::array<std::uint32_t, 16>& rgb, bool always) {
    Rect dirty{0, 0, kScreenWidth, kScreenHeight};
    if (published_ && rgb == lastRgb_ && !always) {
      dirty = ChangedRect(last_, pixels);
      if (dirty.w == 0) return;
    }
    published_ = true;
    last_ = pixels;
    lastRgb_ = rgb;
    std::array<std::uint32_t, 16> rgba{};  // as the canvas lays out its bytes: R, G, B, A
    for (std::size_t c = 0; c < rgba.size(); ++c) {
      rgba[c] = 0xFF000000u | ((rgb[c] & 0xFF) << 16) | (rgb[c] & 0xFF00) | ((rgb[c] >> 16) & 0xFF);
    }
    for (int y = dirty.y; y < dirty.y + dirty.h; ++y) {
      const auto& row = pixels[static_cast<std::size_t>(y)];
      std::uint32_t* out = &rgbaPixels_[static_cast<std::size_t>(y * kScreenWidth + dirty.x)];
      for (int x = dirty.x; x < dirty.x + dirty.w; ++x)
        *out++ = rgba[row[static_cast<std::size_t>(x)] & 15];
    }
    PagePresent(reinterpret_cast<const std::uint8_t*>(rgbaPixels_.data()), dirty.x, dirty.y,
                dirty.w, dirty.h);
  }

  struct Rect {
    int x, y, w, h;  // w == 0: nothing
  };

  // The smallest rectangle holding every pixel that differs between two pictures.
  static Rect ChangedRect(const Page& before, const Page& after) {
    int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      const auto& a = before[static_cast<std::size_t>(y)];
      const auto& b = after[static_cast<std::size_t>(y)];
      if (std::memcmp(a.data(), b.data(), a.size()) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      int x = 0;
      while (a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(x)]) ++x;
      left = std::min(left, x);
      x = kScreenWidth - 1;
      while (a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(x)]) --x;
      right = std::max(right, x);
    }
    if (bottom < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  bool started_ = false;
  Cycles baseCycles_ = 0;
  double baseMs_ = 0;
  int speed_ = 100;  // percent of the real machine
  bool paused_ = false;
  bool holdAtRead_ = false;   // hold at the next mouse read (the page's test mode)
  bool holdPending_ = false;  // hold at the next service
  long mouseReads_ = 0;
  HeldButton held_[3];
  std::vector<Input> pending_;
  Cycles rendered_ = 0;
  std::vector<std::int16_t> samples_;
  ScannedPicture moment_;  // the test mode's picture of a moment
  Page last_{};
  std::array<std::uint32_t, 16> lastRgb_{};
  bool published_ = false;
  std::array<int, 6> seen_{-1};  // the mouse and the game as last reported to the page
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgbaPixels_{};
};

}  // namespace

int main() {
  for (;;) {
    const auto host = std::make_unique<WebHost>();  // its pictures are too big for the stack
    MachineConfig config;
    config.startSecondOfDay = PageStartSecond();
    StartMachine(*host, config);
    SetScanning(true);
    const RunResult result = RunProgram(flow::Program);
    host->ServeFinalFrame();
    PageEnded(result.ended ? 1 : 0, result.exitStatus);
  }
}
