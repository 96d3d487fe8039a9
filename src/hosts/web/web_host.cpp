// korvelin in a web page: the machine side of the page's host, the shared real-time host
// (realtime/realtime_host.h) over the page's devices. Implements:
//   pacing    - waits suspend the WebAssembly stack (Asyncify) on the page's clock,
//               performance.now(); the machine runs up to 8 ms ahead of it between waits; a
//               pause waits until the page resumes
//   input     - from the page's queue, in the order the page sent it
//   pictures  - each completed scan that differs handed to the canvas, only the rectangle that
//               changed converted and drawn
//   sound     - the shared synthesis rendered as the wall clock passes, posted to the worklet in
//               batches of 20 ms at most
//   clock     - TimerSeconds starts at the local time of day (or at the page's test start)
//   the end   - the closing notice stays; the page's fly-again starts a new program on a freshly
//               started machine
// The page's side of each call is in korvelin-page.js (Module.page).
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "flow/game.h"
#include "hosts/realtime/realtime_host.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"

namespace {

using namespace platform;  // a host speaks the machine's terms throughout
using hosts::realtime::InputEvent;
using hosts::realtime::Palette;
using hosts::realtime::Rect;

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

// The machine runs ahead of the page's clock this far at most between waits; sound is posted in
// batches of 20 ms at most.
constexpr hosts::realtime::Pacing kPacing{.shortestWaitMs = 8, .soundBatch = kCyclesPerSecond / 50};
constexpr int kInputBatch = 64;

/// performance.now(), and waits that let the page run meanwhile.
class PageWallClock final : public hosts::realtime::WallClock {
 public:
  double NowMs() override { return PageNow(); }
  void Wait(double ms) override { PageWait(ms); }
};

/// The audio worklet; the page fades it out itself on a pause and at the end.
class PageSound final : public hosts::realtime::SoundSink {
 public:
  void Play(const std::vector<std::int16_t>& samples, int speed) override {
    PagePlay(samples.data(), static_cast<int>(samples.size()), speed);
  }
  void SetFlowing(bool) override {}
};

class WebHost final : public hosts::realtime::RealtimeHost {
 public:
  WebHost(PageWallClock& clock, PageSound& sound) : RealtimeHost(clock, kPacing, &sound, nullptr) {}

  void BeforeMouseRead() override {
    RealtimeHost::BeforeMouseRead();
    if (holdAtRead_) {
      // The page's test mode: the picture of this very moment (as korvelin-sim's snapshots take
      // it), held until the page resumes.
      holdAtRead_ = false;
      HoldAtNextService();
      ComposeShown(moment_);
      DrawMouseCursor(moment_);
      Palette rgb{};
      for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = ShownRgb(c);
      ShowAlways(moment_, rgb);
    }
  }

  void ScanCompleted(const ScannedPicture& picture) override {
    Report();
    RealtimeHost::ScanCompleted(picture);
  }

  void PhaseEntered(std::string_view) override {
    if (PagePhase(CurrentPhase()) != 0) holdAtRead_ = true;
  }

 private:
  void TakeInput(std::vector<InputEvent>& into) override {
    for (;;) {
      std::array<int, 3 * kInputBatch> batch{};
      const int n = PageTakeInput(batch.data(), kInputBatch);
      for (int i = 0; i < n; ++i) {
        into.push_back(
            {static_cast<InputEvent::Kind>(batch[3 * i]), batch[3 * i + 1], batch[3 * i + 2]});
      }
      if (n < kInputBatch) break;
    }
  }

  void WaitHeld() override { PageWhilePaused(); }

  // Only the rectangle that changed is converted and drawn, and the browser composites that part
  // alone.
  void Show(const Page& pixels, const Palette& rgb, bool, const Rect& changed) override {
    std::array<std::uint32_t, 16> rgba{};  // as the canvas lays out its bytes: R, G, B, A
    for (std::size_t c = 0; c < rgba.size(); ++c) {
      rgba[c] = 0xFF000000u | ((rgb[c] & 0xFF) << 16) | (rgb[c] & 0xFF00) | ((rgb[c] >> 16) & 0xFF);
    }
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
      const auto& row = pixels[static_cast<std::size_t>(y)];
      std::uint32_t* out = &rgbaPixels_[static_cast<std::size_t>(y * kScreenWidth + changed.x)];
      for (int x = changed.x; x < changed.x + changed.w; ++x)
        *out++ = rgba[row[static_cast<std::size_t>(x)] & 15];
    }
    PagePresent(reinterpret_cast<const std::uint8_t*>(rgbaPixels_.data()), changed.x, changed.y,
                changed.w, changed.h);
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

  bool holdAtRead_ = false;      // hold at the next mouse read (the page's test mode)
  Page moment_{};                // the test mode's picture of a moment
  std::array<int, 6> seen_{-1};  // the mouse and the game as last reported to the page
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgbaPixels_{};
};

}  // namespace

int main() {
  PageWallClock clock;
  PageSound sound;
  for (;;) {
    const auto host = std::make_unique<WebHost>(clock, sound);  // too big for the stack
    MachineConfig config;
    config.startSecondOfDay = PageStartSecond();
    StartMachine(*host, config);
    SetScanning(true);
    const RunResult result = RunProgram(flow::Program);
    host->ServeFinalFrame();
    PageEnded(result.ended ? 1 : 0, result.exitStatus);
  }
}
