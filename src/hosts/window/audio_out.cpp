// The sound device. Implements:
//   audio      - callback mode at 48000 Hz mono, 1024 frames; the callback never blocks or locks
//   ring       - lock-free hand-over from the machine thread, what each callback takes decided
//                by sound_feed.h (a margin that grows after underruns and shrinks slowly when
//                steady; what piled up in a gap kept for the device's catch-up), what is left
//                after each callback kept at the margin by stretching the samples slightly
//   rhythm     - when the next callback is expected, so that the machine renders just before it
//   gaps       - a pause or an underrun fades out, and fades in from the margin
//   fades      - a few milliseconds of gain ramp on mute and unmute, pause and resume, the start
//                after an underrun and the end of the program, so none of them clicks
//   no device  - the libraries' complaints kept off standard error; the caller says it once
//   speed      - the machine's speed plays as a faster or slower tape would
//   mute       - M
#include "hosts/window/audio_out.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "hosts/common/operating_system.h"
#include "platform/costs.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr int kFadeSamples = 64;  // a gap in the stream fades out instead of clicking
constexpr auto kCloseFadeLimit = std::chrono::milliseconds(100);
// The device's crystal and the steady clock drift apart by parts per million; the machine's
// samples are stretched by at most this much (a pitch change far below hearing) to follow.
constexpr double kMaxStretch = 0.002;
constexpr double kLeftSmoothing = 0.05;  // per callback: about a second
// The machine renders this long before a callback is expected (the time it takes to wake), and
// as often again between two callbacks: a sound server may ask 10 ms early.
constexpr double kWantedLeadMs = 2;
constexpr int kWantedPerCallback = 4;

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

namespace {

/// Standard error sent to /dev/null while it lives: the sound libraries (ALSA's above all) print
/// lines of their own when there is no device, which say nothing the player can act on.
class QuietStderr {
 public:
  QuietStderr() : saved_(hosts::SilenceStandardError()) {}
  ~QuietStderr() { hosts::RestoreStandardError(saved_); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool AudioOut::Open() {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::string_view(driver) == "dummy" ||
      std::string_view(driver) == "disk") {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kFrames;
  want.callback = &AudioOut::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  frames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::Close() {
  if (device_ == 0) return;
  closing_.store(true);
  const auto until = std::chrono::steady_clock::now() + kCloseFadeLimit;
  while (!faded_.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Play(const std::vector<std::int16_t>& samples, int speedPercent) {
  if (device_ == 0 || samples.empty()) return;
  // Measured just after the callbacks, the ring should hold the margin; the full stretch at half
  // a callback and the margin off.
  const double margin = margin_.load();
  const double stretch =
      std::clamp((marginAfter_.load() - margin) / (margin + frames_ / 2.0) * kMaxStretch,
                 -kMaxStretch, kMaxStretch);
  resampled_.clear();
  resampler_.Process(samples, speedPercent / 100.0 * (1.0 + stretch), resampled_);
  ring_.Push(resampled_.data(), resampled_.size());
}

double AudioOut::MsUntilWanted() const {
  const std::int64_t last = lastCallbackNs_.load();
  const double period = frames_ * 1000.0 / kSampleRate;
  if (device_ == 0 || last == 0) return period;
  const double since = static_cast<double>(SteadyNs() - last) / 1e6;
  const double step = period / kWantedPerCallback;
  return step - std::fmod(std::max(0.0, since) + kWantedLeadMs, step);
}

void AudioOut::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOut*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                     bytes / static_cast<int>(sizeof(std::int16_t)));
}

void AudioOut::Fill(std::int16_t* out, int n) {
  lastCallbackNs_.store(SteadyNs());
  const SoundFeed::Take take = feed_.Next(static_cast<int>(ring_.Filled()), n, flowing_.load());
  ring_.Drop(static_cast<std::size_t>(take.drop));
  if (take.fresh) ramp_.Silence();
  const int taken = static_cast<int>(ring_.Pop(out, static_cast<std::size_t>(take.play)));
  if (taken > 0) last_ = out[taken - 1];
  underruns_.store(feed_.underruns());
  resyncs_.store(feed_.resyncs());
  margin_.store(feed_.margin());
  if (taken == n) {
    smoothedMargin_ += (feed_.left() - smoothedMargin_) * kLeftSmoothing;
    marginAfter_.store(static_cast<int>(smoothedMargin_));
  }
  for (int i = taken; i < n; ++i) {
    const int fade = std::max(0, kFadeSamples - (i - taken));
    out[i] = static_cast<std::int16_t>(last_ * fade / kFadeSamples);
  }
  last_ = out[n - 1];
  ramp_.Apply(out, n, !muted_.load() && flowing_.load() && !closing_.load());
  if (closing_.load() && ramp_.gain() == 0) faded_.store(true);
}

}  // namespace hosts::window
