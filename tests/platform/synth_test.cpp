// The rendered sound, measured: pitch and length as queued, the game's tunes, aliasing, level,
// ramps, back-to-back tones, silences, and the WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "hosts/common/wav_writer.h"
#include "platform/machine.h"
#include "platform/sound.h"
#include "sound_fixture.h"

namespace {

using platform::Now;
using platform::PlayMusic;
using platform::Tone;
using Samples = std::vector<std::int16_t>;

// Samples per second of rendered sound. Emulated time runs 1000 cycles to a sample, so Now() /
// 1000 in the tests below is a sample index: 48'000'000 / 10 cycles is 0.1 s, or sample 4800.
constexpr double kRate = 48000;

// ---- Measuring tools -------------------------------------------------------------------------

struct Span {
  // Both ends are sample indices within the burst, hence the + 1 in seconds(): first 0 and last
  // 47999 make exactly one second.
  std::size_t first;
  std::size_t last;  // inclusive
  double seconds() const { return static_cast<double>(last - first + 1) / kRate; }
};

// Largest absolute sample in [from, to). `to` is clamped to the buffer, so the default means "to
// the end", and an empty range gives 0. A silence check past the end of the buffer therefore
// passes.
double Peak(const Samples& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  double peak = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
    peak = std::max(peak, std::abs(static_cast<double>(s[i])));
  }
  return peak;
}

// Root-mean-square level of [from, to).
double Rms(const Samples& s, std::size_t from, std::size_t to) {
  double power = 0;
  // at() throws when the range runs past the rendered sound, unlike Peak, which clamps. The range
  // must not be empty, as the sum is divided by its length.
  for (std::size_t i = from; i < to; ++i) power += static_cast<double>(s.at(i)) * s.at(i);
  return std::sqrt(power / static_cast<double>(to - from));
}

// Runs of sound separated by at least `gap` samples of exact silence.
std::vector<Span> Bursts(const Samples& s, std::size_t gap = 24) {
  std::vector<Span> bursts;
  // Starting as if a full gap had already passed makes the first non-zero sample open a burst,
  // even at index 0. Without it bursts.back() would be called on an empty vector.
  std::size_t zeros = gap;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0) {
      ++zeros;
      continue;
    }
    // Shorter runs of zeros stay inside the burst, so a waveform that touches 0 as it crosses does
    // not split a tone. The default gap of 24 samples is 0.5 ms.
    if (zeros >= gap) bursts.push_back({i, i});
    bursts.back().last = i;
    zeros = 0;
  }
  return bursts;
}

// The part of a burst at half its peak level or more: the length a listener hears.
Span HalfLevel(const Samples& s, Span burst) {
  // Both loops below stop at the latest on the peak sample itself, so they need no bounds check as
  // long as the burst holds a non-zero sample, which Bursts guarantees.
  const double half = Peak(s, burst.first, burst.last + 1) / 2;
  Span out = burst;
  while (std::abs(s[out.first]) < half) ++out.first;
  while (std::abs(s[out.last]) < half) --out.last;
  return out;
}

// Frequency from the zero crossings in [from, to), interpolated between samples.
double Frequency(const Samples& s, std::size_t from, std::size_t to) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < std::min(to, s.size()); ++i) {
    // Zero counts as positive, so a crossing that lands exactly on a 0 sample is counted once.
    if ((s[i - 1] < 0) != (s[i] < 0)) {
      // Straight-line interpolation: samples of -100 and 300 cross at (i - 1) + -100 / -400, a
      // quarter of the way along. The signs differ here, so the divisor is never 0.
      const double t = static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // n crossings enclose n - 1 half periods. Five crossings spread over 960 samples give 4 * 48000
  // / (2 * 960) = 100 Hz. Fewer than two crossings give 0, which fails any pitch check instead of
  // dividing by zero.
  return crossings < 2 ? 0 : (crossings - 1) * kRate / (2 * (last - first));
}

// In-place radix-2 transform; the size must be a power of two. The result is not divided by n, so
// magnitudes grow with the length, which LowTonesKeepTheirFundamental allows for.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the input in bit-reversed order. j counts upwards with its carry running from the top bit
  // down: for n = 8 it goes 4, 2, 6, 1 and so on as i goes 1, 2, 3, 4.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Each pair comes up twice, once from either side; swapping only when i < j keeps the second
    // visit from undoing the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  // Merges transforms of len / 2 points into transforms of len points. The product v must be taken
  // before either slot is overwritten, and the upper slot written before the lower one changes.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    for (std::size_t i = 0; i < n; i += len) {
      for (std::size_t k = 0; k < len / 2; ++k) {
        const double angle = -2 * std::numbers::pi * static_cast<double>(k) / len;
        const std::complex<double> v = a[i + k + len / 2] * std::polar(1.0, angle);
        a[i + k + len / 2] = a[i + k] - v;
        a[i + k] += v;
      }
    }
  }
}

// fundamentalDb is the raw level of the unscaled transform. The two alias figures are relative to
// it, so -60 means a thousandth of the fundamental's amplitude.
struct Spectrum {
  double fundamentalDb;
  double worstAliasDb;      // strongest component off the harmonics, 20 Hz - 20 kHz
  double worstAliasFullDb;  // the same up to 24 kHz
};

// Blackman-Harris windowed spectrum of 32768 samples from `from`, for a tone of `hz`.
Spectrum Analyse(const Samples& s, std::size_t from, double hz) {
  // 32768 samples last 0.683 s. The tone must hold steady that long after `from`, or its ramp is
  // measured as aliasing; a buffer that is too short makes s.at throw.
  constexpr std::size_t kN = 32768;
  std::vector<std::complex<double>> a(kN);
  for (std::size_t i = 0; i < kN; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / kN;
    // Tapering both ends to almost nothing stops a tone that does not fit a whole number of
    // periods from leaking across the spectrum and hiding weak aliases.
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = w * s.at(from + i);
  }
  Fft(a);
  const double binHz = kRate / kN;
  // The tiny addend keeps an empty bin from taking the logarithm of 0.
  auto db = [&](std::size_t k) { return 20 * std::log10(std::abs(a[k]) + 1e-12); };
  Spectrum out{-1e9, -1e9, -1e9};
  for (std::size_t k = 1; k < kN / 2; ++k) {
    const double f = k * binHz;
    const double harmonic = std::round(f / hz);
    // The window spreads each harmonic over several bins, so 6 bins (8.8 Hz) on either side belong
    // to it. At 1990 Hz the 13th harmonic, 25870 Hz, would fold to 22130 Hz, 240 Hz from the 11th,
    // and so count as an alias. Below half the fundamental `harmonic` is 0, and those bins count
    // too.
    const bool onHarmonic = harmonic >= 1 && std::abs(f - harmonic * hz) <= 6 * binHz;
    if (onHarmonic && harmonic == 1) out.fundamentalDb = std::max(out.fundamentalDb, db(k));
    if (onHarmonic || f < 20) continue;
    out.worstAliasFullDb = std::max(out.worstAliasFullDb, db(k));
    if (f <= 20000) out.worstAliasDb = std::max(out.worstAliasDb, db(k));
  }
  // Made relative only after the loop, when the fundamental's highest bin is known.
  out.worstAliasDb -= out.fundamentalDb;
  out.worstAliasFullDb -= out.fundamentalDb;
  return out;
}

// Decibels relative to 32768: a peak of 16384 gives -6.02, and a silent buffer gives minus
// infinity.
double Dbfs(double peak) {
  return 20 * std::log10(peak / 32768);
}

class SynthTest : public sound_testing::SoundTest {
 protected:
  // Lets the queue play out and renders everything from sample 0.
  Samples PlayOut(double seconds) {
    // Time has to pass first, since sound is rendered only up to Now().
    Advance(seconds);
    Samples out;
    platform::RenderSound(Now(), out);
    return out;
  }
  // The level of a steady tone's plateau, full scale 32767.
  static constexpr double kPlateau = 0.25 * 32767;
};

// ---- Tones as queued -------------------------------------------------------------------------

TEST_F(SynthTest, ATonePlaysAtItsFrequencyForItsDuration) {
  struct Case {
    int hz;
    // Durations are in ticks of 1/18.2 s, so 12 ticks last 0.659 s. The shortest case, 0.1 tick,
    // is 264 samples, hardly more than one period of 200 Hz.
    float ticks;
  } cases[] = {{40, 12}, {67, 16}, {90, 9}, {200, 0.1f}, {250, 0.5f}, {1000, 3}, {2000, 0.325f}};
  for (const Case& c : cases) {
    // Each case starts a fresh machine, because PlayOut renders from sample 0 and the previous
    // tone would otherwise be in the buffer as well.
    SetUp();
    Tone(c.hz, c.ticks);
    // The extra 0.1 s leaves room for the closing ramp and some silence after it.
    const Samples s = PlayOut(c.ticks / 18.2 + 0.1);
    const auto bursts = Bursts(s);
    ASSERT_EQ(bursts.size(), 1u) << c.hz;
    const Span heard = HalfLevel(s, bursts[0]);
    EXPECT_NEAR(heard.seconds(), c.ticks / 18.2, 0.002) << c.hz << " Hz";
    EXPECT_NEAR(heard.first, 0, 96) << c.hz << " Hz";
    EXPECT_NEAR(Frequency(s, bursts[0].first, bursts[0].last), c.hz, c.hz * 0.01) << c.hz << " Hz";
  }
}

// The plateau alone is a quarter of full scale, about -12 dBFS. The limits allow peaks of roughly
// 1.2 to 1.5 times that, the overshoot at the edges of a band-limited square wave.
TEST_F(SynthTest, PeaksAreAboutMinusNineDbfsAtEveryPitch) {
  for (int hz : {40, 65, 78, 110, 392, 1000, 2000}) {
    SetUp();
    Tone(hz, 5);
    const Samples s = PlayOut(0.3);
    const double peak = Dbfs(Peak(s));
    EXPECT_GT(peak, -10.5) << hz << " Hz";
    EXPECT_LT(peak, -8.5) << hz << " Hz";
    RecordProperty("peak_dbfs_" + std::to_string(hz), std::to_string(peak));
  }
}

TEST_F(SynthTest, EdgesAreBandLimited) {
  // 2000 Hz is 24 samples a period, so its aliases would fall on its own harmonics; tones
  // around it show them apart.
  for (int hz : {1990, 2011, 1850, 1511, 997}) {
    SetUp();
    Tone(hz, 16);
    const Samples s = PlayOut(0.9);
    // Starting 0.1 s in skips the opening ramp, and the window ends at sample 37568, well before
    // the 16-tick tone does at about 42200.
    const Spectrum sp = Analyse(s, 4800, hz);
    EXPECT_LT(sp.worstAliasDb, -60) << hz << " Hz";
    EXPECT_LT(sp.worstAliasFullDb, -60) << hz << " Hz";
    RecordProperty("alias_db_" + std::to_string(hz), std::to_string(sp.worstAliasDb));
    RecordProperty("alias_full_db_" + std::to_string(hz), std::to_string(sp.worstAliasFullDb));
  }
}

TEST_F(SynthTest, LowTonesKeepTheirFundamental) {
  Tone(40, 20);
  const Samples s = PlayOut(1.2);
  const Spectrum sp = Analyse(s, 2400, 40);
  // The fundamental of a square wave is 4/pi of its plateau; the windowed sum scales by
  // 0.35875 * N / 2.
  const double expected = 20 * std::log10(4 / std::numbers::pi * kPlateau * 0.35875 * 32768 / 2);
  EXPECT_NEAR(sp.fundamentalDb, expected, 0.5);
}

// ---- Ramps, joins and silences ---------------------------------------------------------------

TEST_F(SynthTest, StartsAndStopsRampWithoutAClick) {
  // Begins the tone at 0.1 s so that there is silence in front of it to check.
  platform::WaitUntil(48'000'000 / 10);
  Tone(100, 2);
  const std::size_t start = 4800;
  const std::size_t end = start + static_cast<std::size_t>(std::llround(2 / 18.2 * kRate));
  const Samples s = PlayOut(0.3);
  EXPECT_EQ(Peak(s, 0, start + 1), 0) << "silent before and at the first sample";
  // A straight 72-sample ramp averages 0.19 of the plateau over its first third and 0.84 over its
  // last; the limits here and after the end leave room around those values.
  EXPECT_LT(Rms(s, start, start + 24), kPlateau / 4) << "rising over the first 0.5 ms";
  EXPECT_GT(Rms(s, start + 48, start + 72), kPlateau / 2);
  EXPECT_NEAR(Rms(s, start + 96, end), kPlateau, kPlateau * 0.02) << "full within 2 ms";
  EXPECT_GT(Rms(s, end, end + 24), kPlateau * 0.75) << "falling over 1.5 ms after the end";
  EXPECT_LT(Rms(s, end + 48, end + 72), kPlateau / 4);
  EXPECT_EQ(Peak(s, end + 72), 0) << "exactly silent once the ramp is down";
}

TEST_F(SynthTest, BackToBackTonesJoinWithoutARampOrAJump) {
  Tone(100, 2);
  Tone(150, 2);
  const std::size_t join = static_cast<std::size_t>(std::llround(2 / 18.2 * kRate));
  const Samples s = PlayOut(0.4);
  // The 48-sample windows overlap and cover 5 ms on both sides of the join, so a dip as short as
  // one ramp would pull at least one of them down.
  for (std::size_t at = join - 240; at < join + 240; at += 12) {
    EXPECT_GT(Rms(s, at, at + 48), kPlateau * 0.9) << "level held at " << at;
  }
  int maxStep = 0;
  for (std::size_t i = join - 4; i < join + 4; ++i)
    maxStep = std::max(maxStep, std::abs(s[i + 1] - s[i]));
  // A forced edge would swing from one plateau to the other, 2 * kPlateau; the limit is an eighth
  // of that.
  EXPECT_LT(maxStep, kPlateau / 4) << "the phase carries on: no edge forced at the join";
  EXPECT_NEAR(Frequency(s, join + 480, join + 5000), 150, 1.5);
}

TEST_F(SynthTest, RestsPausesAndCutsAreExactlySilent) {
  PlayMusic("MB ML T180 L8 N10 P8 N10");
  const Samples s = PlayOut(1);
  // A whole note at T180 lasts 240 / 180 s, or 64000 samples.
  const std::size_t eighth = 8000;  // 240/180/8 s
  // The first 72 samples of the rest still carry the previous note's 1.5 ms ramp.
  EXPECT_EQ(Peak(s, eighth + 72, 2 * eighth), 0);
  EXPECT_GT(Peak(s, 2 * eighth + 100, 3 * eighth), kPlateau * 0.9);

  SetUp();
  Tone(90, 20);
  Advance(0.25);
  // A tone of zero length sounds nothing itself but ends the 90 Hz tone at once, which otherwise
  // had over 0.8 s to go.
  Tone(40, 0);
  // Must be read before PlayOut moves the clock on.
  const std::size_t cut = Now() / 1000;
  const Samples c = PlayOut(1);
  EXPECT_GT(Peak(c, cut - 100, cut), kPlateau * 0.9);
  EXPECT_EQ(Peak(c, cut + 72), 0) << "nothing sounds after the cut and its ramp";
}

TEST_F(SynthTest, RenderingResumesWhereItStoppedAndCanBeTurnedOff) {
  Tone(300, 5);
  Advance(0.3);
  Samples whole;
  platform::RenderSound(Now() / 2, whole);
  // Asking again for the same moment must append nothing, so the size stays at half of Now() in
  // samples.
  platform::RenderSound(Now() / 2, whole);  // nothing new
  EXPECT_EQ(whole.size(), Now() / 2000);
  platform::RenderSound(Now(), whole);
  EXPECT_EQ(whole.size(), Now() / 1000);
  SetUp();
  Tone(300, 5);
  Advance(0.3);
  Samples once;
  platform::RenderSound(Now(), once);
  // Comparing every sample also catches a phase or ramp that restarts at the seam between two
  // calls.
  EXPECT_EQ(whole, once) << "rendering in pieces gives the same samples";

  SetUp();
  platform::SetSoundRendering(false);
  Tone(300, 5);
  Samples off = PlayOut(0.3);
  // Switched back on before the check, so the setting does not carry over into later tests.
  platform::SetSoundRendering(true);
  EXPECT_EQ(Peak(off), 0) << "nothing is kept to render while rendering is off";
}

// ---- The game's tunes ------------------------------------------------------------------------

TEST_F(SynthTest, TheIdleTunePlaysEightShortNotesWithTheirRests) {
  PlayMusic("MB MN T180");
  PlayMusic("XidleTune;");
  PlayMusic("XidleTune;");  // as IdleRefill queues it again: now every note takes L22
  const Samples s = PlayOut(2);
  const auto bursts = Bursts(s);
  // Eight notes from each of the two plays; the rests between them are far longer than the gap
  // Bursts splits on.
  ASSERT_EQ(bursts.size(), 16u);
  // A third of a second, against 61 ms for the L22 notes. Normal style sounds 7/8 of each length
  // and leaves the last 1/8 silent.
  const double first = 240.0 / 180 / 4;  // the L4 of power-on
  const double note = 240.0 / 180 / 22;
  EXPECT_NEAR(HalfLevel(s, bursts[0]).seconds(), first * 7 / 8, 0.002);
  for (std::size_t i = 1; i < bursts.size(); ++i) {
    const Span heard = HalfLevel(s, bursts[i]);
    // Every start is computed from the beginning of the tune, so a small error per note would add
    // up and show by the last one.
    EXPECT_NEAR(heard.first / kRate, first + (i - 1) * note, 0.002) << "note " << i;
    EXPECT_NEAR(heard.seconds(), note * 7 / 8, 0.002) << "note " << i;
    EXPECT_NEAR(Frequency(s, bursts[i].first, bursts[i].last), 77.78, 0.78) << "note " << i;
    const Span rest{bursts[i - 1].last + 1, bursts[i].first - 1};
    // The rest before note 1 belongs to the long L4 note and is about 42 ms, so only later rests
    // are compared.
    if (i >= 2) {
      EXPECT_NEAR(rest.seconds(), note / 8 - 0.0015, 0.0005) << "the 1/8 rest, less the ramp";
    }
  }
  EXPECT_EQ(Peak(s, static_cast<std::size_t>((first + 15 * note) * kRate)), 0);
}

TEST_F(SynthTest, TheDronePlaysHalfNotesOnCCSharpAndD) {
  PlayMusic("MB MN T180 XidleTune;");
  // Cuts the idle tune off at once, but the L22 it set stays in force for the drone's first note.
  Tone(40, 0);
  const std::size_t start = Now() / 1000;
  PlayMusic("MB ML XdroneTune;");
  const Samples s = PlayOut(10);
  // The first note takes the idle tune's L22; the other fourteen are half notes.
  const double first = 240.0 / 180 / 22;
  const double half = 240.0 / 180 / 2;
  // Indices into hz below, one for each note; entry 0 is unused.
  const int pitches[] = {1, 1, 1, 2, 2, 2, 1, 1, 2, 2, 3, 3, 2, 2, 2};
  const double hz[] = {0, 65.406, 69.296, 73.416};
  for (int i = 1; i < 15; ++i) {
    // Measures from 50 ms after each note starts to 50 ms before the next, so the neighbours'
    // pitches stay out. The pitches lie about 4 Hz apart, far more than the 0.3 Hz allowed.
    const double from = start + (first + (i - 1) * half + 0.05) * kRate;
    const double to = from + (half - 0.1) * kRate;
    EXPECT_NEAR(Frequency(s, static_cast<std::size_t>(from), static_cast<std::size_t>(to)),
                hz[pitches[i]], 0.3)
        << "note " << i;
  }
  const auto bursts = Bursts(s);
  ASSERT_EQ(bursts.size(), 1u) << "legato: one unbroken sound";
  EXPECT_NEAR((bursts[0].last + 1) / kRate - start / kRate, first + 14 * half, 0.002);
}

TEST_F(SynthTest, ATuneEndsAtItsComputedSample) {
  PlayMusic("MB ML T180 L4");
  PlayMusic(sound_testing::kFallTune);
  double wholeNotes = 1.0 / 4;
  // The lengths are a quarter note, then 1/5, 1/10 and so on to 1/55: 0.854 whole notes, which
  // puts the end at sample 54654. Rounding once, on the total, means per-note rounding errors in
  // the player would show.
  for (int n = 5; n <= 55; n += 5) wholeNotes += 1.0 / n;
  const auto end = static_cast<std::size_t>(std::llround(64000 * wholeNotes));
  const Samples s = PlayOut(3);
  EXPECT_GT(Peak(s, end - 24, end), kPlateau * 0.9) << "still at full level before the end";
  EXPECT_GT(Peak(s, end, end + 24), kPlateau / 2) << "the ramp starts at the end";
  EXPECT_EQ(Peak(s, end + 72), 0);
  EXPECT_NEAR(Frequency(s, 200, 5000), 392, 4);
}

// ---- The WAV file ----------------------------------------------------------------------------

TEST_F(SynthTest, WritesA48kHzMono16BitWav) {
  PlayMusic("MB MN T180 XidleTune;");
  const Samples s = PlayOut(0.6);
  const std::string path = testing::TempDir() + "korvelin_idle.wav";
  ASSERT_TRUE(hosts::WriteWav(path, s));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  // A 44-byte header, then two bytes for each sample and nothing after them.
  ASSERT_EQ(b.size(), 44 + 2 * s.size());
  // Puts the low byte first: 0x80 followed by 0xBB reads as 48000.
  auto u16 = [&](std::size_t at) { return b[at] | b[at + 1] << 8; };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
  };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);  // PCM
  EXPECT_EQ(u16(22), 1);  // mono
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(28), 96000u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(40), 2 * s.size());
  // Picks a sample at half level or more, because a zero would also match if the data were shifted
  // or its bytes swapped.
  const std::size_t loud = HalfLevel(s, Bursts(s).at(0)).first;
  // The cast brings back the sign: 0xE000 reads as 57344 and becomes -8192.
  EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * loud)), s[loud]);
  EXPECT_FALSE(hosts::WriteWav("/nonexistent-dir/x.wav", s));
}

}  // namespace
