// The synthesis every host plays: the scheduled tones rendered as a band-limited square wave.
//
//   1. The band-limited step   - a minimum-phase step table built once from a windowed sinc
//   2. The tone log            - tones the queue scheduled, in samples, kept bounded
//   3. Rendering               - oscillator, edge corrections, start and stop ramps
//
// Each edge of the square is corrected with a minimum-phase band-limited step (a "minBLEP"),
// which needs no look-ahead: what the queue changes later never alters a sample already made.
// A tone starting from silence and a stop into silence ramp over 1.5 ms; tones that follow one
// another keep the oscillator's phase and level. There is no high-pass: the output returns to
// exactly zero in every silence, so there is no DC to block.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <numbers>
#include <vector>

#include "platform/sound.h"
#include "platform/sound_internal.h"

namespace platform {

namespace {

// ---- 1. The band-limited step ----------------------------------------------------------------

constexpr int kZeroCrossings = 32;             // half-width of the windowed sinc, in samples
constexpr int kOversampling = 128;             // table points per sample
constexpr double kCutoff = 0.9;                // of the Nyquist frequency
constexpr int kStepTaps = 2 * kZeroCrossings;  // samples an edge correction lasts
constexpr int kTablePoints = kStepTaps * kOversampling + 1;

void Fft(std::vector<std::complex<double>>& a, bool inverse) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
    const std::complex<double> unit(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= unit;
      }
    }
  }
  if (inverse) {
    for (auto& x : a) x /= static_cast<double>(n);
  }
}

// The step response from 0 to 1, sampled kOversampling times a sample: a Blackman-windowed sinc
// made minimum-phase through its real cepstrum, then integrated.
std::vector<double> BuildStepTable() {
  constexpr std::size_t kFft = 32768;
  constexpr int kTaps = kTablePoints;
  std::vector<std::complex<double>> a(kFft);
  const double middle = (kTaps - 1) / 2.0;
  for (int i = 0; i < kTaps; ++i) {
    const double x = (i - middle) / kOversampling * kCutoff;
    const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double t = 2 * std::numbers::pi * i / (kTaps - 1);
    const double blackman = 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
    a[i] = sinc * blackman;
  }
  Fft(a, false);
  for (auto& x : a) x = std::log(std::max(std::abs(x), 1e-12));
  Fft(a, true);
  for (std::size_t i = 1; i < kFft / 2; ++i) a[i] *= 2.0;
  for (std::size_t i = kFft / 2 + 1; i < kFft; ++i) a[i] = 0;
  a[0] = a[0].real();
  a[kFft / 2] = a[kFft / 2].real();
  Fft(a, false);
  for (auto& x : a) x = std::exp(x);
  Fft(a, true);
  std::vector<double> step(kTablePoints);
  double sum = 0;
  for (int i = 0; i < kTablePoints; ++i) {
    sum += a[i].real();
    step[i] = sum;
  }
  for (double& s : step) s /= sum;
  return step;
}

const std::vector<double>& StepTable() {
  static const std::vector<double> table = BuildStepTable();
  return table;
}

// ---- 2. The tone log -------------------------------------------------------------------------

struct Segment {
  std::int64_t start;  // samples, [start, end)
  std::int64_t end;
  double hz;
};

constexpr std::size_t kMaxSegments = 8192;  // unrendered tones kept when a host lags or never plays
constexpr double kHighestHz = 20000;        // tones above it are inaudible and rendered as silence

std::deque<Segment> tones;
bool rendering = true;

// ---- 3. Rendering ----------------------------------------------------------------------------

// The square's plateau, of full scale (-12 dBFS): the minimum-phase edges overshoot it by about
// 40%, so the peaks come to about -9 dBFS.
constexpr double kLevel = 0.25;
constexpr int kRampSamples = 72;    // 1.5 ms start and stop ramps
constexpr std::size_t kRing = 128;  // edge corrections ahead, a power of two above kStepTaps

struct Synth {
  std::int64_t next = 0;  // the next sample to render
  bool running = false;   // the oscillator is sounding or ramping down
  double phase = 0;       // of the square's period, [0, 1): high in the first half
  double increment = 0;   // phase a sample
  double level = 0;       // the ramp, 0 to 1
  double ring[kRing] = {};
};
Synth synth;

// Adds the correction of an edge `since` samples before sample `first`, of `height` (+2 rising,
// -2 falling), to the samples from `first` on.
void AddEdge(std::int64_t first, double since, double height) {
  const std::vector<double>& step = StepTable();
  for (int k = 0; k < kStepTaps; ++k) {
    const double x = (since + k) * kOversampling;
    const int i = static_cast<int>(x);
    const double f = x - i;
    const double s = i + 1 < kTablePoints ? step[i] + (step[i + 1] - step[i]) * f : 1.0;
    synth.ring[static_cast<std::size_t>(first + k) & (kRing - 1)] += height * (s - 1.0);
  }
}

double RenderOne(std::int64_t n) {
  while (!tones.empty() && tones.front().end <= n) tones.pop_front();
  const bool on = !tones.empty() && tones.front().start <= n && tones.front().hz < kHighestHz;
  if (on) {
    if (!synth.running) {
      synth.running = true;
      synth.phase = 0;
    }
    synth.increment = tones.front().hz / kSampleRate;
  }
  if (!synth.running) return 0;

  double& correction = synth.ring[static_cast<std::size_t>(n) & (kRing - 1)];
  const double value = synth.level * ((synth.phase < 0.5 ? 1.0 : -1.0) + correction);
  correction = 0;

  const double before = synth.phase;
  const double after = before + synth.increment;
  if (before < 0.5 && after >= 0.5) {
    AddEdge(n + 1, (after - 0.5) / synth.increment, -2.0);
  } else if (after >= 1.0) {
    AddEdge(n + 1, (after - 1.0) / synth.increment, 2.0);
  }
  synth.phase = after >= 1.0 ? after - 1.0 : after;

  const double target = on ? 1.0 : 0.0;
  constexpr double kRampStep = 1.0 / kRampSamples;
  synth.level = synth.level < target ? std::min(target, synth.level + kRampStep)
                                     : std::max(target, synth.level - kRampStep);
  if (!on && synth.level == 0) {
    synth.running = false;
    std::fill(std::begin(synth.ring), std::end(synth.ring), 0.0);
  }
  return value;
}

}  // namespace

namespace sound {

void ScheduleTone(std::int64_t start, std::int64_t end, double hz) {
  if (!rendering || end <= start || end <= synth.next) return;
  tones.push_back({start, end, hz});
  if (tones.size() > kMaxSegments) tones.pop_front();
}

void CutTones(std::int64_t at) {
  while (!tones.empty() && tones.back().start >= at) tones.pop_back();
  if (!tones.empty() && tones.back().end > at) tones.back().end = at;
}

void ResetSynth() {
  if (rendering) StepTable();  // built once, at power-on rather than at the first edge played
  tones.clear();
  synth = Synth{};
}

}  // namespace sound

void RenderSound(Cycles upTo, std::vector<std::int16_t>& out) {
  const std::int64_t end = upTo / kCyclesPerSample;
  if (end <= synth.next) return;
  for (; synth.next < end; ++synth.next) {
    const double v = std::round(RenderOne(synth.next) * kLevel * 32767.0);
    out.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
  }
}

void SetSoundRendering(bool on) {
  rendering = on;
  if (!on) tones.clear();
}

}  // namespace platform
