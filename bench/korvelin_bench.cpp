// The hot paths of the emulated machine, timed with Google Benchmark.
//
//   1. PollEvents with nothing pending (and --poll-loop=N, a bare loop for instruction counters)
//   2. Drawing: one pass frame's three image puts, one Paint of the cockpit body
//   3. Sound: the synthesis of one second of the drone
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace {

using platform::Cycles;
using platform::Point;

/// The emulated time one iteration charged, in nanoseconds: every benchmark reports it as the
/// counter "emulated_ns", the budget its host cost is weighed against.
void EmulatedCost(benchmark::State& state, Cycles before) {
  const double cycles = static_cast<double>(platform::Now() - before);
  state.counters["emulated_ns"] =
      cycles / static_cast<double>(state.iterations()) * 1e9 / platform::kCyclesPerSecond;
}

// ---- 1. PollEvents ---------------------------------------------------------------------------

/// A machine with nothing that could ever fall due: PollEvents stays on its fast path.
void NothingPending() {
  platform::gClock.now = 0;
  platform::gClock.deadline = platform::kNever;
}

/// N calls and nothing else, for instruction counters: the count of PollLoop(N) less that of
/// EmptyLoop(N), divided by N, is the cost of one call.
[[gnu::noinline]] void PollLoop(long n) {
  for (long i = 0; i < n; ++i) {
    platform::PollEvents();
    benchmark::ClobberMemory();  // as between two steps of the game: the clock lives in memory
  }
}

/// The same loop without the call.
[[gnu::noinline]] void EmptyLoop(long n) {
  for (long i = 0; i < n; ++i) benchmark::ClobberMemory();
}

void BM_PollEventsNothingPending(benchmark::State& state) {
  NothingPending();
  const Cycles before = platform::Now();
  for (auto _ : state) {
    platform::PollEvents();
    benchmark::ClobberMemory();
  }
  EmulatedCost(state, before);
}
BENCHMARK(BM_PollEventsNothingPending);

// ---- 2. Drawing ------------------------------------------------------------------------------

/// An image of the given size with every colour in it, as the sprites have.
platform::Image Pattern(int width, int height) {
  platform::Image image;
  image.width = width;
  image.height = height;
  image.storeWords = platform::ImageStoreWords(width, height);
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (i * 7 + i / 13) & 15;
  return image;
}

void GraphicsScreen() {
  platform::ResetDisplay();
  platform::SetGraphicsScreen(0, 0);
  platform::SetColours(8, 9);
}

/// One frame of a pass: the jet put where it stands, the sight over it, the jet put at its new
/// place one step on.
void BM_PassFrameDrawing(benchmark::State& state) {
  GraphicsScreen();
  const platform::Image evader = Pattern(93, 24);
  const platform::Image sight = Pattern(81, 41);
  const Cycles before = platform::Now();
  for (auto _ : state) {
    platform::PutImage({200, 70}, evader, platform::PutMode::Pset);
    platform::PutImage({280, 60}, sight, platform::PutMode::Or);
    platform::PutImage({206, 73}, evader, platform::PutMode::Pset);
    benchmark::ClobberMemory();
  }
  if (platform::Display().offscreenPuts != 0) state.SkipWithError("a put left the screen");
  EmulatedCost(state, before);
}
BENCHMARK(BM_PassFrameDrawing);

/// The windscreen outline and the struts the cockpit body is painted within.
void CockpitOutline() {
  constexpr int kOutline = 8;
  platform::DrawLine({89, 15}, {550, 15}, kOutline);
  for (Point p : {Point{619, 145}, Point{520, 145}, Point{500, 135}, Point{140, 135},
                  Point{120, 145}, Point{19, 145}, Point{89, 15}}) {
    platform::DrawLineTo(p, kOutline);
  }
  platform::DrawLine({0, 125}, {49, 20}, kOutline);
  platform::DrawLine({49, 20}, {0, 30}, kOutline);
  platform::DrawLine({639, 125}, {569, 20}, kOutline);
  platform::DrawLine({569, 20}, {639, 30}, kOutline);
}

/// The body's fill covers the same pixels every time (only the border colour stops it).
void BM_PaintCockpitBody(benchmark::State& state) {
  GraphicsScreen();
  CockpitOutline();
  const Cycles before = platform::Now();
  for (auto _ : state) {
    platform::Paint({71, 0}, 3, 8);
    benchmark::ClobberMemory();
  }
  EmulatedCost(state, before);
}
BENCHMARK(BM_PaintCockpitBody)->Unit(benchmark::kMicrosecond);

// ---- 3. Sound --------------------------------------------------------------------------------

class IdleHost final : public platform::Host {
 public:
  Cycles Service(Cycles) override { return platform::kNever; }
};

/// The drone the sorties play, queued in the background and kept topped up; each iteration
/// renders one second of it.
void BM_SynthesisOneSecond(benchmark::State& state) {
  static IdleHost host;
  platform::StartMachine(host, platform::MachineConfig{});
  platform::SetSoundRendering(true);
  const std::string drone =
      "MB N1 L2 N1 L2 N1 L2 N2 L2 N2 L2 N2 L2 N1 L2 N1 L2 N2 L2 N2 L2 N3 L2 N3 L2 N2 L2 N2 L2 N2 "
      "L2";
  std::vector<std::int16_t> samples;
  platform::RenderSound(platform::Now(), samples);
  int loudest = 0;
  bool whole = true;
  const Cycles before = platform::Now();
  for (auto _ : state) {
    state.PauseTiming();
    while (platform::SoundQueueEntries() < 4) platform::PlayMusic(drone);
    platform::WaitUntil(platform::Now() + platform::kCyclesPerSecond);
    samples.clear();
    state.ResumeTiming();
    platform::RenderSound(platform::Now(), samples);
    whole = whole && samples.size() == static_cast<size_t>(platform::kSampleRate);
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  }
  if (loudest == 0) state.SkipWithError("the drone rendered as silence");
  if (!whole) state.SkipWithError("an iteration rendered other than one second");
  EmulatedCost(state, before);
}
BENCHMARK(BM_SynthesisOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

/// "--poll-loop=N" or "--empty-loop=N": that loop alone, then exit (for callgrind, perf stat).
bool RunBareLoop(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  const auto value = [&](const std::string& flag) { return std::atol(arg.c_str() + flag.size()); };
  NothingPending();
  if (arg.starts_with("--poll-loop=")) {
    PollLoop(value("--poll-loop="));
  } else if (arg.starts_with("--empty-loop=")) {
    EmptyLoop(value("--empty-loop="));
  } else {
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (RunBareLoop(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
